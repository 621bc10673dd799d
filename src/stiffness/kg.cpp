// Writes k to "kg.vorn": for each column j = 1 ... 2 (nbnds + nds_bord), one line
// "k[i][j]= value" per row i = 1 ... 2 nbnds + nds_bord, then an empty line.
//
// Almost every entry is zero, and the zero lines of a column differ from those of the next
// only in the column number. So the text of an all-zero column is kept ready, in a few
// copies that each carry the number of the column they stand for, and the system is handed
// the pieces of those copies between the few lines that carry a value, about 1 MiB of
// columns in one gathered write: the text is never copied by the program.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "model.h"
#include "plumbing.h"
#include "stiffness.h"

namespace {

constexpr std::size_t ligne_max = 32;   // "k[i][j]= 0\n" with i and j of up to 10 digits
constexpr std::size_t colonne_max = (ordre + 1) * ligne_max + 8;  // one column text at most
uint32_t ligne[ordre + 2];              // offset in a copy of line i; ligne[rows + 1] = end
std::size_t colonne;                    // bytes of one column text, its empty line included

// The copies of the all-zero column text, one after the other, enough for one gathered
// write of about 1 MiB and a column more; a run touches only the copies it lays out.
constexpr std::size_t nb_copies_max = 1024;
constexpr std::size_t octets_copies = std::size_t{1} << 20;
char copies[octets_copies + colonne_max];
std::size_t nb_copies;
uint64_t servie[nb_copies_max];   // the copy's bytes wait in the file's pieces while this
                                  //   equals the file's count of writes

// Lays out the all-zero column for column numbers of `large` digits, in every copy.
void preparer(uint64_t lignes, uint64_t colonnes, int large) {
    char* p = copies;
    for (uint64_t i = 1; i <= lignes; ++i) {
        ligne[i] = static_cast<uint32_t>(p - copies);
        std::memcpy(p, "k[", 2);
        p += 2;
        p += entier(p, i);
        std::memcpy(p, "][", 2);
        p += 2 + large;
        std::memcpy(p, "]= 0\n", 5);
        p += 5;
    }
    ligne[lignes + 1] = static_cast<uint32_t>(p - copies);
    *p++ = '\n';
    colonne = static_cast<std::size_t>(p - copies);
    // No more copies than columns of `large` digits.
    uint64_t premiere = 1;
    for (int d = 1; d < large; ++d) premiere *= 10;
    const uint64_t derniere = premiere * 10 - 1 < colonnes ? premiere * 10 - 1 : colonnes;
    nb_copies = octets_copies / colonne + 1;
    if (nb_copies > derniere - premiere + 1) nb_copies = derniere - premiere + 1;
    if (nb_copies > nb_copies_max) nb_copies = nb_copies_max;
    for (std::size_t c = 1; c < nb_copies; ++c) std::memcpy(copies + c * colonne, copies, colonne);
    for (std::size_t c = 0; c < nb_copies; ++c) servie[c] = UINT64_MAX;
}

// Rewrites the column number of every line of a copy. The lines whose row number has the
// same number of digits are of one length, so the column numbers stand at a fixed stride;
// and the column number and the "]= 0" that follows it are the same on every line, so one
// store a line does it: 4 bytes for a number of up to 4 digits, 8 for 5 to 8 (the line
// goes on for 5 bytes after the number, so neither reaches into the next line).
void numeroter(char* copie, uint64_t lignes, const char* jt, int nj) {
    char huit[32];
    std::memcpy(huit, jt, static_cast<std::size_t>(nj));
    std::memcpy(huit + nj, "]= 0\n", 5);
    uint32_t quatre;
    uint64_t mot;
    std::memcpy(&quatre, huit, 4);
    std::memcpy(&mot, huit, 8);
    for (uint64_t w = 1, bas = 1; bas <= lignes; ++w, bas *= 10) {  // rows of w digits
        const uint64_t haut = bas * 10 - 1 < lignes ? bas * 10 - 1 : lignes;
        const std::size_t pas = w + 9 + static_cast<std::size_t>(nj);
        char* p = copie + ligne[bas] + 4 + w;
        char* const fin = p + (haut - bas + 1) * pas;
        if (nj <= 4)
            for (; p != fin; p += pas) std::memcpy(p, &quatre, 4);
        else if (nj <= 8)
            for (; p != fin; p += pas) std::memcpy(p, &mot, 8);
        else
            for (; p != fin; p += pas) std::memcpy(p, jt, static_cast<std::size_t>(nj));
    }
}

// The entries of a regular mesh repeat, and every entry off the diagonal comes twice (k is
// symmetric): the last text made for each of a couple of thousand bit patterns is kept, so
// that most values are formatted once.
struct Connu {
    Bits80 b;
    int n;  // 0: empty
    char texte[reel_max];
};
constexpr std::size_t nb_connus = 2048;
Connu connus[nb_connus];

int formater(char* p, long double v) {
    const Bits80 b = bits80(v);
    Connu& c = connus[(b.m ^ (b.m >> 29) ^ (uint64_t{b.se} * 0x9E3779B1u)) % nb_connus];
    if (c.n == 0 || c.b.m != b.m || c.b.se != b.se) {
        c.b = b;
        c.n = reel(c.texte, v);
    }
    std::memcpy(p, c.texte, sizeof c.texte);
    return c.n;
}

}  // namespace

void ecrire_kg() {
    ecrire_kg(ordre_k(), colonnes_kg(), ligne_de_k);
}

void ecrire_kg(uint64_t lignes, uint64_t colonnes, LigneK (*colonne_de)(uint64_t)) {
    Sortie s;
    ouvrir(s, "kg.vorn");
    int large = 0;
    std::size_t c = 0;  // the copy that stands for column j
    for (uint64_t j = 1; j <= colonnes; ++j, c = c + 1 < nb_copies ? c + 1 : 0) {
        char jt[24];
        const int nj = entier(jt, j);
        if (nj != large) {
            vider(s);  // the copies are laid out anew: nothing may wait in them
            preparer(lignes, colonnes, large = nj);
            c = 0;
        }
        if (servie[c] == s.vidages) vider(s);
        char* const copie = copies + c * colonne;
        numeroter(copie, lignes, jt, nj);

        uint32_t fait = 0;  // offset in the copy of the first line not yet handed over
        const LigneK l = colonne_de(j);
        for (std::size_t q = 0; q < l.n; ++q) {
            const long double& v = l.v[q];
            if (plus_zero(v)) continue;  // the ready text says 0 already
            const uint32_t i = l.c[q];
            joindre(s, copie + fait, ligne[i] - fait);
            char* p = place(s);
            const std::size_t tete = ligne[i + 1] - ligne[i] - 2;  // the line up to "0\n"
            std::memcpy(p, copie + ligne[i], tete);
            p += tete;
            p += formater(p, v);
            *p++ = '\n';
            s.p = p;
            fait = ligne[i + 1];
        }
        joindre(s, copie + fait, colonne - fait);
        servie[c] = s.vidages;
    }
    fermer(s);
}
