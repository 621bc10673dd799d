// Work shared out between threads that are kept from one step of the run to the next:
// starting a thread costs about as much as a step of a run on a small mesh does, and so does
// waking one that sleeps, on a virtual machine: between two rounds close together the
// threads wait awake a little while before they sleep.
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "model.h"

namespace {

// The threads and the round they take part in: thread w makes the call tache(w + 1) of
// each round that has more than w + 1 calls. `tour` holds the rounds started, times 2^16,
// plus the calls of the last one (f(0) being the caller's), read together in one load.
struct Equipe {
    std::mutex m;
    std::condition_variable debut, fin;
    const std::function<void(unsigned)>* tache = nullptr;
    std::atomic<uint64_t> tour{0};
    std::atomic<unsigned> restants{0};  // threads of the round still at work
    std::vector<std::thread> fils;
};
constexpr uint64_t par_tour = uint64_t{1} << 16;

// Never destroyed: its threads wait on it until the process ends. A child made by fork has
// none of them (a test that forks, say), and its copy may have been taken with the lock held:
// it starts a fresh one, leaving the copy as it is.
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

// How long a thread stays awake for the next round, or the caller for the end of one: some
// 100 microseconds.
constexpr int eveil = 1 << 12;

template <class Pret>
bool guetter(Pret pret) {
    for (int i = 0; i < eveil; ++i) {
        if (pret()) return true;
        __builtin_ia32_pause();
    }
    return pret();
}

void travailler(Equipe& e, unsigned w) {
    uint64_t vu = 0;
    for (;;) {
        const auto nouveau = [&] { return e.tour.load(std::memory_order_acquire) / par_tour != vu; };
        if (!guetter(nouveau)) {
            std::unique_lock<std::mutex> l(e.m);
            e.debut.wait(l, nouveau);
        }
        const uint64_t t = e.tour.load(std::memory_order_acquire);
        vu = t / par_tour;
        if (w + 1 >= t % par_tour) continue;
        (*e.tache)(w + 1);
        if (e.restants.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard<std::mutex> l(e.m);
            e.fin.notify_one();
        }
    }
}

// Starts threads until there are `n`. They start with every signal blocked: an interruption
// is taken by the main thread, and never while it has the signals held (as when it puts the
// outputs in place).
void engager(Equipe& e, std::size_t n) {
    sigset_t tous, avant;
    sigfillset(&tous);
    pthread_sigmask(SIG_BLOCK, &tous, &avant);
    while (e.fils.size() < n) {
        try {
            e.fils.emplace_back(travailler, std::ref(e), static_cast<unsigned>(e.fils.size()));
        } catch (const std::system_error&) {
            break;
        }
    }
    pthread_sigmask(SIG_SETMASK, &avant, nullptr);
}

// The processors this process may run on (taskset and the like leave it fewer than the
// machine has), 8 at most.
unsigned fils_max() {
    cpu_set_t permis;
    int cpus = sched_getaffinity(0, sizeof permis, &permis) == 0 ? CPU_COUNT(&permis) : 0;
    if (cpus <= 0) cpus = static_cast<int>(std::thread::hardware_concurrency());
    return cpus <= 0 ? 1 : cpus < 8 ? static_cast<unsigned>(cpus) : 8;
}

}  // namespace

unsigned fils_utiles(uint64_t travail, uint64_t par_fil) {
    const uint64_t utiles = travail / (par_fil == 0 ? 1 : par_fil);
    const unsigned n = fils_max();
    return utiles < n ? static_cast<unsigned>(utiles) + 1 : n;
}

void en_parallele(unsigned n, const std::function<void(unsigned)>& f) {
    if (n <= 1) {
        if (n == 1) f(0);
        return;
    }
    Equipe& e = equipe();
    unsigned appels;
    {
        std::unique_lock<std::mutex> l(e.m);
        if (e.fils.size() + 1 < n) engager(e, std::min<std::size_t>(n - 1, par_tour - 1));
        appels = e.fils.size() + 1 < n ? static_cast<unsigned>(e.fils.size()) + 1 : n;
        e.tache = &f;
        e.restants.store(appels - 1, std::memory_order_relaxed);
        const uint64_t t = e.tour.load(std::memory_order_relaxed) / par_tour + 1;
        e.tour.store(t * par_tour + appels, std::memory_order_release);
    }
    e.debut.notify_all();
    f(0);
    // The calls for which the system gave no thread, here in turn.
    for (unsigned i = appels; i < n; ++i) f(i);
    const auto fini = [&] { return e.restants.load(std::memory_order_acquire) == 0; };
    if (!guetter(fini)) {
        std::unique_lock<std::mutex> l(e.m);
        e.fin.wait(l, fini);
    }
}
