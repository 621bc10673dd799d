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

// The .msh and .geo files of a folder, sorted.
struct Voisins {
    std::vector<std::string> msh, geo;
};
Voisins fichiers_de(const std::filesystem::path& dossier) {
    namespace fs = std::filesystem;
    Voisins v;
    std::error_code err;
    for (fs::directory_iterator i(dossier, err), fin; !err && i != fin; i.increment(err)) {
        const fs::path e = i->path().extension();
        if (e == ".msh") v.msh.push_back(i->path().filename().string());
        if (e == ".geo") v.geo.push_back(i->path().filename().string());
    }
    std::sort(v.msh.begin(), v.msh.end());
    std::sort(v.geo.begin(), v.geo.end());
    return v;
}

// What a missing mesh file most often means: the mesh was saved under another name (Gmsh
// writes NAME.msh after NAME.geo). The first few .msh files of the folder of the file named,
// with that folder, and the command that meshes the folder's .geo when it has one only.
std::string absent(const char* nom) {
    namespace fs = std::filesystem;
    const fs::path dossier = fs::path(nom).parent_path();
    const Voisins v = fichiers_de(dossier.empty() ? fs::path(".") : dossier);
    const auto chemin = [&](const std::string& f) { return propre((dossier / f).string()); };
    const std::string dans = dossier.empty() ? "dans ce dossier" : "dans le dossier " + propre(dossier.string());
    const std::string de = dossier.empty() ? "de ce dossier" : "du dossier " + propre(dossier.string());
    const std::string gmsh = "gmsh -2 -format msh1 " +
                             (v.geo.size() == 1 ? chemin(v.geo[0]) : chemin("plaque.geo")) +
                             " -o " + chemin("maillage.msh");
    if (v.msh.empty())
        return "\n  aucun fichier .msh " + dans + " ; Gmsh \xE9" "crit NOM.msh apr\xE8s NOM.geo, "
               "ou le nom que donne -o : " + gmsh;
    constexpr std::size_t montres = 5;
    std::string t;
    for (std::size_t i = 0; i < v.msh.size() && i < montres; ++i)
        t += (i == 0 ? "" : ", ") + chemin(v.msh[i]);
    if (v.msh.size() > montres) t += ", ... (" + std::to_string(v.msh.size()) + " en tout)";
    return "\n  " + std::string(v.msh.size() > 1 ? "fichiers .msh " : "fichier .msh ") + de +
           " : " + t + " ; nommez le bon en argument, ou enregistrez le maillage sous " +
           chemin("maillage.msh") + " (" + gmsh + ")";
}

// The bytes of a file.
struct Texte {
    std::unique_ptr<char[]> octets;
    std::size_t taille = 0;
    std::string_view vue() const { return std::string_view(octets.get(), taille); }
};

// The largest mesh file read: a quarter of the machine's memory. A run takes some 7 times
// its mesh file in memory (a 965,000-node plate of 1.93 million triangles is a 112 MB file
// and a run of 730 MB), so a larger one could not be assembled; the bound also holds for a
// file that grows while it is read.
std::size_t plafond_fichier() {
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page <= 0) return std::size_t{1} << 40;
    return static_cast<std::size_t>(pages) / 4 * static_cast<std::size_t>(page);
}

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
    const std::size_t plafond = plafond_fichier();
    const auto trop = [&](uint64_t taille) {
        rater("Erreur : " + propre(nom) + " fait " + quantite(taille) +
              " : le lire et en assembler la matrice demanderait plus que la m\xE9moire de "
              "cette machine");
    };
    if (static_cast<uint64_t>(st.st_size) > plafond) trop(static_cast<uint64_t>(st.st_size));
    // Read straight into one buffer, sized for the file as it stands and one byte more, so
    // that the read which finds the end needs no other; a file that grows meanwhile is read
    // on in a larger one, up to one byte past the bound.
    Texte texte;
    std::size_t reserve = static_cast<std::size_t>(st.st_size) + 1;
    texte.octets.reset(new char[reserve]);
    for (;;) {
        if (texte.taille == reserve) {
            if (texte.taille > plafond) trop(texte.taille);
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

// A path as a shell takes it back: quoted, unless it is made of letters, digits and / . _ -.
std::string chemin_shell(const std::string& p) {
    bool simple = !p.empty();
    for (const char c : p) simple = simple && (std::isalnum(static_cast<unsigned char>(c)) || std::strchr("/._-", c));
    if (simple) return p;
    std::string q = "'";
    for (const char c : p) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return propre(q + "'", true);
}

// The refusal's second line for a mesh that kg.vorn is not written for: kg.mtx holds it as
// it is; or the build setting that would hold it, from the reader's own counts, and the
// command that builds that program.
std::string reconstruire(const Lecture& l) {
    const int64_t nds = nbnds + l.bords;
    return "\n  kgvorn --mtx \xE9" "crit la matrice de ce maillage dans kg.mtx telle quelle, sans "
           "reconstruire le programme ; pour kg.vorn, dense, ce maillage (" +
           std::to_string(nbnds) + " noeuds dont " + std::to_string(l.bords) +
           " sur y = 0) demande NBRNDS = " + std::to_string(nds) + " : cmake -S " +
           chemin_shell(KGVORN_SOURCE) + " -B " + chemin_shell(KGVORN_BINAIRE) + " -DNBRNDS=" +
           std::to_string(nds) + " && cmake --build " + chemin_shell(KGVORN_BINAIRE);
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
    const Texte fichier = charger(c.maillage);
    const Lecture l = lire_msh(fichier.vue(), c.maillage, c.dense ? nbrnds : 0);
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
    if (!l.erreur.empty()) arreter(l.erreur + (l.capacite ? reconstruire(l) : ""));
    avertir_lecture(c, l);
    examiner(c);
    c.rapport << "\nLecture et ecriture des donn\xE9" "es                            TERMIN\xC9" "E\n";
}

Lecture charger_texte(Calcul& c, std::string_view texte) {
    Lecture l = lire_msh(texte, c.maillage);
    if (l.erreur.empty()) examiner(c);
    return l;
}

void lire_maillage(Calcul& c, void (*avant_liste)(const Calcul&)) {
    charger_maillage(c);
    resumer(c.rapport);
    if (avant_liste != nullptr) avant_liste(c);
    ecrire_liste();
}
