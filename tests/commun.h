// What the tests share: files read and written whole, scratch folders, and the program run
// in a folder of its own. Needs KGVORN_PROG and KGVORN_SCRATCH.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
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
// `vers_dossiers` false: the folders put back as their names, to write an expected text.
inline std::string dossiers(std::string t, bool vers_dossiers = true) {
    // The build folder is often inside the source folder: it goes first back to its name.
    const std::pair<std::string, std::string> noms[] = {{"@BINAIRE@", KGVORN_BINAIRE_TESTE},
                                                        {"@SOURCE@", KGVORN_SOURCE_TESTE}};
    for (const auto& [nom, chemin] : noms) {
        const std::string& de = vers_dossiers ? nom : chemin;
        const std::string& par = vers_dossiers ? chemin : nom;
        for (std::size_t i = t.find(de); i != std::string::npos; i = t.find(de, i + par.size()))
            t.replace(i, de.size(), par);
    }
    return t;
}
inline std::string attendu(const fs::path& p) { return dossiers(lire(p)); }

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

// A new empty folder of its own under the system's temporary folder, named from `nom`: two
// suites that run at once never share it. The caller removes it.
inline fs::path temporaire(const std::string& nom) {
    std::string modele = (fs::temp_directory_path() / (nom + ".XXXXXX")).string();
    if (mkdtemp(modele.data()) == nullptr)
        throw fs::filesystem_error("mkdtemp", modele, std::error_code(errno, std::generic_category()));
    return modele;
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

// A run as a user's shell starts it: SIGPIPE and SIGXFSZ at their default actions, standard
// error on erreur.out, standard output on console.out or, with `sans_lecteur`, on a pipe
// whose reader has already gone, and the files it writes limited to `plafond` bytes (0: no
// limit). A death by signal N gives the status -N. The program is kgvorn unless named.
inline Resultat lancer_nu(const fs::path& dossier, bool sans_lecteur, rlim_t plafond = 0,
                          const char* programme = KGVORN_PROG) {
    int tube[2] = {-1, -1};
    if (sans_lecteur) {
        if (pipe(tube) != 0) return {-1000, "", "pipe"};
        close(tube[0]);
    }
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        std::signal(SIGXFSZ, SIG_DFL);
        if (chdir(dossier.c_str()) != 0) _exit(127);
        const int entree = open("/dev/null", O_RDONLY);
        const int sortie = sans_lecteur ? tube[1] : open("console.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int erreur = open("erreur.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (entree < 0 || sortie < 0 || erreur < 0) _exit(127);
        dup2(entree, 0);
        dup2(sortie, 1);
        dup2(erreur, 2);
        if (plafond != 0) {
            const rlimit r{plafond, plafond};
            if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(127);
        }
        execl(programme, programme, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (sans_lecteur) close(tube[1]);
    int w = 0;
    if (pid < 0 || waitpid(pid, &w, 0) != pid) return {-1000, "", "fork"};
    Resultat res{WIFEXITED(w) ? WEXITSTATUS(w) : WIFSIGNALED(w) ? -WTERMSIG(w) : -1000,
                 lire(dossier / "console.out"), lire(dossier / "erreur.out")};
    fs::remove(dossier / "console.out");
    fs::remove(dossier / "erreur.out");
    return res;
}

// Run as root, gives `dossier` and what it holds to user and group 65534 (nobody) and
// returns what goes before a command to run it as that user, whom the files' permissions
// then bind; sets `saut` to why that cannot be done here. Run as another user, returns ""
// (the run is made as that user, whom the permissions bind already).
inline std::string etranger(const fs::path& dossier, std::string& saut) {
    if (geteuid() != 0) return "";
    const std::string prefixe = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    const std::string essai = prefixe + "sh -c 'cd \"$0\"' '" + dossier.string() + "' 2>/dev/null";
    if (std::system(essai.c_str()) != 0) {
        saut = "setpriv cannot run a program as user 65534 in " + dossier.string();
        return "";
    }
    for (const auto& e : fs::recursive_directory_iterator(dossier))
        if (lchown(e.path().c_str(), 65534, 65534) != 0) saut = "cannot give " + e.path().string() + " to user 65534";
    if (lchown(dossier.c_str(), 65534, 65534) != 0) saut = "cannot give " + dossier.string() + " to user 65534";
    return saut.empty() ? prefixe : "";
}

// What a case's "preparer" file (see test_runs.cpp) set up, and how the run is to be made.
struct Preparation {
    std::string arguments;           // the command-line arguments
    std::set<std::string> faits;     // the names made, changed or removed
    std::set<std::string> absents;   // the names removed, which the run must not make
    std::string environnement;       // what goes before the command: another user, the shim
    bool panne = false;              // the shim is loaded: it needs the C library shared
    std::string faute;               // a line not known or not carried out
    std::string saut;                // why the case cannot run here, empty if it can
};

// Sets up `dossier` as the "preparer" file of a run case lists it (see test_runs.cpp):
// directories, links, named pipes, files and sparse files made, files renamed or removed,
// permissions set; the faults to inject (the rules of tests/panne.c) and the user to run as
// put in the environment of the run.
inline Preparation preparer(const fs::path& cas, const fs::path& dossier) {
    Preparation p;
    std::string etranger, shim;
    std::ifstream prep(cas / "preparer");
    for (std::string ligne; std::getline(prep, ligne);) {
        std::istringstream l(ligne);
        std::string quoi, nom, cible;
        l >> quoi >> nom;
        if (quoi == "arguments") {
            p.arguments = ligne.substr(10);
            continue;
        }
        if (quoi == "panne") {
#ifdef KGVORN_PANNE
            // The sanitizers' runtime asks to come first; the shim only wraps the calls.
            shim = "env ASAN_OPTIONS=\"verify_asan_link_order=0:$ASAN_OPTIONS\" LD_PRELOAD='" KGVORN_PANNE
                   "' PANNE='" + ligne.substr(6) + "'";
            p.panne = true;
#else
            p.faute = ligne;
#endif
            continue;
        }
        if (quoi == "deplacer") {
            l >> cible;
            fs::rename(dossier / nom, dossier / cible);
            p.faits.insert(cible);
            continue;
        }
        if (quoi == "etranger") {
            etranger = commun::etranger(dossier, p.saut);
            if (p.saut.empty() && etranger.empty())
                p.saut = "needs root, to run the program as a user other than the owner of its files";
            continue;
        }
        if (quoi == "droits") {
            std::string mode;
            l >> mode;
            if (chmod((dossier / nom).c_str(), static_cast<mode_t>(std::stoul(mode, nullptr, 8))) != 0)
                p.faute = ligne;
            continue;
        }
        fs::remove_all(dossier / nom);
        p.faits.insert(nom);
        if (quoi == "absent") {
            p.absents.insert(nom);
        } else if (quoi == "dossier") {
            fs::create_directory(dossier / nom);
        } else if (quoi == "lien") {
            l >> cible;
            fs::create_symlink(cible, dossier / nom);
        } else if (quoi == "dur") {
            l >> cible;
            fs::create_hard_link(dossier / cible, dossier / nom);
        } else if (quoi == "fichier") {
            ecrire(dossier / nom, "ancien\n");  // as an earlier run left its outputs
        } else if (quoi == "fifo") {
            if (mkfifo((dossier / nom).c_str(), 0644) != 0) p.faute = ligne;
        } else if (quoi == "creux") {
            std::uintmax_t taille = 0;
            l >> taille;
            ecrire(dossier / nom, "");
            fs::resize_file(dossier / nom, taille);
        } else {
            p.faute = ligne;
        }
    }
    p.environnement = etranger + shim;
    return p;
}

}  // namespace commun
