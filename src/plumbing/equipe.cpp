// Work shared out between threads: one fork-join, the calls of a round taken in turn by
// whichever thread is free, the caller among them. The threads are started by the first
// round that needs them and kept for the run: starting one costs about as much as a step
// of a run on a small mesh.
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "plumbing.h"

namespace {

// A round: n calls of *tache, the next one not yet taken, those not yet done.
struct Equipe {
    std::mutex m;                  // guards everything below
    std::condition_variable debut; // a round is started
    std::condition_variable fin;   // the last call of a round is done
    const std::function<void(unsigned)>* tache = nullptr;
    unsigned n = 0, prochain = 0, restants = 0;
    uint64_t tour = 0;             // rounds started
    bool lances = false;           // the threads, by the first round that needed them
};

// Never destroyed: its threads wait on it until the process ends. A child made by fork has
// none of them (a test that forks, say): it starts a fresh one, leaving the copy as it is.
Equipe* l_equipe = nullptr;
extern "C" void equipe_apres_fork() { l_equipe = new Equipe; }
Equipe& equipe() {
    static const bool enregistre = [] {
        l_equipe = new Equipe;
        return pthread_atfork(nullptr, nullptr, equipe_apres_fork) == 0;
    }();
    (void)enregistre;
    return *l_equipe;
}

// Takes and makes the calls of round t that are left; l holds e.m, and holds it after.
void prendre(Equipe& e, std::unique_lock<std::mutex>& l, uint64_t t) {
    while (e.tour == t && e.prochain < e.n) {
        const unsigned i = e.prochain++;
        const std::function<void(unsigned)>& f = *e.tache;  // the round lasts until this call is done
        l.unlock();
        f(i);
        l.lock();
        if (--e.restants == 0) e.fin.notify_all();
    }
}

void travailler(Equipe& e) {
    std::unique_lock<std::mutex> l(e.m);
    for (uint64_t vu = 0;;) {  // started by a round, which it joins
        e.debut.wait(l, [&] { return e.tour != vu; });
        vu = e.tour;
        prendre(e, l, vu);
    }
}

// The threads that the processors allow besides the caller, started with every signal
// blocked: an interruption is taken by the main thread, and never while it holds the
// signals (as when it puts the outputs in place). Where the system gives no thread, the
// calls are made by those there are.
void lancer(Equipe& e) {
    sigset_t tous, avant;
    sigfillset(&tous);
    pthread_sigmask(SIG_BLOCK, &tous, &avant);
    for (unsigned k = 1; k < fils_max(); ++k) {
        try {
            std::thread(travailler, std::ref(e)).detach();
        } catch (const std::system_error&) {
            break;
        }
    }
    pthread_sigmask(SIG_SETMASK, &avant, nullptr);
}

// KGVORN_THREADS=N, a whole number from 1 up; 0 if unset or not such a number.
unsigned fils_demandes() {
    const char* v = std::getenv("KGVORN_THREADS");
    if (v == nullptr || *v < '1' || *v > '9') return 0;
    char* fin = nullptr;
    const unsigned long n = std::strtoul(v, &fin, 10);
    return *fin == '\0' && n <= 1024 ? static_cast<unsigned>(n) : 0;
}

}  // namespace

unsigned fils_max() {
    static const unsigned n = [] {
        if (const unsigned d = fils_demandes()) return d;
        // The processors this process may run on (taskset and the like leave it fewer than
        // the machine has), 8 at most.
        cpu_set_t permis;
        int cpus = sched_getaffinity(0, sizeof permis, &permis) == 0 ? CPU_COUNT(&permis) : 0;
        if (cpus <= 0) cpus = static_cast<int>(std::thread::hardware_concurrency());
        return cpus <= 0 ? 1u : cpus < 8 ? static_cast<unsigned>(cpus) : 8u;
    }();
    return n;
}

unsigned fils_utiles(uint64_t travail, uint64_t par_fil) {
    const uint64_t utiles = travail / (par_fil == 0 ? 1 : par_fil);
    const unsigned n = fils_max();
    return utiles < n ? static_cast<unsigned>(utiles) + 1 : n;
}

void en_parallele(unsigned n, const std::function<void(unsigned)>& f) {
    if (n <= 1 || fils_max() <= 1) {
        for (unsigned i = 0; i < n; ++i) f(i);
        return;
    }
    Equipe& e = equipe();
    std::unique_lock<std::mutex> l(e.m);
    e.tache = &f;
    e.n = n;
    e.prochain = 1;  // call 0 is the caller's
    e.restants = n;
    const uint64_t t = ++e.tour;
    if (!e.lances) {
        e.lances = true;
        lancer(e);
    }
    e.debut.notify_all();
    l.unlock();
    f(0);
    l.lock();
    --e.restants;
    prendre(e, l, t);
    e.fin.wait(l, [&] { return e.restants == 0; });
}
