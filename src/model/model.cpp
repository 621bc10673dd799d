// The process-wide tables and the moduli computed at start-up, before main runs.
#include "model.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>


// 0.64 is the double nearest 0.64 widened; it equals 1 - nu exactly, so H1 = 2G / (1 - nu)
// = E / (1 - nu^2). Each operation is rounded to extended precision.
long double H1 = (G * 2) / 0.64;
long double H2 = H1 * nu;

long double x[nbrnds + 1];
long double y[nbrnds + 1];
int64_t nbnds;
uint64_t elt[nbrelts + 1][4];
int64_t nbelts;
uint8_t nd_etat[nbrnds + 1];

namespace {
// An anonymous private mapping without reserve: the system hands out a page (zero-filled)
// only when it is first written, so the run costs the memory its mesh touches whatever the
// capacity. Huge pages are refused for it: one 2 MiB page would back dozens of rows
// of which the run touches one page each. The mapping is made before main runs, so a
// refusal ends the run before any file is opened.
long double (*reserver_k())[ligne_k] {
    void* p = mmap(nullptr, octets_k, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) {
        const int err = errno;
        arreter("Erreur : impossible de r\xE9server la matrice de rigidit\xE9 k (" +
                std::to_string(octets_k) + " octets d'espace d'adressage pour NBRNDS = " +
                std::to_string(nbrnds) + ") : " + std::strerror(err));
    }
#ifdef MADV_NOHUGEPAGE
    madvise(p, octets_k, MADV_NOHUGEPAGE);
#endif
    // The rows start half a page in, so that each diagonal stands mid-page.
    return reinterpret_cast<long double (*)[ligne_k]>(static_cast<char*>(p) + 2048);
}
}  // namespace

long double (*const k)[ligne_k] = reserver_k();
uint32_t k_debut[ordre + 1];
uint32_t k_fin[ordre + 1];
uint32_t k_ressort[ordre + 1];
uint64_t nds_bord;
uint8_t elt_signale[nbrelts + 1];
