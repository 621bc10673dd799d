// The mesh phase: load "maillage.msh", read it into the tables, report the counts and the
// plate's extent, and write the renumbered triangle list "maillage.vorn".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mesh.h"
#include "model.h"
#include "plumbing.h"

namespace {

// What a file that is not a regular one is, for the refusal.
const char* genre(mode_t m) {
    if (S_ISDIR(m)) return "r\xE9pertoire";
    if (S_ISFIFO(m)) return "tube nomm\xE9";
    if (S_ISCHR(m) || S_ISBLK(m)) return "p\xE9riph\xE9rique";
    if (S_ISSOCK(m)) return "socket";
    return "type inconnu";
}

// What a missing mesh file most often means: the mesh was saved under another name (Gmsh
// writes NAME.msh after NAME.geo). The first few .msh files of the folder, sorted.
std::string absent(const char* nom) {
    namespace fs = std::filesystem;
    fs::path dossier = fs::path(nom).parent_path();
    if (dossier.empty()) dossier = ".";
    std::vector<std::string> msh;
    std::error_code err;
    for (fs::directory_iterator i(dossier, err), fin; !err && i != fin; i.increment(err))
        if (i->path().extension() == ".msh") msh.push_back(i->path().filename().string());
    std::sort(msh.begin(), msh.end());
    const std::string gmsh = "gmsh -2 -format msh1 plaque.geo -o maillage.msh";
    if (msh.empty())
        return "\n  aucun fichier .msh dans ce dossier ; Gmsh \xE9" "crit NOM.msh apr\xE8s NOM.geo, "
               "ou le nom que donne -o : " + gmsh;
    constexpr std::size_t montres = 5;
    std::string t;
    for (std::size_t i = 0; i < msh.size() && i < montres; ++i)
        t += (i == 0 ? "" : ", ") + propre(msh[i]);
    if (msh.size() > montres) t += ", ... (" + std::to_string(msh.size()) + " en tout)";
    return "\n  " + std::string(msh.size() > 1 ? "fichiers .msh de ce dossier : " :
                                                 "fichier .msh de ce dossier : ") + t +
           " ; nommez le bon en argument, ou enregistrez le maillage sous maillage.msh (" + gmsh + ")";
}

// The bytes of a file.
struct Texte {
    std::unique_ptr<char[]> octets;
    std::size_t taille = 0;
    std::string_view vue() const { return std::string_view(octets.get(), taille); }
};

// The whole file, which must be a regular one (a link to one will do): a named pipe would
// keep the run waiting for a writer, a device may never end. It is opened without waiting
// and looked at before anything is read.
Texte charger(const char* nom) {
    const std::string illisible = "Erreur : impossible de lire " + propre(nom) + " : ";
    const int f = open(nom, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (f < 0) {
        const int err = errno;
        arreter(illisible + std::strerror(err) + (err == ENOENT ? absent(nom) : ""));
    }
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
    const std::string trop = "Erreur : " + propre(nom) + " d\xE9passe " + std::to_string(mo) +
                             " Mo, ce n'est pas un maillage que ce programme peut lire";
    if (st.st_size > static_cast<off_t>(plafond)) rater(trop);
    // Read straight into one buffer, sized for the file as it stands and one byte more, so
    // that the read which finds the end needs no other; a file that grows meanwhile is read
    // on in a larger one, up to one byte past the cap.
    Texte texte;
    std::size_t reserve = static_cast<std::size_t>(st.st_size) + 1;
    texte.octets.reset(new char[reserve]);
    for (;;) {
        if (texte.taille == reserve) {
            if (texte.taille > plafond) rater(trop);
            reserve = std::min(std::max<std::size_t>(2 * reserve, 1 << 16), plafond + 1);
            std::unique_ptr<char[]> plus(new char[reserve]);
            std::memcpy(plus.get(), texte.octets.get(), texte.taille);
            texte.octets = std::move(plus);
        }
        const ssize_t n = read(f, texte.octets.get() + texte.taille, reserve - texte.taille);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            rater(illisible + std::strerror(errno));
        }
        texte.taille += static_cast<std::size_t>(n);
    }
    close(f);
    return texte;
}

// What a mesh that the tables of this build refused needs: its nodes, those on y = 0 (each
// takes a spring, and the matrix has 2 x (nodes + springs) rows), and its triangles, counted
// as the reader reads them but without storing anything.
struct Besoin {
    int64_t noeuds = 0, bords = 0, triangles = 0;
};
Besoin besoin(std::string_view t) {
    Besoin b;
    std::size_t p = 0;
    const auto mot = [&] {
        while (p < t.size() && std::isspace(static_cast<unsigned char>(t[p]))) ++p;
        const std::size_t d = p;
        while (p < t.size() && !std::isspace(static_cast<unsigned char>(t[p]))) ++p;
        return std::string(t.substr(d, p - d));
    };
    mot();
    b.noeuds = std::strtoll(mot().c_str(), nullptr, 10);
    for (int64_t i = 0; i < b.noeuds && p < t.size(); ++i) {
        mot();
        mot();
        const std::string y = mot();
        mot();
        char* fin = nullptr;
        const long double v = std::strtold(y.c_str(), &fin);
        b.bords += fin != y.c_str() && sur_bord(v);
    }
    for (std::string m = mot(); !m.empty() && m != "$ELM"; m = mot()) {
    }
    mot();
    for (std::string n = mot(); !n.empty() && n != "$ENDELM"; n = mot()) {
        if (mot() == "2") {
            ++b.triangles;
            for (int i = 0; i < 6; ++i) mot();
        } else {
            p = std::min(t.find('\n', p), t.size());
        }
    }
    return b;
}

// The refusal's second line: which build setting to raise, and the command that builds a
// program for this mesh.
std::string reconstruire(std::string_view texte) {
    const Besoin b = besoin(texte);
    const int64_t nds = std::max<int64_t>(nbrnds, b.noeuds + b.bords);
    const int64_t elts = std::max<int64_t>(nbrelts, b.triangles);
    const bool a = nds > nbrnds, e = elts > nbrelts;
    return "\n  ce maillage (" + std::to_string(b.noeuds) + " noeuds dont " +
           std::to_string(b.bords) + " sur y = 0, " + std::to_string(b.triangles) +
           " triangles) d\xE9passe les capacit\xE9s de cette construction : augmentez " +
           (a && e ? "NBRNDS et NBRELTS" : e ? "NBRELTS" : "NBRNDS") +
           ", par exemple cmake -B build -DNBRNDS=" + std::to_string(nds) + " -DNBRELTS=" +
           std::to_string(elts) + " && cmake --build build";
}

// Only the largest coordinates are taken: the plate is taken to start at the origin.
// Among equal values the later node's wins, so a trailing -0 shows as "-0".
void resumer(std::ostream& rapport) {
    rapport << "\nnombre de nds est             " << nbnds << "\n";
    rapport << "\nnombre des \xE9l\xE9ments est                                     " << nbelts
            << "\n";
    long double hx = x[1], hy = y[1];
    for (int64_t i = 2; i <= nbnds; ++i) {
        if (x[i] >= hx) hx = x[i];
        if (y[i] >= hy) hy = y[i];
    }
    if (hx == hy)
        rapport << "\nla plaque est carr\xE9" "e de longueur                            "
                << reel(hx) << "\n";
    else
        rapport << "\nla plaque est r\xE9" "ctangulaire,     X_max = " << reel(hx)
                << " et Y_max =" << reel(hy) << "\n\n";
}

// One line a triangle: its running index and its three corners.
void ecrire_liste() {
    Sortie s;
    ouvrir(s, "maillage.vorn");
    for (int64_t j = 1; j <= nbelts; ++j) {
        char* p = place(s);  // room for four numbers of up to 20 digits and their blanks
        for (int c = 0; c < 4; ++c) {
            p += entier(p, elt[j][c]);
            *p++ = c < 3 ? ' ' : '\n';
        }
        s.p = p;
    }
    fermer(s);
}

}  // namespace

