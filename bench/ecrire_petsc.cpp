// The writer of kg.petsc against dd: the mesh of the current folder read and k assembled
// once, then in turn kg.petsc written and put in place as a run does it (ecrire_petsc,
// publier), and as many bytes written into dd.out by writes of 1 MiB, as dd writes them;
// each preceded by a sync, so that neither pays for the writeback of the other. Prints the
// medians and the ratio, pair by pair.
//   bench_petsc [repetitions]        (default 5; in a folder holding maillage.msh)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "mesh.h"
#include "model.h"
#include "stiffness.h"

namespace {

double maintenant() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double mediane(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// What `dd if=/dev/zero of=dd.out bs=1M count=octets iflag=count_bytes` does.
void dd(uint64_t octets) {
    static std::vector<char> zeros(std::size_t{1} << 20);
    const int fd = open("dd.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) std::exit(1);
    for (uint64_t fait = 0; fait < octets;) {
        const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(zeros.size(), octets - fait));
        const ssize_t r = write(fd, zeros.data(), n);
        if (r <= 0) std::exit(1);
        fait += static_cast<uint64_t>(r);
    }
    close(fd);
}

}  // namespace

int main(int argc, char** argv) {
    const int rep = argc > 1 ? std::atoi(argv[1]) : 5;
    preparer_signaux();
    std::ostream rien(nullptr);
    Calcul c{rien, rien};
    c.petsc = true;
    c.dense = false;
    commencer({"maillage.vorn", "kg.petsc"});
    lire_maillage(c, verifier_place_matrice);
    construire_k(c);
    const uint64_t octets = taille_petsc(c).octets;
    ecrire_petsc();  // a first file of each, to be replaced at every timed run
    publier();
    dd(octets);
    std::vector<double> a, b, ab;
    for (int r = 0; r < rep; ++r) {
        sync();
        const double t0 = maintenant();
        ecrire_petsc();
        publier();
        const double t1 = maintenant();
        sync();
        const double t2 = maintenant();
        dd(octets);
        const double t3 = maintenant();
        a.push_back(t1 - t0);
        b.push_back(t3 - t2);
        ab.push_back((t1 - t0) / (t3 - t2));
    }
    std::remove("dd.out");
    std::printf("kg.petsc %llu bytes, %llu nodes: writer median %.4f s, dd %.4f s, writer / dd "
                "median %.3f (pair by pair; %d pairs)\n",
                static_cast<unsigned long long>(octets), static_cast<unsigned long long>(nbnds),
                mediane(a), mediane(b), mediane(ab), rep);
    return 0;
}
