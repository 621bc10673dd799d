// Writes k to "kg.vorn": for each column j = 1 ... 2 (nbnds + nds_bord), one line
// "k[i][j]= value" per row i = 1 ... 2 nbnds + nds_bord, then an empty line.
//
// Almost every entry is zero, and the zero lines of a column differ from those of the next
// only in the column number. So the text of an all-zero column is kept ready, its column
// number rewritten in place for each column, and written in one piece between the few
// lines that carry a value.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "model.h"
#include "sortie.h"
#include "stiffness.h"

namespace {

constexpr std::size_t ligne_max = 32;   // "k[i][j]= 0\n" with i and j of up to 10 digits
char modele[(ordre + 1) * ligne_max + 8];  // all-zero column text for the current width
uint32_t ligne[ordre + 2];              // offset in modele of line i; ligne[rows + 1] = end
uint32_t chiffres_j[ordre + 1];         // offset in modele of the column number of line i

// Lays out the all-zero column for column numbers of `large` digits.
void preparer(uint64_t lignes, int large) {
    char* p = modele;
    for (uint64_t i = 1; i <= lignes; ++i) {
        ligne[i] = static_cast<uint32_t>(p - modele);
        std::memcpy(p, "k[", 2);
        p += 2;
        p += entier(p, i);
        std::memcpy(p, "][", 2);
        p += 2;
        chiffres_j[i] = static_cast<uint32_t>(p - modele);
        p += large;
        std::memcpy(p, "]= 0\n", 5);
        p += 5;
    }
    ligne[lignes + 1] = static_cast<uint32_t>(p - modele);
}

// Rewrites the column number of every line. The column number and the "]= 0" that
// follows it are the same on every line, so one 8-byte store a line does it whenever the
// number has 3 to 8 digits.
void numeroter(uint64_t lignes, const char* jt, int nj) {
    if (nj < 3 || nj > 8) {  // below 3 digits, 8 bytes would reach into the next line
        for (uint64_t i = 1; i <= lignes; ++i) std::memcpy(modele + chiffres_j[i], jt, nj);
        return;
    }
    char huit[16];
    std::memcpy(huit, jt, static_cast<std::size_t>(nj));
    std::memcpy(huit + nj, "]= 0\n", 5);
    uint64_t mot;
    std::memcpy(&mot, huit, 8);
    for (uint64_t i = 1; i <= lignes; ++i) std::memcpy(modele + chiffres_j[i], &mot, 8);
}

// The 80 significant bits of an x87 value (the rest of its 16 bytes is padding).
struct Motif {
    uint64_t m;  // significand
    uint16_t e;  // sign and exponent
};
Motif motif(const long double& v) {
    Motif b;
    std::memcpy(&b.m, &v, 8);
    std::memcpy(&b.e, reinterpret_cast<const char*>(&v) + 8, 2);
    return b;
}

// +0, the one value the ready text holds: all 80 bits clear (-0 has its sign bit set).
bool zero(const long double& v) {
    const Motif b = motif(v);
    return (b.m | b.e) == 0;
}

// The entries of a regular mesh repeat, and every entry off the diagonal comes twice (k is
// symmetric): the last text made for each of a couple of thousand bit patterns is kept, so
// that most values are formatted once.
struct Connu {
    Motif b;
    int n;  // 0: empty
    char texte[reel_max];
};
constexpr std::size_t nb_connus = 2048;
Connu connus[nb_connus];

int formater(char* p, long double v) {
    const Motif b = motif(v);
    Connu& c = connus[(b.m ^ (b.m >> 29) ^ (uint64_t{b.e} * 0x9E3779B1u)) % nb_connus];
    if (c.n == 0 || c.b.m != b.m || c.b.e != b.e) {
        c.b = b;
        c.n = reel(c.texte, v);
    }
    std::memcpy(p, c.texte, sizeof c.texte);
    return c.n;
}

}  // namespace

void ecrire_kg() {
    const uint64_t n = static_cast<uint64_t>(nbnds);
    const uint64_t lignes = 2 * n + nds_bord;
    const uint64_t colonnes = 2 * (n + nds_bord);

    Sortie s;
    ouvrir(s, "kg.vorn");
    int large = 0;
    for (uint64_t j = 1; j <= colonnes; ++j) {
        char jt[24];
        const int nj = entier(jt, j);
        if (nj != large) preparer(lignes, large = nj);
        numeroter(lignes, jt, nj);

        // k is symmetric by construction (every mirror copy and every spring coupling
        // copies the stored value), so column j is read as row j, in memory order, and
        // only where that row may be non-zero: its band and its spring coupling.
        uint32_t fait = 0;  // offset in modele of the first line not yet written
        const auto sortir = [&](uint64_t i) {
            const long double& v = k[j][i];
            if (i > lignes || zero(v)) return;  // the ready text says 0 already
            ecrire(s, modele + fait, ligne[i] - fait);
            char* p = place(s);
            const std::size_t tete = ligne[i + 1] - ligne[i] - 2;  // the line up to "0\n"
            std::memcpy(p, modele + ligne[i], tete);
            p += tete;
            p += formater(p, v);
            *p++ = '\n';
            s.p = p;
            fait = ligne[i + 1];
        };
        const uint64_t debut = k_debut[j] > 0 ? k_debut[j] : 1;
        const uint64_t fin = k_fin[j] < lignes ? k_fin[j] : lignes;
        const uint64_t ressort = k_ressort[j];
        if (ressort != 0 && ressort < debut) sortir(ressort);
        for (uint64_t i = debut; i <= fin; ++i) sortir(i);
        if (ressort > fin) sortir(ressort);
        ecrire(s, modele + fait, ligne[lignes + 1] - fait);
        ecrire(s, "\n", 1);
    }
    fermer(s);
}
