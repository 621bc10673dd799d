/* Loaded into a program with LD_PRELOAD: a program that starts a thread ends at once, by
 * SIGABRT. A run that must start none (KGVORN_THREADS=1) shows it by ending normally. */
#define _GNU_SOURCE
#include <pthread.h>
#include <stdlib.h>

int pthread_create(pthread_t* t, const pthread_attr_t* a, void* (*f)(void*), void* arg) {
    (void)t;
    (void)a;
    (void)f;
    (void)arg;
    abort();
}
