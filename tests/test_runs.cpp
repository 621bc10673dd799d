// Whole runs of the program, each in a scratch folder of its own.
//
// Every folder under tests/cas is one case. It holds the "maillage.msh" to run on (or none)
// and what the run must leave: "console" (standard output), "erreur" (standard error),
// "statut" (the exit status, -N for a death by signal N), "maillage.vorn", "kg.vorn",
// "kg.mtx" and "kg.petsc". A missing "console" or "erreur" means empty, a missing "statut"
// means 0, and an output file with no expected copy must be left exactly as an earlier run
// or the set-up below left it (through its links). No
// temporary file may be left, and an output that is a symbolic link must stay one. An
// optional "preparer" lists, one a line, what to set up first:
//     dossier NAME          NAME is a directory
//     lien NAME TARGET      NAME is a symbolic link to TARGET
//     dur NAME TARGET       NAME is a second (hard) link to the case's file TARGET
//     fichier NAME          NAME is a file holding what an earlier run left ("ancien")
//     fifo NAME             NAME is a named pipe
//     creux NAME SIZE       NAME is a file of SIZE zero bytes (sparse: nothing is written)
//     absent NAME           NAME is not there, and an output of that name with no expected
//                           copy must not be there after the run either
//     deplacer NAME NEW     NAME (the case's maillage.msh, say) is renamed NEW
//     droits NAME MODE      NAME ("." the folder itself) has the permissions MODE (octal)
//     etranger              the run is made as user 65534, who owns the folder and what it
//                           holds at that line (needs root: the case is skipped otherwise)
//     arguments A B ...     command-line arguments
//     panne RULES           the run fails the calls that RULES name (tests/panne.c): the
//                           n-th write, close, rename, link, flock... with an errno or a
//                           signal, or statvfs finding less free space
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
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "commun.h"
#include "maillages.h"

namespace fs = std::filesystem;

namespace {

const std::string ancien = "ancien\n";  // what an earlier run left in each output file
const char* const sorties[] = {"maillage.vorn", "kg.vorn", "kg.mtx", "kg.petsc"};  // those files

using commun::ecrire;
using commun::lancer;
using commun::lancer_nu;
using commun::lire;
using commun::Resultat;
using commun::scratch;

// The folder of the cases: tests/cas, or KGVORN_CAS_DOSSIER (a copy, say, that tests/cas/
// refaire.sh writes again).
fs::path dossier_cas() {
    const char* d = std::getenv("KGVORN_CAS_DOSSIER");
    return d != nullptr && *d != '\0' ? fs::path(d) : fs::path(KGVORN_CAS);
}

std::vector<std::string> cas() {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dossier_cas()))
        if (e.is_directory()) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

class Cas : public testing::TestWithParam<std::string> {};

// With KGVORN_REFAIRE set, the case's expected files are written from the run instead
// (tests/cas/refaire.sh): those it has, and, with KGVORN_REFAIRE=nouveau, those the run calls
// for that it has not; an expected output the run leaves alone is removed. `avant`: what
// the outputs set up as files of their own held.
void refaire(const fs::path& src, const fs::path& d, const commun::Preparation& p,
             std::map<std::string, std::string>& avant, const Resultat& r) {
    const bool nouveau = std::string(std::getenv("KGVORN_REFAIRE")) == "nouveau";
    const auto mettre = [&](const char* nom, const std::string& texte, bool demande) {
        if (fs::exists(src / nom) || (demande && nouveau))
            ecrire(src / nom, texte);
        else if (demande)
            ADD_FAILURE() << "the run calls for " << nom << ", which the case has not "
                          << "(KGVORN_REFAIRE=nouveau writes it)";
    };
    mettre("console", r.console, !r.console.empty());
    mettre("erreur", commun::dossiers(r.erreur, false), !r.erreur.empty());
    mettre("statut", std::to_string(r.statut) + "\n", r.statut != 0);
    for (const char* f : sorties) {
        if (p.absents.count(f) != 0 && !fs::exists(src / f)) continue;
        if (p.faits.count(f) != 0) {  // made by the set-up: written where the run changed it
            const bool change = fs::is_regular_file(d / f) && (avant.count(f) == 0 || lire(d / f) != avant[f]);
            if (fs::exists(src / f) || (change && nouveau)) ecrire(src / f, lire(d / f));
        } else if (lire(d / f) == ancien) {
            fs::remove(src / f);  // the case then checks that the run leaves it alone
        } else {
            mettre(f, lire(d / f), true);
        }
    }
}

