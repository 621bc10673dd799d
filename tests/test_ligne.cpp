// The command line of both programs, one row a run: help, version, a named mesh (beside,
// in a sub-folder, refused, missing, with a control byte in its name), an unknown option,
// no argument. Each row says what the run prints and which files it changes, checked by
// content: a file either keeps what an earlier run left in it or holds what the same mesh
// gives as "maillage.msh" without arguments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "commun.h"

namespace fs = std::filesystem;

namespace {

const std::string ancien = "ancien\n";

using commun::ecrire;
using commun::lancer;
using commun::lire;
using commun::Resultat;
using commun::scratch;

struct Ligne {
    const char* nom;
    bool dessin;             // kgvorn-dessin, or kgvorn
    const char* arguments;
    const char* cas;         // tests/cas/CAS/maillage.msh is put at `place` ("": none)
    const char* place;
    int statut;
    const char* console;     // tests/ligne/FILE, or "=" the run without arguments, or "" none
    const char* erreur;      // the same, or "cas" the case's own "erreur" with the name changed
    bool ecrit;              // the outputs are those of the run without arguments
};

const Ligne lignes[] = {
    {"aide", false, "--help", "carre", "maillage.msh", 0, "kgvorn.aide", "", false},
    {"aide_courte", false, "-h -x plaque.msh", "carre", "maillage.msh", 0, "kgvorn.aide", "", false},
    {"version", false, "--version", "carre", "maillage.msh", 0, "kgvorn.version", "", false},
    {"nomme", false, "plaque.msh", "carre", "plaque.msh", 0, "=", "", true},
    {"nomme_ailleurs", false, "sous/plaque.msh", "carre", "sous/plaque.msh", 0, "=", "", true},
    {"nomme_refuse", false, "plaque.msh", "noeud_hors_compte", "plaque.msh", 1, "=", "cas", false},
    {"nomme_absent", false, "plaque.msh", "carre", "maillage.msh", 1, "", "absent", false},
    {"nomme_controle", false, "\"$(printf 'c\\033d.msh')\"", "carre", "a\033b.msh", 1, "", "controle", false},
    {"option_inconnue", false, "--inconnue", "carre", "maillage.msh", 0, "=", "inconnue", true},
    {"sans_argument", false, "", "carre", "maillage.msh", 0, "=", "", true},
    {"dessin_aide", true, "--help", "carre", "maillage.msh", 0, "kgvorn-dessin.aide", "", false},
    {"dessin_version", true, "--version", "carre", "maillage.msh", 0, "kgvorn-dessin.version", "", false},
    {"dessin_nomme", true, "sous/plaque.msh", "carre", "sous/plaque.msh", 0, "=", "", true},
    {"dessin_nomme_refuse", true, "plaque.msh", "noeud_hors_compte", "plaque.msh", 1, "=", "cas", false},
    {"dessin_nomme_absent", true, "plaque.msh", "carre", "maillage.msh", 1, "", "absent", false},
    {"dessin_option_inconnue", true, "--inconnue", "carre", "maillage.msh", 0, "=", "inconnue", true},
    {"dessin_sans_argument", true, "", "carre", "maillage.msh", 0, "=", "", true},
};

void PrintTo(const Ligne& l, std::ostream* o) { *o << l.nom; }

const char* const sorties[] = {"maillage.vorn", "kg.vorn", "maillage.svg"};

// A folder with an earlier run's outputs and the case's mesh at `place`.
fs::path installer(const std::string& nom, const Ligne& l) {
    const fs::path d = scratch("ligne_" + nom);
    for (const char* f : sorties) ecrire(d / f, ancien);
    if (*l.cas != '\0') {
        fs::create_directories((d / l.place).parent_path());
        fs::copy_file(fs::path(KGVORN_CAS) / l.cas / "maillage.msh", d / l.place);
    }
    return d;
}

std::string remplacer(std::string t, const std::string& a, const std::string& b) {
    for (std::size_t p = t.find(a); p != std::string::npos; p = t.find(a, p + b.size()))
        t.replace(p, a.size(), b);
    return t;
}

class LigneDeCommande : public testing::TestWithParam<Ligne> {};

TEST_P(LigneDeCommande, PrintsAndChangesWhatItShould) {
    const Ligne& l = GetParam();
    const char* prog = l.dessin ? KGVORN_DESSIN : KGVORN_PROG;
    // The same mesh as maillage.msh, no arguments.
    Ligne temoin = l;
    temoin.place = "maillage.msh";
    const fs::path t = installer(std::string(l.nom) + "_temoin", temoin);
    const Resultat rt = lancer(t, "", prog);

    const fs::path d = installer(l.nom, l);
    const std::string avant = *l.cas != '\0' ? lire(d / l.place) : "";
    const Resultat r = lancer(d, l.arguments, prog);

    EXPECT_EQ(r.statut, l.statut);
    const std::string c(l.console), e(l.erreur);
    const fs::path ici = fs::path(KGVORN_SOURCE) / "tests" / "ligne";
    EXPECT_EQ(r.console, c == "=" ? rt.console : c.empty() ? "" : lire(ici / c));
    std::string attendu;
    if (e == "cas")
        attendu = remplacer(lire(fs::path(KGVORN_CAS) / l.cas / "erreur"), "maillage.msh",
                            "plaque.msh");
    else if (!e.empty())
        attendu = lire(ici / e);
    EXPECT_EQ(r.erreur, attendu);
    for (const char* f : sorties)
        EXPECT_EQ(lire(d / f), l.ecrit ? lire(t / f) : ancien) << f;
    if (*l.cas != '\0') {
        EXPECT_EQ(lire(d / l.place), avant) << "the mesh itself was changed";
    }
    if (l.ecrit) {
        EXPECT_FALSE(fs::exists(d / "sous" / "kg.vorn")) << "outputs go to the current folder";
    }
    if (!HasFailure()) {
        fs::remove_all(d);
        fs::remove_all(t);
    }
}

INSTANTIATE_TEST_SUITE_P(, LigneDeCommande, testing::ValuesIn(lignes),
                         [](const testing::TestParamInfo<Ligne>& i) { return i.param.nom; });

// The console on a terminal: kgvorn run with its standard output or its standard error on
// a pseudo-terminal (the other on a file) under the given locale.
struct Terminal {
    const char* nom;
    bool sortie, erreur;  // which streams go to the terminal
    const char* locale;   // LC_ALL
    const char* cas;      // the run case whose mesh is run
};

void PrintTo(const Terminal& t, std::ostream* o) { *o << t.nom; }

// sans_appui has accents on both streams; aires_nulles_nombreuses a report of 1.9 KB with
// accents on every line, past the 1 KiB that the conversion takes at a time.
const Terminal terminaux[] = {
    {"sortie_utf8", true, false, "C.UTF-8", "sans_appui"},
    {"erreur_utf8", false, true, "C.UTF-8", "sans_appui"},
    {"sortie_ascii", true, false, "C", "sans_appui"},
    {"erreur_ascii", false, true, "POSIX", "sans_appui"},
    {"sortie_utf8_longue", true, false, "C.UTF-8", "aires_nulles_nombreuses"},
};

std::string utf8(const std::string& latin1) {
    std::string u;
    for (const char o : latin1) {
        const unsigned char b = static_cast<unsigned char>(o);
        if (b < 0x80) {
            u += o;
        } else {
            u += static_cast<char>(0xC0 | (b >> 6));
            u += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return u;
}

class Console : public testing::TestWithParam<Terminal> {};

TEST_P(Console, TerminalOfAUtf8LocaleReadsUtf8AndFilesKeepTheirBytes) {
    const Terminal& t = GetParam();
    const fs::path src = fs::path(KGVORN_CAS) / t.cas;
    const fs::path d = scratch(std::string("console_") + t.nom);
    fs::copy_file(src / "maillage.msh", d / "maillage.msh");
    int maitre = -1, esclave = -1;
    ASSERT_EQ(openpty(&maitre, &esclave, nullptr, nullptr, nullptr), 0);
    termios mode;
    ASSERT_EQ(tcgetattr(esclave, &mode), 0);
    mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);  // the bytes as written, no "\r\n"
    ASSERT_EQ(tcsetattr(esclave, TCSANOW, &mode), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(maitre);
        if (chdir(d.c_str()) != 0) _exit(127);
        unsetenv("LANG");
        unsetenv("LC_CTYPE");
        setenv("LC_ALL", t.locale, 1);
        const int entree = open("/dev/null", O_RDONLY);
        const int fichier = open(t.sortie ? "erreur.out" : "console.out",
                                 O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (entree < 0 || fichier < 0) _exit(127);
        dup2(entree, 0);
        dup2(t.sortie ? esclave : fichier, 1);
        dup2(t.erreur ? esclave : fichier, 2);
        close(esclave);
        execl(KGVORN_PROG, KGVORN_PROG, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(esclave);
    std::string lu;
    char bloc[4096];
    for (ssize_t n; (n = read(maitre, bloc, sizeof bloc)) > 0;) lu.append(bloc, static_cast<std::size_t>(n));
    close(maitre);
    int w = 0;
    ASSERT_EQ(waitpid(pid, &w, 0), pid);
    EXPECT_TRUE(WIFEXITED(w) && WEXITSTATUS(w) == 0);
    const bool u = std::string(t.locale) == "C.UTF-8";
    const std::string console = lire(src / "console"), erreur = lire(src / "erreur");
    EXPECT_EQ(lu, u ? utf8(t.sortie ? console : erreur) : t.sortie ? console : erreur);
    EXPECT_EQ(lire(d / (t.sortie ? "erreur.out" : "console.out")), t.sortie ? erreur : console);
    EXPECT_TRUE(lire(d / "kg.vorn") == lire(src / "kg.vorn"));
    EXPECT_EQ(lire(d / "maillage.vorn"), lire(src / "maillage.vorn"));
}

INSTANTIATE_TEST_SUITE_P(, Console, testing::ValuesIn(terminaux),
                         [](const testing::TestParamInfo<Terminal>& i) { return i.param.nom; });

// The usage and the version that cannot be printed (standard output on a full disk) end
// with status 1 and say so, as a lost report does: a script never takes them for printed.
TEST(Sortie, HelpAndVersionThatCannotBePrintedEndWithStatusOne) {
    for (const char* prog : {KGVORN_PROG, KGVORN_DESSIN})
        for (const char* option : {"--version", "--help"}) {
            const fs::path d = scratch("ligne_pleine");
            const std::string cmd = "cd '" + d.string() + "' && '" + prog + "' " + option +
                                    " >/dev/full 2>erreur.out </dev/null";
            const int w = std::system(cmd.c_str());
            EXPECT_TRUE(WIFEXITED(w) && WEXITSTATUS(w) == 1) << prog << " " << option;
            EXPECT_EQ(lire(d / "erreur.out"),
                      "Erreur : impossible d'\xE9" "crire le rapport sur la sortie standard\n")
                << prog << " " << option;
        }
}

}  // namespace
