// The command line of both programs: help, version, the material, the mesh file, and the
// warning for the rest.
#include "arguments.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <string_view>

#include "mesh.h"
#include "model.h"
#include "plumbing.h"

#ifndef KGVORN_VERSION
// Must stay a string literal: version() joins it to its neighbours by adjacency.
#define KGVORN_VERSION "?"
#endif

namespace {

// The material's options that take a value: its name, what it is (for the usage and the
// refusal), and where it goes.
struct Valeur {
    const char* nom;
    const char* aide;
    const char* quoi;     // "le module d'Young E, en Pa,"
    const char* exemple;  // a value, for the refusal of a missing one
    long double Materiau::*champ;
};
const Valeur valeurs[] = {
    {"--young", "module d'Young E, en Pa (d\xE9" "faut 2e11)", "le module d'Young E, en Pa,", "2.1e11",
     &Materiau::E},
    {"--poisson", "coefficient de Poisson nu (d\xE9" "faut 0.36)", "le coefficient de Poisson nu", "0.3",
     &Materiau::nu},
    {"--epaisseur", "\xE9paisseur t de la plaque, en m (d\xE9" "faut 1)",
     "l'\xE9paisseur t, en m,", "0.01", &Materiau::t},
    {"--ressort", "raideur Kr de chaque ressort d'appui, en N/m (d\xE9" "faut 2e12)",
     "la raideur Kr des ressorts, en N/m,", "2e12", &Materiau::Kr},
};
constexpr std::size_t nb_valeurs = sizeof valeurs / sizeof valeurs[0];
constexpr const char* planes = "--deformations-planes";

// The option's name, then its help from column 27, each of its lines.
void ligne_option(const std::string& nom, const std::string& aide) {
    constexpr std::size_t colonne = 26;
    std::string n = "  " + nom;
    n.resize(n.size() < colonne ? colonne : n.size() + 2, ' ');
    for (std::size_t d = 0, f; d <= aide.size(); d = f + 1) {
        f = std::min(aide.find('\n', d), aide.size());
        std::cout << (d == 0 ? n : std::string(colonne, ' ')) << aide.substr(d, f - d) << "\n";
    }
}

[[noreturn]] void aide(const Programme& p) {
    std::cout << "Usage : " << p.nom << " [OPTION]... [MAILLAGE]\n" << p.resume
              << "\nMAILLAGE est un fichier Gmsh 1.0 ASCII (gmsh -2 -format msh1 plaque.geo -o "
                 "maillage.msh) ;\npar d\xE9" "faut maillage.msh, lu dans le dossier courant.\n"
                 "\nOptions :\n";
    ligne_option("-h, --help", "affiche cette aide");
    ligne_option("--version", "affiche la version et la limite de kg.vorn de cette construction");
    for (const Option& o : p.options) ligne_option(o.nom, o.aide);
    std::cout << "\nMat\xE9riau (unit\xE9s SI ; --young 2.1e11 ou --young=2.1e11) :\n";
    for (const Valeur& v : valeurs) ligne_option(std::string(v.nom) + " V", v.aide);
    ligne_option(planes, "d\xE9" "formations planes au lieu de contraintes planes");
    std::cout << "La partie de k due \xE0 la plaque est proportionnelle \xE0 E t, les ressorts "
                 "n'en d\xE9pendent pas ;\nles forces sont en N, les d\xE9placements en m.\n"
              << "\nDocumentation : man " << p.nom
              << ", et le README.md des sources (install\xE9 sous share/doc/kgvorn/).\n";
    verifier_console();
    std::exit(0);
}

[[noreturn]] void version(const Programme& p) {
    std::cout << p.nom << " " KGVORN_VERSION "\nkg.vorn, dense, pour au plus NBRNDS = " << nbrnds
              << " noeuds et ressorts (k d'ordre au plus " << ordre
              << ") ; kg.mtx pour tout maillage que la m\xE9moire tient\n";
    verifier_console();
    std::exit(0);
}

// A refusal of the command line: one line on standard error, status 2.
[[noreturn]] void refuser(const std::string& ligne) {
    std::cout.flush();
    std::cerr << "Erreur : " << ligne << "\n";
    std::cerr.flush();
    std::exit(2);
}

// The option the user most likely meant by `a`: the known one it is with one dash less
// ("-mtx"), or the nearest in spelling (two letters changed, added or left out at most, and
// no more than a third of them); empty if none.
std::string voulu(const std::string& a, const std::vector<std::string>& connus) {
    const std::string nom = a.substr(0, a.find('='));
    for (const std::string& c : connus)
        if ("-" + nom == c) return c;
    std::string meilleur;
    std::size_t d_min = 3;
    for (const std::string& c : connus) {
        // Levenshtein distance, one row at a time.
        std::vector<std::size_t> r(c.size() + 1);
        for (std::size_t j = 0; j <= c.size(); ++j) r[j] = j;
        for (std::size_t i = 1; i <= nom.size(); ++i) {
            std::size_t diag = r[0];
            r[0] = i;
            for (std::size_t j = 1; j <= c.size(); ++j) {
                const std::size_t haut = r[j];
                r[j] = std::min({r[j] + 1, r[j - 1] + 1, diag + (nom[i - 1] != c[j - 1])});
                diag = haut;
            }
        }
        if (r[c.size()] < d_min && 3 * r[c.size()] <= nom.size()) {
            d_min = r[c.size()];
            meilleur = c;
        }
    }
    return meilleur;
}

void avertir_ignores(const std::vector<std::string>& ignores, const std::vector<std::string>& connus,
                     const char* maillage) {
    if (ignores.empty()) return;
    std::vector<std::string> noms;
    for (const std::string& a : ignores) {
        const std::string v = a[0] == '-' ? voulu(a, connus) : "";
        noms.push_back(propre(a) + (v.empty() ? "" : " (vouliez-vous dire " + v + " ?)"));
    }
    const std::size_t n = ignores.size();
    std::cout.flush();
    std::cerr << "Attention : "
              << (n == 1 ? std::string("1 argument ignor\xE9") : std::to_string(n) + " arguments ignor\xE9s")
              << ", " << enumerer(noms)
              << (maillage == nullptr ? " : le programme lit toujours \xAB maillage.msh \xBB dans le "
                                        "dossier courant"
                                      : " : le programme lit \xAB " + propre(maillage) + " \xBB")
              << '\n';
    std::cerr.flush();
}

// The checks of the material once the whole line is read (the range of nu depends on the
// plane state): why the first value out of its range is, empty if none is.
std::string verifier(const Materiau& m, const std::string (&textes)[nb_valeurs]) {
    for (std::size_t k = 0; k < nb_valeurs; ++k) {
        const Valeur& v = valeurs[k];
        const long double x = m.*v.champ;
        const bool nu = v.champ == &Materiau::nu;
        const bool bon = nu ? x > -1 && (m.deformations_planes ? x < 0.5L : x <= 0.5L)
                            : std::isfinite(x) && x > 0;
        if (bon) continue;
        return std::string(v.nom) + " " + textes[k] + " : " + v.quoi +
               (nu ? m.deformations_planes ? " doit \xEAtre dans ]-1 ; 0.5[ en d\xE9" "formations planes"
                                           : " doit \xEAtre dans ]-1 ; 0.5] en contraintes planes"
                   : " doit \xEAtre un nombre fini > 0");
    }
    return "";
}

}  // namespace