TEST_P(Cas, RunLeavesExactlyTheExpectedBytes) {
    const fs::path src = dossier_cas() / GetParam();
    const fs::path d = scratch(GetParam());
    if (fs::exists(src / "maillage.msh")) fs::copy_file(src / "maillage.msh", d / "maillage.msh");
    for (const char* f : sorties) ecrire(d / f, ancien);

    const commun::Preparation p = commun::preparer(src, d);
    ASSERT_EQ(p.faute, "") << "set-up line not carried out";
    if (!p.saut.empty()) GTEST_SKIP() << p.saut;

    std::set<std::string> liens;
    for (const char* f : {"maillage.vorn", "kg.vorn"})
        if (fs::is_symlink(d / f)) liens.insert(f);
    // What the outputs set up as files of their own hold (through their links), to be left
    // as it is unless the case holds an expected copy.
    std::map<std::string, std::string> avant;
    for (const char* f : sorties)
        if (p.faits.count(f) != 0 && fs::is_regular_file(d / f)) avant[f] = lire(d / f);

    const Resultat r = lancer(d, p.arguments, KGVORN_PROG, p.environnement);
    if (std::getenv("KGVORN_REFAIRE") != nullptr) {
        refaire(src, d, p, avant, r);
        return;
    }

    const std::string statut = fs::exists(src / "statut") ? lire(src / "statut") : "0\n";
    EXPECT_EQ(std::to_string(r.statut) + "\n", statut);
    EXPECT_EQ(r.console, fs::exists(src / "console") ? lire(src / "console") : "");
    EXPECT_EQ(r.erreur, fs::exists(src / "erreur") ? commun::attendu(src / "erreur") : "");
    for (const char* f : sorties) {
        // A link stays a link, and is written where it points.
        if (liens.count(f) != 0) {
            EXPECT_TRUE(fs::is_symlink(d / f)) << f << " is no longer a link";
        }
        if (p.absents.count(f) != 0 && !fs::exists(src / f)) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(d / f))) << f << " is made";
            continue;
        }
        if (p.faits.count(f) != 0 && !fs::exists(src / f) && avant.count(f) == 0) continue;
        const std::string attendu = fs::exists(src / f) ? lire(src / f)
                                    : avant.count(f) != 0 ? avant[f] : ancien;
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
                            "LD_PRELOAD='" KGVORN_PANNE "' PANNE='write 2 SIGHUP' '" KGVORN_PROG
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

