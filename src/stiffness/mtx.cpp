// Writes k to "kg.mtx", the Matrix Market coordinate format that sparse solvers read:
// the lower triangle of the symmetric matrix of order 2 nbnds + nds_bord, column by column,
// rows ascending, 1-based, only the entries that are not +0, each with the 21 significant
// digits that read back as its 80 bits. The last nds_bord columns of kg.vorn, all zero, lie
// beyond that order and are left out, as the comment line of the header says.
#include <cstdint>
#include <cstring>
#include <string>

#include "exact.h"
#include "model.h"
#include "sortie.h"
#include "stiffness.h"

namespace {

// +0: all 80 bits clear (-0 has its sign bit set, and is written).
bool plus_zero(const long double& v) {
    uint64_t m;
    uint16_t e;
    std::memcpy(&m, &v, 8);
    std::memcpy(&e, reinterpret_cast<const char*>(&v) + 8, 2);
    return (m | e) == 0;
}

// The file name as given, in printable ASCII: any other byte shows as '?'.
std::string ascii(const char* nom) {
    std::string t;
    for (const char* c = nom; *c != '\0'; ++c) t += *c >= 0x20 && *c <= 0x7E ? *c : '?';
    return t;
}

}  // namespace

void ecrire_mtx(const char* maillage) {
    const uint64_t n = static_cast<uint64_t>(nbnds);
    const uint64_t ordre_k = 2 * n + nds_bord;

    // Column j of the lower triangle is row j of k from its diagonal on (k is symmetric).
    uint64_t termes = 0;
    for (uint64_t j = 1; j <= ordre_k; ++j) {
        const LigneK l = ligne_de_k(j);
        for (std::size_t a = 0; a < l.n; ++a)
            termes += l.c[a] >= j && l.c[a] <= ordre_k && !plus_zero(l.v[a]);
    }

    Sortie s;
    ouvrir(s, "kg.mtx");
    const std::string o = std::to_string(ordre_k), b = std::to_string(nds_bord);
    const std::string tete = "%%MatrixMarket matrix coordinate real symmetric\n% kgvorn : " +
                             ascii(maillage) + ", " + std::to_string(n) + " noeuds, " +
                             std::to_string(nbelts) + " triangles, " + b + " ressorts ; ordre " +
                             o + ", les " + b +
                             " colonnes finales de kg.vorn (toutes nulles) sont omises\n" + o +
                             " " + o + " " + std::to_string(termes) + "\n";
    ecrire(s, tete.data(), tete.size());
    for (uint64_t j = 1; j <= ordre_k; ++j) {
        char jt[24];
        jt[0] = ' ';
        const std::size_t nj = 1 + static_cast<std::size_t>(entier(jt + 1, j));
        jt[nj] = ' ';
        const LigneK l = ligne_de_k(j);
        for (std::size_t a = 0; a < l.n; ++a) {
            if (l.c[a] < j || l.c[a] > ordre_k || plus_zero(l.v[a])) continue;
            char* p = place(s);
            p += entier(p, l.c[a]);
            std::memcpy(p, jt, nj + 1);  // " j "
            p += nj + 1;
            p += reel_exact(p, l.v[a]);
            *p++ = '\n';
            s.p = p;
        }
    }
    fermer(s);
}

void calc_kg_mtx(const char* maillage) {
    assembler();
    lier_bord();
    verifier_diagonale();
    ecrire_mtx(maillage);
}