const char* lire_arguments(int argc, char** argv, const Programme& p, Materiau& m) {
    bool h = false, v = false;
    const char* maillage = nullptr;
    std::vector<std::string> ignores, connus = {"-h", "--help", "--version", planes};
    for (const Option& o : p.options) connus.push_back(o.nom);
    for (const Valeur& x : valeurs) connus.push_back(x.nom);
    std::string textes[nb_valeurs], refus;  // the values as given; the first refused
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        bool pris = false;
        for (const Option& o : p.options)
            if (a == o.nom) pris = *o.drapeau = true;
        for (std::size_t k = 0; k < nb_valeurs && !pris; ++k) {
            const Valeur& x = valeurs[k];
            const std::size_t n = std::strlen(x.nom);
            if (a.compare(0, n, x.nom) != 0 || (a.size() > n && a[n] != '=')) continue;
            pris = true;
            const bool colle = a.size() > n;
            if (!colle && i + 1 == argc) {
                if (refus.empty())
                    refus = std::string(x.nom) + " sans valeur : " + x.quoi +
                            " doit le suivre, par exemple " + x.nom + " " + x.exemple;
                continue;
            }
            const std::string t = colle ? a.substr(n + 1) : argv[++i];
            long double lu = 0;
            textes[k] = "\xAB " + propre(t) + " \xBB";
            if (!lire_nombre(t, lu)) {
                if (refus.empty())
                    refus = std::string(x.nom) + " " + textes[k] + " : " + x.quoi +
                            " doit \xEAtre un nombre \xE9" "crit comme dans un maillage (2.1e11, 0.3, 1)";
                continue;
            }
            // nu is held as the double nearest the value given, as the default 0.36 is: the
            // default written out gives the default's bits.
            m.*x.champ = x.champ == &Materiau::nu ? static_cast<long double>(static_cast<double>(lu)) : lu;
        }
        if (pris) continue;
        if (a == "-h" || a == "--help")
            h = true;
        else if (a == "--version")
            v = true;
        else if (a == planes)
            m.deformations_planes = true;
        else if (a[0] != '-' && !a.empty() && maillage == nullptr)
            maillage = argv[i];
        else
            ignores.push_back(a);
    }
    if (h) aide(p);
    if (v) version(p);
    if (refus.empty()) refus = verifier(m, textes);
    if (!refus.empty()) refuser(refus);
    avertir_ignores(ignores, connus, maillage);
    return maillage != nullptr ? maillage : "maillage.msh";
}
