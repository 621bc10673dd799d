// What the tests share: files read and written whole, scratch folders, and the program run
// in a folder of its own. Needs KGVORN_PROG and KGVORN_SCRATCH.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace commun {

namespace fs = std::filesystem;

inline std::string lire(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void ecrire(const fs::path& p, const std::string& texte) {
    std::ofstream f(p, std::ios::binary);
    f << texte;
}

// An empty folder of that name under the tests' scratch folder.
inline fs::path scratch(const std::string& nom) {
    const fs::path d = fs::path(KGVORN_SCRATCH) / nom;
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
}

struct Resultat {
    int statut;
    std::string console, erreur;
};

// Runs the program in `dossier`, with no standard input.
inline Resultat lancer(const fs::path& dossier, const std::string& arguments = "",
                       const char* programme = KGVORN_PROG) {
    const std::string cmd = "cd '" + dossier.string() + "' && '" + programme + "' " + arguments +
                            " >console.out 2>erreur.out </dev/null";
    const int r = std::system(cmd.c_str());
    Resultat res{WIFEXITED(r) ? WEXITSTATUS(r) : -1, lire(dossier / "console.out"),
                 lire(dossier / "erreur.out")};
    fs::remove(dossier / "console.out");
    fs::remove(dossier / "erreur.out");
    return res;
}

}  // namespace commun