void charger_maillage(Calcul& c) {
    const char* const nom = c.maillage;
    const Texte fichier = charger(nom);
    const std::string_view texte = fichier.vue();
    Lecture l = lire_msh(texte);
    if (l.nbnds_lu)
        c.rapport << "\nnombre de nds est                                           " << nbnds
                  << "\n";
    if (l.trop_de_nds)
        c.rapport << "\n"
                  << "       ### Erreur, nombre de noeuds " << nbnds << " d\xE9passe  1700 ###"
                  << "\n"
                  << "       ### Augmentez nbrnds ou r\xE9" "duisez le nbre de nds ###"
                  << "\n"
                  << "\n";
    if (!l.erreur.empty()) {
        // The reader's refusals name the file that a run reads when none is named.
        const std::string defaut = "Erreur dans maillage.msh";
        if (l.erreur.compare(0, defaut.size(), defaut) == 0)
            l.erreur.replace(0, defaut.size(), "Erreur dans " + propre(nom));
        arreter(l.erreur + (l.capacite ? reconstruire(texte) : ""));
    }
    avertir_lecture(c, l);
    examiner(c);
    c.rapport << "\nLecture et ecriture des donn\xE9" "es                            TERMIN\xC9" "E\n";
}

Lecture charger_texte(Calcul& c, std::string_view texte) {
    Lecture l = lire_msh(texte);
    if (l.erreur.empty()) examiner(c);
    return l;
}

void lire_maillage(Calcul& c, void (*avant_liste)(const Calcul&)) {
    charger_maillage(c);
    resumer(c.rapport);
    if (avant_liste != nullptr) avant_liste(c);
    ecrire_liste();
}
