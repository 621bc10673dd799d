// Whether kg.vorn, kg.mtx or kg.petsc fits where it is to be written, found before any
// output is touched.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <climits>
#include <cstdio>
#include <string>

#include "model.h"
#include "plumbing.h"
#include "stiffness.h"

namespace {

// The longest value text of kg.vorn: "-1.23457e+4932".
constexpr uint64_t texte_max = 14;

// Digits of all the numbers 1 ... n.
uint64_t chiffres(uint64_t n) {
    uint64_t total = 0;
    for (uint64_t bas = 1, d = 1; bas <= n; bas *= 10, ++d) {
        const uint64_t haut = n / 10 >= bas ? bas * 10 - 1 : n;
        total += (haut - bas + 1) * d;
        if (bas > UINT64_MAX / 10) break;
    }
    return total;
}

// The folder of the file system that will hold the output `nom`: where its symbolic links
// lead, as the output is written (resoudre, model.h). Empty when the question does not
// arise: the links cannot be followed, or they reach a device or what is not a file at all,
// and writing it will say so. `ancien` tells whether a file is there already, which stays
// until the new one has been written beside it.
std::string dossier_sortie(const char* nom, bool& ancien) {
    ancien = false;
    char cible[PATH_MAX];
    int err = 0;
    if (!resoudre(nom, cible, err)) return "";
    struct stat st;
    if (stat(cible, &st) == 0) {
        if (!S_ISREG(st.st_mode)) return "";
        ancien = true;
    }
    return dossier_de(cible);
}

}  // namespace

TailleKg taille_kg() {
    const uint64_t n = static_cast<uint64_t>(nbnds);
    uint64_t b = 0;
    for (uint64_t i = 1; i <= n; ++i) b += a_ressort(i);  // the springs lier_bord will tie
    const uint64_t lignes = ddl_noeuds() + b, colonnes = 2 * (n + b);
    // "k[i][j]= 0\n" is 9 bytes and the digits of i and j; an empty line ends each column.
    const uint64_t zeros = colonnes * (9 * lignes + chiffres(lignes)) + lignes * chiffres(colonnes) +
                           colonnes;
    // A triangle adds to 36 entries (6 x 6), a spring to 4; the rest stays +0, "0".
    uint64_t termes = 36 * static_cast<uint64_t>(nbelts) + 4 * b;
    if (termes > lignes * lignes) termes = lignes * lignes;
    return TailleKg{zeros, zeros + termes * (texte_max - 1)};
}

namespace {

// The free space of the file system that holds `dossier`; false when it is not known.
bool place_libre(const std::string& dossier, uint64_t& libre) {
    struct statvfs fs;
    if (dossier.empty() || statvfs(dossier.c_str(), &fs) != 0) return false;
    libre = static_cast<uint64_t>(fs.f_bavail) * (fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize);
    return true;
}

// Ends the run when `taille` bytes do not fit in the free space where `nom` goes, with what
// it would take, what there is and `conseil` (if any) as the way out.
void verifier_place(const char* nom, uint64_t taille, const char* conseil) {
    bool ancien = false;
    uint64_t libre = 0;
    if (!place_libre(dossier_sortie(nom, ancien), libre) || taille <= libre) return;
    arreter(std::string("Erreur : ") + nom + " ne tient pas dans l'espace libre de son dossier : "
            "il prendrait jusqu'\xE0 " + quantite(taille) +
            (ancien ? ", \xE9" "crit \xE0 c\xF4t\xE9 de l'ancien," : "") + " et il reste " +
            quantite(libre) + conseil);
}

}  // namespace

void verifier_place_kg() {
    verifier_place("kg.vorn", taille_kg().max,
                   " ; kgvorn --mtx \xE9" "crit \xE0 la place kg.mtx, les seuls termes non nuls de "
                   "k, en pleine pr\xE9" "cision");
}

void verifier_place_mtx(const Calcul& c) {
    verifier_place("kg.mtx", taille_mtx_max(c), "");
}

void verifier_place_petsc(const Calcul& c, uint64_t termes_max) {
    const TaillePetsc t = taille_petsc(c);
    if (t.termes > termes_max)
        arreter("Erreur : k a " + std::to_string(t.termes) + " termes, plus que les " +
                std::to_string(termes_max) + " que comptent les entiers de 32 bits de kg.petsc ; "
                "kgvorn --mtx \xE9" "crit kg.mtx, qui n'a pas cette limite");
    verifier_place("kg.petsc", t.octets, "");
}

namespace {

// kg.mtx and kg.petsc, which each fit alone, when they go to the same file system: both
// are written before either earlier file goes.
void verifier_place_ensemble(const Calcul& c) {
    bool ancien_mtx = false, ancien_petsc = false;
    const std::string d_mtx = dossier_sortie("kg.mtx", ancien_mtx);
    const std::string d_petsc = dossier_sortie("kg.petsc", ancien_petsc);
    struct stat a, b;
    uint64_t libre = 0;
    if (d_mtx.empty() || d_petsc.empty() || stat(d_mtx.c_str(), &a) != 0 ||
        stat(d_petsc.c_str(), &b) != 0 || a.st_dev != b.st_dev || !place_libre(d_mtx, libre))
        return;
    const uint64_t taille = taille_mtx_max(c) + taille_petsc(c).octets;
    if (taille <= libre) return;
    arreter("Erreur : kg.mtx et kg.petsc ne tiennent pas ensemble dans l'espace libre de leur "
            "dossier : ils prendraient jusqu'\xE0 " + quantite(taille) +
            (ancien_mtx || ancien_petsc ? ", \xE9" "crits \xE0 c\xF4t\xE9 des anciens," : "") +
            " et il reste " + quantite(libre));
}

}  // namespace

void verifier_place_matrice(const Calcul& c) {
    if (c.petsc) verifier_place_petsc(c);
    if (c.mtx) verifier_place_mtx(c);
    if (c.mtx && c.petsc) verifier_place_ensemble(c);
    if (!c.mtx && !c.petsc) verifier_place_kg();
}
