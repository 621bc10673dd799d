// The threads the run keeps: each call of a round made once, whatever the number of calls
// against the threads there are, round after round; and a child made by fork (a test that
// forks, say) shares its work out as well, instead of waiting for threads it does not have.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "plumbing.h"

namespace {

// How many times each call was made in one round of n calls.
std::vector<int> tour(unsigned n) {
    std::vector<std::atomic<int>> fois(n);
    en_parallele(n, [&](unsigned i) { fois[i].fetch_add(1); });
    std::vector<int> v;
    for (const auto& f : fois) v.push_back(f.load());
    return v;
}

TEST(Equipe, EachCallOfARoundIsMadeOnceRoundAfterRound) {
    for (int r = 0; r < 200; ++r)
        for (const unsigned n : {1u, 2u, 3u, 8u, 20u})
            ASSERT_EQ(tour(n), std::vector<int>(n, 1)) << n << " calls, round " << r;
    EXPECT_TRUE(tour(0).empty());
}

// An interruption must reach the main thread, which removes the temporary files and holds
// the signals while it puts the outputs in place: the kept threads take none. Each call
// lasts long enough for the threads to take some of them.
TEST(Equipe, TheKeptThreadsTakeNoSignal) {
    const pthread_t appelant = pthread_self();
    std::vector<std::atomic<int>> ailleurs(16), bloques(16);
    en_parallele(16, [&](unsigned i) {
        usleep(2000);
        if (pthread_equal(pthread_self(), appelant)) return;
        sigset_t m;
        pthread_sigmask(SIG_BLOCK, nullptr, &m);
        ailleurs[i] = 1;
        bloques[i] = sigismember(&m, SIGINT) && sigismember(&m, SIGTERM) && sigismember(&m, SIGHUP);
    });
    int pris = 0;
    for (unsigned i = 0; i < 16; ++i) {
        pris += ailleurs[i].load();
        EXPECT_EQ(bloques[i].load(), ailleurs[i].load()) << "call " << i;
    }
    cpu_set_t permis;
    if (sched_getaffinity(0, sizeof permis, &permis) == 0 && CPU_COUNT(&permis) > 1) {
        EXPECT_GT(pris, 0) << "no call was made by a kept thread";
    }
}

TEST(Equipe, AChildMadeByForkSharesItsWorkOutToo) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer ends a child of a process with threads that starts threads "
                    "of its own (die_after_fork), as the child here must";
#endif
    ASSERT_EQ(tour(8), std::vector<int>(8, 1));  // the threads exist
    const pid_t p = fork();
    ASSERT_GE(p, 0);
    if (p == 0) {
        alarm(30);  // a child left waiting ends by the signal
        _exit(tour(8) == std::vector<int>(8, 1) ? 0 : 1);
    }
    int statut = 0;
    ASSERT_EQ(waitpid(p, &statut, 0), p);
    EXPECT_TRUE(WIFEXITED(statut) && WEXITSTATUS(statut) == 0) << "status " << statut;
    EXPECT_EQ(tour(8), std::vector<int>(8, 1));
}

}  // namespace
