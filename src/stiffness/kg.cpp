// Writes k to "kg.vorn": for each column j = 1 ... 2 (nbnds + nds_bord), one line
// "k[i][j]= value" per row i = 1 ... 2 nbnds + nds_bord, then an empty line.
#include <cstdint>
#include <cstring>

#include "model.h"
#include "sortie.h"
#include "stiffness.h"

namespace {

// "k[i][" for every row, built once: the row numbers are the same in every block.
struct Prefixe {
    char t[24];
    int n;
};
Prefixe prefixe[ordre + 1];

}  // namespace

void ecrire_kg() {
    const uint64_t n = static_cast<uint64_t>(nbnds);
    const uint64_t lignes = 2 * n + nds_bord;
    const uint64_t colonnes = 2 * (n + nds_bord);
    for (uint64_t i = 1; i <= lignes; ++i) {
        Prefixe& q = prefixe[i];
        std::memcpy(q.t, "k[", 2);
        q.n = 2 + entier(q.t + 2, i);
        std::memcpy(q.t + q.n, "][", 2);
        q.n += 2;
    }

    Sortie s;
    ouvrir(s, "kg.vorn");
    for (uint64_t j = 1; j <= colonnes; ++j) {
        char fin[24];
        int nf = entier(fin, j);
        std::memcpy(fin + nf, "]= ", 3);
        nf += 3;
        // k is symmetric by construction (every mirror copy and every spring coupling
        // copies the stored value), so column j is read as row j, in memory order.
        const long double* r = k[j];
        for (uint64_t i = 1; i <= lignes; ++i) {
            char* p = place(s);
            // Fixed-size copies: the slack after p absorbs the bytes past each piece.
            std::memcpy(p, prefixe[i].t, sizeof prefixe[i].t);
            p += prefixe[i].n;
            std::memcpy(p, fin, sizeof fin);
            p += nf;
            p += reel(p, r[i]);
            *p++ = '\n';
            s.p = p;
        }
        *place(s) = '\n';
        ++s.p;
    }
    fermer(s);
}