// A kg.vorn that the user may not write is refused before maillage.vorn is touched. Root
// may write any file: as root, the run is made as another user (setpriv).
TEST(Dossier, ReadOnlyMatrixIsRefusedBeforeTheTriangleListIsReplaced) {
    const fs::path d = scratch("lecture_seule");
    fs::copy_file(fs::path(KGVORN_CAS) / "carre" / "maillage.msh", d / "maillage.msh");
    ecrire(d / "maillage.vorn", ancien);
    ecrire(d / "kg.vorn", ancien);
    std::string saut;
    const std::string utilisateur = commun::etranger(d, saut);
    if (!saut.empty()) GTEST_SKIP() << saut;
    fs::permissions(d / "kg.vorn", fs::perms::owner_read);
    const Resultat r = lancer(d, "", KGVORN_PROG, utilisateur);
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

TEST(Signaux, RefusalReachesStandardErrorWhenStandardOutputHasNoReader) {
    const fs::path d = scratch("tube_refus");
    const fs::path src = fs::path(KGVORN_CAS) / "noeud_hors_compte";
    fs::copy_file(src / "maillage.msh", d / "maillage.msh");
    ecrire(d / "maillage.vorn", ancien);
    ecrire(d / "kg.vorn", ancien);
    const Resultat r = lancer_nu(d, true);
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(r.erreur, commun::attendu(src / "erreur"));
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

// The second line of a refusal for kg.vorn: kg.mtx holds the mesh as it is; or the setting
// that would hold it, with the command that builds that program from any folder.
std::string reconstruire(int64_t noeuds, int64_t bords) {
    const std::string nds = std::to_string(noeuds + bords);
    return "  kgvorn --mtx \xE9" "crit la matrice de ce maillage dans kg.mtx telle quelle, sans "
           "reconstruire le programme ; pour kg.vorn, dense, ce maillage (" +
           std::to_string(noeuds) + " noeuds dont " + std::to_string(bords) +
           " sur y = 0) demande NBRNDS = " + nds + " : cmake -S " KGVORN_SOURCE_TESTE
           " -B " KGVORN_BINAIRE_TESTE " -DNBRNDS=" + nds + " && cmake --build " KGVORN_BINAIRE_TESTE "\n";
}

// The tables are sized from the mesh: a mesh file of any size the memory holds is read, here
// the unit square followed by zero bytes up to 65 MiB (a sparse file: nothing is written),
// past what the tables of earlier builds allowed.
TEST(Capacite, AMeshFileOfTensOfMegabytesIsRead) {
    const fs::path d = scratch("capacite_65_mio");
    const fs::path carre = fs::path(KGVORN_CAS) / "carre";
    fs::copy_file(carre / "maillage.msh", d / "maillage.msh");
    fs::resize_file(d / "maillage.msh", std::uintmax_t{65} << 20);
    const Resultat r = lancer(d);
    EXPECT_EQ(r.statut, 0) << r.erreur;
    EXPECT_EQ(r.console, lire(carre / "console"));
    EXPECT_TRUE(lire(d / "kg.vorn") == lire(carre / "kg.vorn"));
}

// KGVORN_THREADS=1: the run starts no thread (one that did would end by SIGABRT, the shim
// standing in for pthread_create), and writes the bytes of a run on the threads.
TEST(Fils, OneThreadAskedStartsNone) {
    const fs::path d = scratch("un_fil");
    ecrire(d / "maillage.msh", maillage_de_noeuds(NBRNDS, 40));
    const std::string shim = "env ASAN_OPTIONS=\"verify_asan_link_order=0:$ASAN_OPTIONS\" "
                             "LD_PRELOAD='" KGVORN_SANS_FIL "'";
    const Resultat avec = lancer(d, "--mtx");
    ASSERT_EQ(avec.statut, 0) << avec.erreur;
    const std::string mtx = lire(d / "kg.mtx");
    const Resultat un = lancer(d, "--mtx", KGVORN_PROG, shim + " KGVORN_THREADS=1");
    EXPECT_EQ(un.statut, 0) << un.erreur;
    EXPECT_EQ(un.console, avec.console);
    EXPECT_TRUE(lire(d / "kg.mtx") == mtx);
    // The shim bites: the same run on the threads is stopped.
    if (std::thread::hardware_concurrency() > 1) {
        EXPECT_EQ(lancer(d, "--mtx", KGVORN_PROG, shim + " KGVORN_THREADS=4").statut, -SIGABRT);
    }
}

TEST(Capacite, MeshOfExactlyNbrndsNodesIsReadAndItsWholeMatrixWritten) {
    static_assert(NBRNDS % 2 == 0, "the zigzag mesh fits the tables");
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

// Past the limit of kg.vorn, by its nodes and springs or by its nodes alone, a mesh is
// refused before any file is written, with the way out: kgvorn --mtx writes it as it is.
TEST(Capacite, PastTheLimitOfKgVornTheMeshIsRefusedAndKgMtxWritesIt) {
    const struct {
        int noeuds, bords;
        bool trop;  // more nodes than kg.vorn's limit: the console's own refusal
        std::string premiere;
    } cas[] = {
        {NBRNDS, 1, false,
         "Erreur dans maillage.msh : " + std::to_string(NBRNDS) +
             " noeuds dont 1 sur y = 0 demandent une matrice d'ordre " +
             std::to_string(2 * NBRNDS + 2) + " (2 x (noeuds + ressorts)), kg.vorn en contient "
             "au plus " + std::to_string(2 * NBRNDS) + " (2 x nbrnds)\n"},
        {NBRNDS + 3, 2, true,
         "Erreur dans maillage.msh, ligne 2 : " + std::to_string(NBRNDS + 3) +
             " noeuds annonc\xE9s, kg.vorn en contient au plus " + std::to_string(NBRNDS) +
             " (nbrnds)\n"},
    };
    for (const auto& c : cas) {
        SCOPED_TRACE(c.noeuds);
        const fs::path d = scratch("capacite_" + std::to_string(c.noeuds));
        ecrire(d / "maillage.msh", maillage_de_noeuds(c.noeuds, c.bords));
        for (const char* f : {"maillage.vorn", "kg.vorn", "kg.mtx"}) ecrire(d / f, ancien);
        const Resultat r = lancer(d);
        EXPECT_EQ(r.statut, 1);
        const std::string n = std::to_string(c.noeuds);
        EXPECT_EQ(r.console, "\nnombre de nds est                                           " + n + "\n" +
                                 (c.trop ? "\n       ### Erreur, nombre de noeuds " + n +
                                               " d\xE9passe  1700 ###\n       ### Augmentez nbrnds "
                                               "ou r\xE9" "duisez le nbre de nds ###\n\n"
                                         : ""));
        EXPECT_EQ(r.erreur, c.premiere + reconstruire(c.noeuds, c.bords));
        for (const char* f : {"maillage.vorn", "kg.vorn", "kg.mtx"}) EXPECT_EQ(lire(d / f), ancien) << f;
        // The same mesh with --mtx, as the refusal says.
        const Resultat m = lancer(d, "--mtx");
        EXPECT_EQ(m.statut, 0) << m.erreur;
        EXPECT_EQ(lire(d / "kg.vorn"), ancien);
        EXPECT_EQ(lire(d / "kg.mtx").rfind("%%MatrixMarket matrix coordinate real symmetric\n", 0), 0u);
    }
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
