// The mesh phase: load "maillage.msh", read it into the tables, report the counts and the
// plate's extent, and write the renumbered triangle list "maillage.vorn".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "mesh.h"
#include "model.h"
#include "sortie.h"

namespace {

// What a file that is not a regular one is, for the refusal.
const char* genre(mode_t m) {
    if (S_ISDIR(m)) return "r\xE9pertoire";
    if (S_ISFIFO(m)) return "tube nomm\xE9";
    if (S_ISCHR(m) || S_ISBLK(m)) return "p\xE9riph\xE9rique";
    if (S_ISSOCK(m)) return "socket";
    return "type inconnu";
}

// The whole file, which must be a regular one (a link to one will do): a named pipe would
// keep the run waiting for a writer, a device may never end. It is opened without waiting
// and looked at before anything is read.
std::string charger(const char* nom) {
    const std::string illisible = std::string("Erreur : impossible de lire ") + nom + " : ";
    const int f = open(nom, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (f < 0) arreter(illisible + std::strerror(errno));
    const auto rater = [&](const std::string& quoi) {
        close(f);
        arreter(quoi);
    };
    struct stat st;
    if (fstat(f, &st) != 0) rater(illisible + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        rater(illisible + "ce n'est pas un fichier ordinaire (" + genre(st.st_mode) + ")");
    const int drapeaux = fcntl(f, F_GETFL);
    if (drapeaux < 0 || fcntl(f, F_SETFL, drapeaux & ~O_NONBLOCK) < 0)
        rater(illisible + std::strerror(errno));
    // The largest mesh the tables hold: Gmsh writes a node or a triangle in 30 to 80 bytes
    // (a 965,000-node plate of 1.93 million triangles is a 112 MB file), so 128 bytes for
    // each node and triangle of the capacity leave room for its points, lines and longer
    // numbers; never less than 64 MiB. The cap also holds for a file that grows while it
    // is read.
    constexpr std::size_t mo = std::max<std::size_t>(
        64, ((std::size_t{nbrnds} + std::size_t{nbrelts}) * 128 + (std::size_t{1} << 20) - 1) >> 20);
    constexpr std::size_t plafond = mo << 20;
    const std::string trop = std::string("Erreur : ") + nom + " d\xE9passe " +
                             std::to_string(mo) +
                             " Mo, ce n'est pas un maillage que ce programme peut lire";
    if (st.st_size > static_cast<off_t>(plafond)) rater(trop);
    std::string texte;
    char bloc[1 << 16];
    for (;;) {
        const ssize_t n = read(f, bloc, sizeof bloc);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            rater(illisible + std::strerror(errno));
        }
        texte.append(bloc, static_cast<std::size_t>(n));
        if (texte.size() > plafond) rater(trop);
    }
    close(f);
    return texte;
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

void charger_maillage() {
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

void lire_maillage(void (*avant_liste)()) {
    charger_maillage();
    resumer();
    if (avant_liste != nullptr) avant_liste();
    ecrire_liste();
}
