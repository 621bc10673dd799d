// Whole runs of the program, each in a scratch folder of its own.
//
// Every folder under tests/cas is one case. It holds the "maillage.msh" to run on (or none)
// and what the run must leave: "console" (standard output), "erreur" (standard error),
// "statut" (the exit status), "maillage.vorn" and "kg.vorn". A missing "console" or
// "erreur" means empty, a missing "statut" means 0, and an output file with no expected
// copy must be left exactly as an earlier run left it. An optional "preparer" lists, one a
// line, what to set up first:
//     dossier NAME          NAME is a directory
//     lien NAME TARGET      NAME is a symbolic link to TARGET
//     arguments A B ...     command-line arguments
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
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

    std::string arguments;
    std::set<std::string> prepares;
    std::ifstream prep(src / "preparer");
    for (std::string ligne; std::getline(prep, ligne);) {
        std::istringstream l(ligne);
        std::string quoi, nom, cible;
        l >> quoi >> nom;
        if (quoi == "arguments") {
            arguments = ligne.substr(10);
            continue;
        }
        fs::remove_all(d / nom);
        prepares.insert(nom);
        if (quoi == "dossier") {
            fs::create_directory(d / nom);
        } else if (quoi == "lien") {
            l >> cible;
            fs::create_symlink(cible, d / nom);
        } else {
            FAIL() << "unknown set-up line: " << ligne;
        }
    }

    const Resultat r = lancer(d, arguments);

    const std::string statut = fs::exists(src / "statut") ? lire(src / "statut") : "0\n";
    EXPECT_EQ(std::to_string(r.statut) + "\n", statut);
    EXPECT_EQ(r.console, fs::exists(src / "console") ? lire(src / "console") : "");
    EXPECT_EQ(r.erreur, fs::exists(src / "erreur") ? lire(src / "erreur") : "");
    for (const char* f : {"maillage.vorn", "kg.vorn"}) {
        if (prepares.count(f) != 0) continue;
        const std::string attendu = fs::exists(src / f) ? lire(src / f) : ancien;
        EXPECT_TRUE(lire(d / f) == attendu) << f << " differs from " << (src / f);
    }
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

// Meshes at the capacity are too large to keep as files: they are made here.

std::string maillage_de_noeuds(int n, int sur_bord) {
    std::string t = "$NOD\n" + std::to_string(n) + "\n";
    for (int i = 1; i <= n; ++i)
        t += std::to_string(i) + " " + std::to_string(i) + " " + (i <= sur_bord ? "0" : "1") +
             " 0\n";
    return t + "$ENDNOD\n$ELM\n0\n$ENDELM\n";
}

// The whole expected console of a mesh of n nodes on y = 1, in no triangle, x = 1 ... n.
std::string console_sans_triangle(int n) {
    std::string c = "\nnombre de nds est                                           " +
                    std::to_string(n) +
                    "\n\nLecture et ecriture des donn\xE9" "es                            TERMIN\xC9" "E\n"
                    "\nnombre de nds est             " + std::to_string(n) +
                    "\n\nnombre des \xE9l\xE9ments est                                     0\n"
                    "\nla plaque est r\xE9" "ctangulaire,     X_max = " + std::to_string(n) +
                    " et Y_max =1\n\n"
                    "G  = 7.35294e+10\nH1 = 2.29779e+11\nH2 = 8.27206e+10"
                    "\nInitialisation \xE0 0 de la matrice de rigidit\xE9 k             TERMIN\xC9" "E\n\n"
                    "Remplissage et assemblage  de la mat de rigidit\xE9 k         TERMIN\xC9" "E\n"
                    "nbre de nds du bord = 0\n\n";
    for (int i = 1; i <= 2 * n; ++i)
        c += "erreur k[" + std::to_string(i) + "][" + std::to_string(i) + "] = 0\n";
    return c;
}

TEST(Capacite, MeshOfExactlyNbrndsNodesIsReadAndItsWholeMatrixWritten) {
    const fs::path d = scratch("capacite_pleine");
    ecrire(d / "maillage.msh", maillage_de_noeuds(NBRNDS, 0));
    const Resultat r = lancer(d);
    ASSERT_EQ(r.statut, 0) << r.erreur;
    EXPECT_EQ(r.console, console_sans_triangle(NBRNDS));
    EXPECT_EQ(r.erreur, "Attention : aucun noeud sur y = 0 (y va de 1 \xE0 1) : aucun ressort, la "
                        "plaque n'est pas tenue et sa matrice est singuli\xE8re\n"
                        "Attention : " + std::to_string(NBRNDS) + " noeuds n'appartiennent \xE0 "
                        "aucun triangle : 1 2 3 4 5 6 7 8 9 10 ... (" + std::to_string(NBRNDS) +
                        " en tout)\n");
    EXPECT_EQ(lire(d / "maillage.vorn"), "");

    // 2 NBRNDS blocks of 2 NBRNDS zero lines, compared block by block.
    std::ifstream f(d / "kg.vorn", std::ios::binary);
    std::string attendu, lu;
    for (int j = 1; j <= 2 * NBRNDS; ++j) {
        attendu.clear();
        for (int i = 1; i <= 2 * NBRNDS; ++i)
            attendu += "k[" + std::to_string(i) + "][" + std::to_string(j) + "]= 0\n";
        attendu += "\n";
        lu.resize(attendu.size());
        f.read(lu.data(), static_cast<std::streamsize>(lu.size()));
        ASSERT_TRUE(f.gcount() == static_cast<std::streamsize>(lu.size()) && lu == attendu)
            << "block " << j << " differs";
    }
    EXPECT_EQ(f.get(), std::char_traits<char>::eof()) << "kg.vorn goes on after its last block";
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
                            std::to_string(2 * NBRNDS) + " (2 x nbrnds)\n");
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
                            " (nbrelts)\n");
    EXPECT_EQ(lire(d / "maillage.vorn"), ancien);
    EXPECT_EQ(lire(d / "kg.vorn"), ancien);
}

// The fast writer against the plain one (a stream insertion per piece, the matrix read
// column by column) on a plate whose nonzero entries cross many buffer flushes.
TEST(Ecriture, FastWriterWritesTheBytesOfThePlainStreamWriter) {
    const fs::path rapide = scratch("ecriture_rapide"), simple = scratch("ecriture_simple");
    ecrire(rapide / "maillage.msh", maillage_plaque());
    ecrire(simple / "maillage.msh", maillage_plaque());
    const Resultat r = lancer(rapide), s = lancer(simple, "", KGVORN_SIMPLE);
    ASSERT_EQ(r.statut, 0);
    ASSERT_EQ(s.statut, 0);
    EXPECT_EQ(r.console, s.console);
    const std::string a = lire(rapide / "kg.vorn"), b = lire(simple / "kg.vorn");
    EXPECT_EQ(a.size(), 53991082u);
    EXPECT_TRUE(a == b) << "kg.vorn differs from the plain writer's";
}

}  // namespace
