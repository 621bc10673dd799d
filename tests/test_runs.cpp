// Whole runs of the program, each in a scratch folder of its own.
//
// Every folder under tests/cas is one case. It holds the "maillage.msh" to run on (or none)
// and what the run must leave: "console" (standard output), "erreur" (standard error),
// "statut" (the exit status, -N for a death by signal N), "maillage.vorn", "kg.vorn",
// "kg.mtx" and "kg.petsc". A missing "console" or "erreur" means empty, a missing "statut" means 0, and an
// output file with no expected copy must be left exactly as an earlier run left it. No
// temporary file may be left, and an output that is a symbolic link must stay one. An
// optional "preparer" lists, one a
// line, what to set up first:
//     dossier NAME          NAME is a directory
//     lien NAME TARGET      NAME is a symbolic link to TARGET
//     dur NAME TARGET       NAME is a second (hard) link to the case's file TARGET
//     fifo NAME             NAME is a named pipe
//     creux NAME SIZE       NAME is a file of SIZE zero bytes (sparse: nothing is written)
//     deplacer NAME NEW     NAME (the case's maillage.msh, say) is renamed NEW
//     arguments A B ...     command-line arguments
//     panne RULES           the run fails the calls that RULES name (tests/panne.c): the
//                           n-th write, close, fsync or rename, with an errno or a signal
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commun.h"
#include "maillages.h"

namespace fs = std::filesystem;

