// What the tests share: files read and written whole, scratch folders, and the program run
// in a folder of its own. Needs KGVORN_PROG and KGVORN_SCRATCH.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace commun {

namespace fs = std::filesystem;

inline std::string lire(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// An expected text of tests/cas: "@SOURCE@" and "@BINAIRE@" stand for the source and build
// folders of the program tested, which its refusals may name.
inline std::string attendu(const fs::path& p) {
    std::string t = lire(p);
    for (const auto& [de, par] : {std::pair<std::string, std::string>{"@SOURCE@", KGVORN_SOURCE_TESTE},
                                  {"@BINAIRE@", KGVORN_BINAIRE_TESTE}})
        for (std::size_t i = t.find(de); i != std::string::npos; i = t.find(de, i + par.size()))
            t.replace(i, de.size(), par);
    return t;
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

// Runs the program in `dossier`, with no standard input; `environnement` (env NAME=VALUE
// ...) goes before the command. A death by signal N gives the status -N.
inline Resultat lancer(const fs::path& dossier, const std::string& arguments = "",
                       const char* programme = KGVORN_PROG,
                       const std::string& environnement = "") {
    const std::string cmd = "cd '" + dossier.string() + "' && exec " + environnement + " '" +
                            programme + "' " + arguments + " >console.out 2>erreur.out </dev/null";
    const int r = std::system(cmd.c_str());
    Resultat res{WIFEXITED(r) ? WEXITSTATUS(r) : WIFSIGNALED(r) ? -WTERMSIG(r) : -1000,
                 lire(dossier / "console.out"),
                 lire(dossier / "erreur.out")};
    fs::remove(dossier / "console.out");
    fs::remove(dossier / "erreur.out");
    return res;
}

// Sets up `dossier` as the "preparer" file of a run case lists it (see test_runs.cpp):
// directories, links, named pipes and sparse files made, files renamed; the names of what
// was made added to `prepares`; the faults to inject (the rules of tests/panne.c) put in
// `environnement` as the variables that load the shim. Returns the command-line arguments,
// or sets `faute` to a line it does not know or could not carry out.
inline std::string preparer(const fs::path& cas, const fs::path& dossier,
                            std::set<std::string>& prepares, std::string& faute,
                            std::string& environnement) {
    std::string arguments;
    static_cast<void>(environnement);  // without the shim, a "panne" line is a fault
    std::ifstream prep(cas / "preparer");
    for (std::string ligne; std::getline(prep, ligne);) {
        std::istringstream l(ligne);
        std::string quoi, nom, cible;
        l >> quoi >> nom;
        if (quoi == "arguments") {
            arguments = ligne.substr(10);
            continue;
        }
        if (quoi == "panne") {
#ifdef KGVORN_PANNE
            // The sanitizers' runtime asks to come first; the shim only wraps the calls.
            environnement = "env ASAN_OPTIONS=\"verify_asan_link_order=0:$ASAN_OPTIONS\" LD_PRELOAD='" KGVORN_PANNE
                            "' PANNE='" + ligne.substr(6) + "'";
#else
            faute = ligne;
#endif
            continue;
        }
        if (quoi == "deplacer") {
            l >> cible;
            fs::rename(dossier / nom, dossier / cible);
            continue;
        }
        fs::remove_all(dossier / nom);
        prepares.insert(nom);
        if (quoi == "dossier") {
            fs::create_directory(dossier / nom);
        } else if (quoi == "lien") {
            l >> cible;
            fs::create_symlink(cible, dossier / nom);
        } else if (quoi == "dur") {
            l >> cible;
            fs::create_hard_link(dossier / cible, dossier / nom);
        } else if (quoi == "fifo") {
            if (mkfifo((dossier / nom).c_str(), 0644) != 0) faute = ligne;
        } else if (quoi == "creux") {
            std::uintmax_t taille = 0;
            l >> taille;
            ecrire(dossier / nom, "");
            fs::resize_file(dossier / nom, taille);
        } else {
            faute = ligne;
        }
    }
    return arguments;
}

}  // namespace commun
