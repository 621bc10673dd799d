// The mesh phase: load "maillage.msh", read it into the tables, report the counts and the
// plate's extent, and write the renumbered triangle list "maillage.vorn".
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "mesh.h"
#include "model.h"
#include "sortie.h"

namespace {

std::string charger(const char* nom) {
    errno = 0;
    std::FILE* f = std::fopen(nom, "rb");
    if (f == nullptr)
        arreter(std::string("Erreur : impossible de lire ") + nom + " : " + std::strerror(errno));
    // A mesh within the tables' capacity takes well under a megabyte; the cap keeps a
    // file that never ends (a device, a pipe) from filling the memory.
    constexpr std::size_t plafond = std::size_t{64} << 20;
    std::string texte;
    char bloc[1 << 16];
    std::size_t n;
    while ((n = std::fread(bloc, 1, sizeof bloc, f)) != 0) {
        texte.append(bloc, n);
        if (texte.size() > plafond) {
            std::fclose(f);
            arreter(std::string("Erreur : ") + nom +
                    " d\xE9passe 64 Mo, ce n'est pas un maillage que ce programme peut lire");
        }
    }
    const int err = errno;
    const bool rate = std::ferror(f) != 0;
    std::fclose(f);
    if (rate)
        arreter(std::string("Erreur : impossible de lire ") + nom + " : " + std::strerror(err));
    return texte;
}

void lire() {
    const Lecture l = lire_msh(charger("maillage.msh"));
    if (l.nbnds_lu)
        std::cout << "\nnombre de nds est                                           " << nbnds
                  << "\n";
    if (l.trop_de_nds)
        std::cout << "\n"
                  << "       ### Erreur, nombre de noeuds " << nbnds << " d\xE9passe  1700 ###"
                  << "\n"
                  << "       ### Augmentez nbrnds ou r\xE9" "duisez le nbre de nds ###"
                  << "\n"
                  << "\n";
    if (!l.erreur.empty()) arreter(l.erreur);
    std::cout << "\nLecture et ecriture des donn\xE9" "es                            TERMIN\xC9" "E\n";
}

// Only the largest coordinates are taken: the plate is taken to start at the origin.
// Among equal values the later node's wins, so a trailing -0 shows as "-0".
void resumer() {
    std::cout << "\nnombre de nds est             " << nbnds << "\n";
    std::cout << "\nnombre des \xE9l\xE9ments est                                     " << nbelts
              << "\n";
    long double hx = x[1], hy = y[1];
    for (int64_t i = 2; i <= nbnds; ++i) {
        if (x[i] >= hx) hx = x[i];
        if (y[i] >= hy) hy = y[i];
    }
    if (hx == hy)
        std::cout << "\nla plaque est carr\xE9" "e de longueur                            "
                  << reel(hx) << "\n";
    else
        std::cout << "\nla plaque est r\xE9" "ctangulaire,     X_max = " << reel(hx)
                  << " et Y_max =" << reel(hy) << "\n\n";
}

void ecrire_liste() {
    Sortie s;
    ouvrir(s, "maillage.vorn");
    for (int64_t j = 1; j <= nbelts; ++j) {
        char* p = place(s);
        for (int c = 0; c < 4; ++c) {
            p += entier(p, elt[j][c]);
            *p++ = c < 3 ? ' ' : '\n';
        }
        s.p = p;
    }
    fermer(s);
}

}  // namespace

void charger_maillage() { lire(); }

void lire_maillage() {
    lire();
    resumer();
    ecrire_liste();
}