namespace {

const std::string ancien = "ancien\n";  // what an earlier run left in each output file

using commun::ecrire;
using commun::lancer;
using commun::lire;
using commun::Resultat;
using commun::scratch;

std::vector<std::string> cas() {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(KGVORN_CAS))
        if (e.is_directory()) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

class Cas : public testing::TestWithParam<std::string> {};

TEST_P(Cas, RunLeavesExactlyTheExpectedBytes) {
    const fs::path src = fs::path(KGVORN_CAS) / GetParam();
    const fs::path d = scratch(GetParam());
    if (fs::exists(src / "maillage.msh")) fs::copy_file(src / "maillage.msh", d / "maillage.msh");
    ecrire(d / "maillage.vorn", ancien);
    ecrire(d / "kg.vorn", ancien);
    ecrire(d / "kg.mtx", ancien);
    ecrire(d / "kg.petsc", ancien);

    std::set<std::string> prepares;
    std::string faute;
    std::string environnement;
    const std::string arguments = commun::preparer(src, d, prepares, faute, environnement);
    ASSERT_EQ(faute, "") << "set-up line not carried out";

    std::set<std::string> liens;
    for (const char* f : {"maillage.vorn", "kg.vorn"})
        if (fs::is_symlink(d / f)) liens.insert(f);

    // The shim needs the C library shared: the program so linked, where it is given.
    const Resultat r = lancer(d, arguments, environnement.empty() ? KGVORN_PROG : KGVORN_PROG_PARTAGE,
                              environnement);

    const std::string statut = fs::exists(src / "statut") ? lire(src / "statut") : "0\n";
    EXPECT_EQ(std::to_string(r.statut) + "\n", statut);
    EXPECT_EQ(r.console, fs::exists(src / "console") ? lire(src / "console") : "");
    EXPECT_EQ(r.erreur, fs::exists(src / "erreur") ? lire(src / "erreur") : "");
    for (const char* f : {"maillage.vorn", "kg.vorn", "kg.mtx", "kg.petsc"}) {
        // A link stays a link, and is written where it points.
        if (liens.count(f) != 0) {
            EXPECT_TRUE(fs::is_symlink(d / f)) << f << " is no longer a link";
        }
        if (prepares.count(f) != 0 && !fs::exists(src / f)) continue;
        const std::string attendu = fs::exists(src / f) ? lire(src / f) : ancien;
        EXPECT_TRUE(lire(d / f) == attendu) << f << " differs from " << (src / f);
    }
    // Nothing else is left beside them: no temporary file.
    std::set<std::string> laisses;
    for (const auto& e : fs::recursive_directory_iterator(d))
        if (e.path().filename().string().find(".tmp.") != std::string::npos)
            laisses.insert(e.path().filename().string());
    EXPECT_TRUE(laisses.empty()) << *laisses.begin() << " is left";
}

INSTANTIATE_TEST_SUITE_P(, Cas, testing::ValuesIn(cas()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

TEST(Console, ReportThatCannotBeWrittenEndsWithStatusOne) {
    const fs::path d = scratch("console_pleine");
    fs::copy_file(fs::path(KGVORN_CAS) / "carre" / "maillage.msh", d / "maillage.msh");
    const std::string cmd = "cd '" + d.string() + "' && '" KGVORN_PROG "' >/dev/full 2>erreur.out";
    const int r = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(r) && WEXITSTATUS(r) == 1);
    EXPECT_EQ(lire(d / "erreur.out"),
              "Erreur : impossible d'\xE9" "crire le rapport sur la sortie standard\n");
}

// A run started while another holds the folder's lock refuses at once and touches nothing.
TEST(Dossier, SecondRunInTheSameFolderIsRefusedAtOnce) {
    const fs::path d = scratch("verrou");
    fs::copy_file(fs::path(KGVORN_CAS) / "carre" / "maillage.msh", d / "maillage.msh");
    ecrire(d / "maillage.vorn", ancien);
    ecrire(d / "kg.vorn", ancien);
    const int verrou = open(d.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(verrou, 0);
    ASSERT_EQ(flock(verrou, LOCK_EX), 0);
    const Resultat r = lancer(d);
    close(verrou);
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(r.console, "");
    EXPECT_EQ(r.erreur, "Erreur : un autre calcul est en cours dans ce dossier (verrou pris sur le "
                        "dossier) ; celui-ci n'a rien touch\xE9 : relancez-le quand l'autre aura "
                        "fini\n");
    EXPECT_EQ(lire(d / "maillage.vorn"), ancien);
    EXPECT_EQ(lire(d / "kg.vorn"), ancien);
    EXPECT_EQ(lancer(d).statut, 0) << "the lock is free again";
}

// Started with SIGHUP ignored (nohup), the run keeps it ignored: a hang-up while kg.vorn is
// written changes nothing.
TEST(Signaux, HangupIgnoredAtTheStartStaysIgnored) {
    const fs::path d = scratch("nohup");
    const fs::path carre = fs::path(KGVORN_CAS) / "carre";
    fs::copy_file(carre / "maillage.msh", d / "maillage.msh");
    const std::string cmd = "cd '" + d.string() + "' && trap '' HUP && ASAN_OPTIONS=\"verify_asan_link_order=0:$ASAN_OPTIONS\" "
                            "LD_PRELOAD='" KGVORN_PANNE "' PANNE='write 2 SIGHUP' '" KGVORN_PROG_PARTAGE
                            "' >console.out 2>erreur.out </dev/null";
    const int w = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(w) && WEXITSTATUS(w) == 0);
    EXPECT_EQ(lire(d / "erreur.out"), "");
    EXPECT_TRUE(lire(d / "kg.vorn") == lire(carre / "kg.vorn"));
    EXPECT_EQ(lire(d / "maillage.vorn"), lire(carre / "maillage.vorn"));
}

// A reader that opened kg.vorn before a run replaced it goes on reading the whole previous
// file, and the folder then holds the new one.
TEST(Dossier, ReaderKeepsTheFileItOpened) {
    const fs::path d = scratch("lecteur");
    const fs::path carre = fs::path(KGVORN_CAS) / "carre";
    fs::copy_file(carre / "maillage.msh", d / "maillage.msh");
    const std::string avant = "k[1][1]= 1\n" + std::string(100000, 'x') + "\n";
    ecrire(d / "kg.vorn", avant);
    std::ifstream lecteur(d / "kg.vorn", std::ios::binary);
    char debut[4] = {};
    lecteur.read(debut, sizeof debut);
    ASSERT_EQ(lancer(d).statut, 0);
    std::ostringstream reste;
    reste << lecteur.rdbuf();
    EXPECT_TRUE(std::string(debut, sizeof debut) + reste.str() == avant);
    EXPECT_TRUE(lire(d / "kg.vorn") == lire(carre / "kg.vorn"));
}

// A kg.vorn that the user may not write is refused before maillage.vorn is touched. (Root
// may write any file: skipped there.)
TEST(Dossier, ReadOnlyMatrixIsRefusedBeforeTheTriangleListIsReplaced) {
    if (geteuid() == 0) GTEST_SKIP() << "run as root, who may write a read-only file";
    const fs::path d = scratch("lecture_seule");
    fs::copy_file(fs::path(KGVORN_CAS) / "carre" / "maillage.msh", d / "maillage.msh");
    ecrire(d / "maillage.vorn", ancien);
    ecrire(d / "kg.vorn", ancien);
    fs::permissions(d / "kg.vorn", fs::perms::owner_read);
    const Resultat r = lancer(d);
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(r.erreur, "Erreur : impossible de cr\xE9" "er kg.vorn : Permission denied\n");
    EXPECT_EQ(lire(d / "maillage.vorn"), ancien);
    EXPECT_EQ(lire(d / "kg.vorn"), ancien);
}

// `kgvorn > kg.vorn`: the report would land in the matrix file. Refused before anything is
// written; the shell has already emptied kg.vorn, the triangle list stays as it was.
TEST(Dossier, StandardOutputOnAnOutputIsRefused) {
    const fs::path d = scratch("sortie_sur_kg");
    fs::copy_file(fs::path(KGVORN_CAS) / "carre" / "maillage.msh", d / "maillage.msh");
    ecrire(d / "maillage.vorn", ancien);
    const std::string cmd = "cd '" + d.string() + "' && '" KGVORN_PROG "' >kg.vorn 2>erreur.out";
    const int w = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(w) && WEXITSTATUS(w) == 1);
    EXPECT_EQ(lire(d / "erreur.out"),
              "Erreur : impossible d'\xE9" "crire kg.vorn : la sortie standard y est d\xE9j\xE0 "
              "dirig\xE9" "e, le rapport et le fichier s'y m\xEAleraient\n");
    EXPECT_EQ(lire(d / "kg.vorn"), "");
    EXPECT_EQ(lire(d / "maillage.vorn"), ancien);
}

// A run as a user's shell starts it: SIGPIPE and SIGXFSZ at their default actions, standard
// error on erreur.out, standard output on console.out or, with `sans_lecteur`, on a pipe
// whose reader has already gone, and the files it writes limited to `plafond` bytes (0: no
// limit). A death by signal N gives the status -N.
Resultat lancer_nu(const fs::path& dossier, bool sans_lecteur, rlim_t plafond = 0) {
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
        execl(KGVORN_PROG, KGVORN_PROG, static_cast<char*>(nullptr));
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

TEST(Signaux, RefusalReachesStandardErrorWhenStandardOutputHasNoReader) {
    const fs::path d = scratch("tube_refus");
    const fs::path src = fs::path(KGVORN_CAS) / "noeud_hors_compte";
    fs::copy_file(src / "maillage.msh", d / "maillage.msh");
    ecrire(d / "maillage.vorn", ancien);
    ecrire(d / "kg.vorn", ancien);
    const Resultat r = lancer_nu(d, true);
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(r.erreur, lire(src / "erreur"));
    EXPECT_EQ(lire(d / "maillage.vorn"), ancien);
    EXPECT_EQ(lire(d / "kg.vorn"), ancien);
}

TEST(Signaux, ReportLostOnAPipeWithNoReaderEndsWithStatusOne) {
    const fs::path d = scratch("tube_rapport");
    fs::copy_file(fs::path(KGVORN_CAS) / "carre" / "maillage.msh", d / "maillage.msh");
    const Resultat r = lancer_nu(d, true);
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(r.erreur, "Erreur : impossible d'\xE9" "crire le rapport sur la sortie standard\n");
}

TEST(Signaux, MatrixBeyondTheFileSizeLimitLeavesThePreviousPairWithStatusOne) {
    const fs::path d = scratch("ulimit_kg");
    ecrire(d / "maillage.msh", maillage_plaque());  // kg.vorn of 54 MB
    ecrire(d / "maillage.vorn", ancien);
    ecrire(d / "kg.vorn", ancien);
    const Resultat r = lancer_nu(d, false, rlim_t{1} << 20);
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(r.erreur, "Erreur : impossible d'\xE9" "crire kg.vorn : File too large\n");
    EXPECT_EQ(lire(d / "maillage.vorn"), ancien);
    EXPECT_EQ(lire(d / "kg.vorn"), ancien);
    std::size_t fichiers = 0;
    for (const auto& e : fs::directory_iterator(d)) fichiers += e.path().filename() != "";
    EXPECT_EQ(fichiers, 3u) << "a temporary file is left";
    const std::string fin = "nbre de nds du bord = 30\n\n";  // the whole report: no diagonal is reported
    EXPECT_EQ(r.console.substr(r.console.size() - std::min(r.console.size(), fin.size())), fin);
}

// Meshes at the capacity are too large to keep as files: they are made here. Node i stands
// at x = i on a zigzag, y = 2 for odd i and 1 for even i (y = 0 for the first `sur_bord`
// nodes), and triangles (i, i + 1, i + 2) for odd i, and a last one for an even n, join
// every node to the next: the matrix has entries from its first row to its last.
std::string maillage_de_noeuds(int n, int sur_bord) {
    std::string t = "$NOD\n" + std::to_string(n) + "\n";
    for (int i = 1; i <= n; ++i)
        t += std::to_string(i) + " " + std::to_string(i) + " " +
             (i <= sur_bord ? "0" : i % 2 == 1 ? "2" : "1") + " 0\n";
    std::string e;
    int m = 0;
    const auto triangle = [&](int a) {
        e += std::to_string(++m) + " 2 1 1 3 " + std::to_string(a) + " " + std::to_string(a + 1) +
             " " + std::to_string(a + 2) + "\n";
    };
    for (int a = 1; a + 2 <= n; a += 2) triangle(a);
    if (n % 2 == 0) triangle(n - 2);
    return t + "$ENDNOD\n$ELM\n" + std::to_string(m) + "\n" + e + "$ENDELM\n";
}

// The second line of a capacity refusal: what the mesh holds, which setting to raise, and
// the build command with values that hold it.
std::string reconstruire(int64_t noeuds, int64_t bords, int64_t triangles, const char* quoi,
                         int64_t nds, int64_t elts) {
    return "  ce maillage (" + std::to_string(noeuds) + " noeuds dont " + std::to_string(bords) +
           " sur y = 0, " + std::to_string(triangles) + " triangles) d\xE9passe les capacit\xE9s "
           "de cette construction : augmentez " + quoi + ", par exemple cmake -B build -DNBRNDS=" +
           std::to_string(nds) + " -DNBRELTS=" + std::to_string(elts) + " && cmake --build build\n";
}

TEST(Capacite, MeshOfExactlyNbrndsNodesIsReadAndItsWholeMatrixWritten) {
    static_assert(NBRNDS % 2 == 0 && NBRNDS / 2 <= NBRELTS, "the zigzag mesh fits the tables");
    const fs::path d = scratch("capacite_pleine"), simple = scratch("capacite_simple");
    ecrire(d / "maillage.msh", maillage_de_noeuds(NBRNDS, 0));
    ecrire(simple / "maillage.msh", maillage_de_noeuds(NBRNDS, 0));
    const Resultat r = lancer(d);
    ASSERT_EQ(r.statut, 0) << r.erreur;
    const std::string n = std::to_string(NBRNDS), m = std::to_string(NBRNDS / 2);
    EXPECT_EQ(r.console,
              "\nnombre de nds est                                           " + n +
                  "\n\nLecture et ecriture des donn\xE9" "es                            TERMIN\xC9" "E\n"
                  "\nnombre de nds est             " + n +
                  "\n\nnombre des \xE9l\xE9ments est                                     " + m +
                  "\n\nla plaque est r\xE9" "ctangulaire,     X_max = " + n + " et Y_max =2\n\n"
                  "G  = 7.35294e+10\nH1 = 2.29779e+11\nH2 = 8.27206e+10"
                  "\nInitialisation \xE0 0 de la matrice de rigidit\xE9 k             TERMIN\xC9" "E\n\n"
                  "Remplissage et assemblage  de la mat de rigidit\xE9 k         TERMIN\xC9" "E\n"
                  "nbre de nds du bord = 0\n\n");
    EXPECT_EQ(r.erreur, "Attention : aucun noeud sur y = 0 (y va de 1 \xE0 2) : aucun ressort, k "
                        "est la rigidit\xE9 de la plaque libre (singuli\xE8re) ; pour r\xE9soudre, "
                        "tenez vous-m\xEAme des degr\xE9s de libert\xE9 (README, \xAB Using K \xBB)\n");
    const std::string liste = lire(d / "maillage.vorn");
    EXPECT_EQ(std::count(liste.begin(), liste.end(), '\n'), NBRNDS / 2);
    const std::string dernier = "\n" + m + " " + std::to_string(NBRNDS - 2) + " " +
                                std::to_string(NBRNDS - 1) + " " + n + "\n";
    EXPECT_EQ(liste.substr(liste.size() - std::min(liste.size(), dernier.size())), dernier);

    // The whole matrix against the plain stream writer's, block by block: 2 NBRNDS blocks
    // of 2 NBRNDS lines and an empty one.
    const Resultat s = lancer(simple, "", KGVORN_SIMPLE);
    ASSERT_EQ(s.statut, 0) << s.erreur;
    std::ifstream f(d / "kg.vorn", std::ios::binary), g(simple / "kg.vorn", std::ios::binary);
    std::string a, b;
    for (int j = 1; j <= 2 * NBRNDS; ++j) {
        for (int i = 0; i <= 2 * NBRNDS; ++i) {
            ASSERT_TRUE(std::getline(f, a) && std::getline(g, b)) << "block " << j << " cut short";
            ASSERT_EQ(a, b) << "block " << j << ", line " << i + 1;
        }
        ASSERT_EQ(a, "") << "block " << j << " does not end with an empty line";
    }
    EXPECT_EQ(f.get(), std::char_traits<char>::eof()) << "kg.vorn goes on after its last block";
    EXPECT_EQ(g.get(), std::char_traits<char>::eof());
}

TEST(Capacite, NodesAndSpringsBeyondTheMatrixAreRefusedBeforeAnyFileIsWritten) {
    const fs::path d = scratch("capacite_ressorts");
    ecrire(d / "maillage.msh", maillage_de_noeuds(NBRNDS, 1));
    ecrire(d / "maillage.vorn", ancien);
    ecrire(d / "kg.vorn", ancien);
    const Resultat r = lancer(d);
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(r.console, "\nnombre de nds est                                           " +
                             std::to_string(NBRNDS) + "\n");
    EXPECT_EQ(r.erreur, "Erreur dans maillage.msh : " + std::to_string(NBRNDS) +
                            " noeuds dont 1 sur y = 0 demandent une matrice d'ordre " +
                            std::to_string(2 * NBRNDS + 2) +
                            " (2 x (noeuds + ressorts)), la table en contient au plus " +
                            std::to_string(2 * NBRNDS) + " (2 x nbrnds)\n" +
                            reconstruire(NBRNDS, 1, NBRNDS / 2, "NBRNDS", NBRNDS + 1, NBRELTS));
    EXPECT_EQ(lire(d / "maillage.vorn"), ancien);
    EXPECT_EQ(lire(d / "kg.vorn"), ancien);
}

TEST(Capacite, MoreTrianglesThanTheTableHoldsAreRefusedBeforeAnyFileIsWritten) {
    const fs::path d = scratch("capacite_triangles");
    std::string t = "$NOD\n3\n1 0 0 0\n2 1 0 0\n3 0 1 0\n$ENDNOD\n$ELM\n" +
                    std::to_string(NBRELTS + 1) + "\n";
    for (int i = 1; i <= NBRELTS + 1; ++i) t += std::to_string(i) + " 2 1 1 3 1 2 3\n";
    ecrire(d / "maillage.msh", t + "$ENDELM\n");
    ecrire(d / "maillage.vorn", ancien);
    ecrire(d / "kg.vorn", ancien);
    const Resultat r = lancer(d);
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(r.console, "\nnombre de nds est                                           3\n");
    const std::string n = std::to_string(NBRELTS);
    EXPECT_EQ(r.erreur, "Erreur dans maillage.msh, ligne " + std::to_string(NBRELTS + 9) +
                            " : plus de " + n + " triangles, la table en contient au plus " + n +
                            " (nbrelts)\n" +
                            reconstruire(3, 2, NBRELTS + 1, "NBRELTS", NBRNDS, NBRELTS + 1));
    EXPECT_EQ(lire(d / "maillage.vorn"), ancien);
    EXPECT_EQ(lire(d / "kg.vorn"), ancien);
}

// The program against the plain one, which builds a dense table of its own and writes it
// with a stream insertion per piece: a generated plate whose nonzero entries cross many
// buffer flushes, and meshes numbered as Gmsh numbers them (the boundary first, so that
// triangles join nodes far apart), one of them with a triangle that names a node twice
// and one of zero area.
struct Pareil {
    const char* nom;
    std::string maillage;  // the text of maillage.msh
    std::size_t octets;    // the size of kg.vorn
};

void PrintTo(const Pareil& p, std::ostream* o) { *o << p.nom; }

class Ecriture : public testing::TestWithParam<Pareil> {};

TEST_P(Ecriture, ProgramWritesTheBytesOfThePlainDenseWriter) {
    const Pareil& p = GetParam();
    const fs::path rapide = scratch(std::string(p.nom) + "_rapide");
    const fs::path simple = scratch(std::string(p.nom) + "_simple");
    ecrire(rapide / "maillage.msh", p.maillage);
    ecrire(simple / "maillage.msh", p.maillage);
    const Resultat r = lancer(rapide), s = lancer(simple, "", KGVORN_SIMPLE);
    ASSERT_EQ(r.statut, 0);
    ASSERT_EQ(s.statut, 0);
    EXPECT_EQ(r.console, s.console);
    const std::string a = lire(rapide / "kg.vorn"), b = lire(simple / "kg.vorn");
    EXPECT_EQ(a.size(), p.octets);
    EXPECT_TRUE(a == b) << "kg.vorn differs from the plain writer's";
}

INSTANTIATE_TEST_SUITE_P(
    , Ecriture,
    testing::Values(Pareil{"plaque", maillage_plaque(), 53991082u},
                    Pareil{"gmsh_loin", lire(fs::path(KGVORN_CAS) / "gmsh_loin" / "maillage.msh"),
                           124632u},
                    Pareil{"trou", lire(fs::path(KGVORN_GMSH_DIR) / "trou_tout.msh"), 2282295u},
                    Pareil{"equerre", lire(fs::path(KGVORN_GMSH_DIR) / "equerre_surface.msh"), 434616u}),
    [](const testing::TestParamInfo<Pareil>& i) { return std::string(i.param.nom); });

}  // namespace
