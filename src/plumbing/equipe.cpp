// Work shared out between threads that are kept from one step of the run to the next:
// starting a thread costs about as much as a step of a run on a small mesh does, and so does
// waking one that sleeps, on a virtual machine: between two rounds close together the
// threads wait awake a little while before they sleep.
//
// No lock is taken between the threads of a round: on a virtual machine whose processors
// are shared, a thread may be stopped for milliseconds at any point, and one stopped while
// holding a lock would hold up every thread that needs it. They meet on atomic words only,
// and sleep and wake on those words (futex).
#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <system_error>
#include <thread>

#include "plumbing.h"

namespace {

// The threads and the round they take part in. `tour` holds, read and moved on together in
// one atomic word, the rounds started (from bit 32 up), the calls of the last one (bits 16
// to 31) and the next call not yet taken (bits 0 to 15): the calling thread makes call 0,
// and every thread, the caller too once it is done, takes the next call left until none is.
// A thread late to a round, or slowed, thus holds the others up by the call it has taken at
// most.
struct Equipe {
    const std::function<void(unsigned)>* tache = nullptr;
    std::atomic<uint64_t> tour{0};
    std::atomic<uint32_t> appel{0};     // the rounds started, as a word to sleep on
    std::atomic<uint32_t> dormeurs{0};  // threads asleep on it, or about to be
    std::atomic<uint32_t> restants{0};  // calls of the round not yet done
    std::atomic<uint32_t> attend{0};    // the caller sleeps on `restants`
    unsigned fils = 0;     // the threads started
    bool lances = false;   // by the first round that needed them
    std::function<void(unsigned)> fond;  // the round left to the threads, while it goes on
    bool en_fond = false;
};
constexpr uint64_t par_tour = uint64_t{1} << 16;
constexpr uint64_t rang_tour = uint64_t{1} << 32;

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

void dormir(std::atomic<uint32_t>& mot, uint32_t tant_que) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&mot), FUTEX_WAIT_PRIVATE, tant_que, nullptr, nullptr, 0);
}
void reveiller(std::atomic<uint32_t>& mot, int combien) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&mot), FUTEX_WAKE_PRIVATE, combien, nullptr, nullptr, 0);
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

// Takes and makes the calls of round `v / rang_tour` that are left (v: e.tour as read).
void prendre(Equipe& e, uint64_t v) {
    const uint64_t t = v / rang_tour;
    for (;;) {
        if (v / rang_tour != t || v % par_tour >= v / par_tour % par_tour) return;
        if (!e.tour.compare_exchange_weak(v, v + 1, std::memory_order_acq_rel,
                                          std::memory_order_acquire))
            continue;
        // The round cannot end before this call is done: tache is still its own.
        (*e.tache)(static_cast<unsigned>(v % par_tour));
        if (e.restants.fetch_sub(1) == 1 && e.attend.load() != 0) reveiller(e.restants, 1);
        v = e.tour.load(std::memory_order_acquire);
    }
}

void travailler(Equipe& e) {
    uint64_t vu = 0;
    for (;;) {
        const auto nouveau = [&] { return e.tour.load(std::memory_order_acquire) / rang_tour != vu; };
        if (!guetter(nouveau)) {
            e.dormeurs.fetch_add(1);
            for (uint32_t a = e.appel.load(); !nouveau(); a = e.appel.load())
                if (a == static_cast<uint32_t>(vu)) dormir(e.appel, a);
            e.dormeurs.fetch_sub(1);
        }
        const uint64_t v = e.tour.load(std::memory_order_acquire);
        vu = v / rang_tour;
        prendre(e, v);
    }
}

// Starts the threads that the processors allow, 8 at most with the caller, which go to work
// on the round at hand as they come. They start with every signal blocked: an interruption
// is taken by the main thread, and never while it has the signals held (as when it puts
// the outputs in place).
unsigned fils_max();
void lancer(Equipe& e) {
    sigset_t tous, avant;
    sigfillset(&tous);
    pthread_sigmask(SIG_BLOCK, &tous, &avant);
    for (const unsigned n = fils_max() - 1; e.fils < n; ++e.fils) {
        try {
            std::thread(travailler, std::ref(e)).detach();
        } catch (const std::system_error&) {
            break;  // the calls are made by the threads there are
        }
    }
    pthread_sigmask(SIG_SETMASK, &avant, nullptr);
}

// Starts a round of n calls of f, those from `premier` on for the threads to take; the
// threads are started by the first round that needs them, and kept.
void commencer_tour(Equipe& e, const std::function<void(unsigned)>& f, unsigned n, unsigned premier) {
    e.tache = &f;
    e.restants.store(n);
    const uint64_t t = e.tour.load(std::memory_order_relaxed) / rang_tour + 1;
    e.tour.store(t * rang_tour + n * par_tour + premier);
    e.appel.store(static_cast<uint32_t>(t));
    if (e.dormeurs.load() != 0) reveiller(e.appel, INT_MAX);
    if (!e.lances) {
        e.lances = true;
        lancer(e);
    }
}

// Makes the calls of the round that are left here, then waits for the others' end.
void finir_tour(Equipe& e) {
    prendre(e, e.tour.load(std::memory_order_acquire));
    const auto fini = [&] { return e.restants.load() == 0; };
    if (!guetter(fini)) {
        e.attend.store(1);
        for (uint32_t r = e.restants.load(); r != 0; r = e.restants.load()) dormir(e.restants, r);
        e.attend.store(0);
    }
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

void en_fond(unsigned n, std::function<void(unsigned)> f) {
    Equipe& e = equipe();
    finir_fond();
    // One call, or none, or more than a round counts, or no thread to be had: made now.
    if (n <= 1 || n >= par_tour || fils_max() <= 1) {
        en_parallele(n, f);
        return;
    }
    e.fond = std::move(f);
    commencer_tour(e, e.fond, n, 0);
    e.en_fond = true;
}

void finir_fond() {
    if (l_equipe == nullptr || !l_equipe->en_fond) return;
    finir_tour(*l_equipe);
    l_equipe->en_fond = false;
}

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
    if (n >= par_tour) {  // more calls than a round counts: in rounds that it can
        for (unsigned d = 0; d < n; d += par_tour - 1)
            en_parallele(std::min<unsigned>(par_tour - 1, n - d), [&](unsigned i) { f(d + i); });
        return;
    }
    Equipe& e = equipe();
    if (e.en_fond) {  // the threads are at the round left to them
        for (unsigned i = 0; i < n; ++i) f(i);
        return;
    }
    commencer_tour(e, f, n, 1);
    f(0);
    e.restants.fetch_sub(1);
    finir_tour(e);
}
