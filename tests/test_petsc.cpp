// kg.petsc read back by a reader of its own and held against kg.mtx of the same matrix: every
// entry of kg.mtx, rounded to double, and +0 for every other entry written; its size known
// before it is written; the same bytes however it is cut and shared between threads; a mesh
// whose entries the 32-bit integers cannot count refused; a write that fails leaves the
// previous file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "commun.h"
#include "maillages.h"
#include "mesh.h"
#include "model.h"
#include "stiffness.h"

// The faults on demand of tests/panne.c, linked in.
extern "C" void panne_regler(const char* regles);

namespace {

namespace fs = std::filesystem;
using commun::lire;

std::ostream rien(nullptr);
Calcul calcul{rien, rien};

// A scratch folder that is the current one while the object lives. Not emptied first: the
// process of a death test runs the test again from its start, in the same folder.
struct Ici {
    fs::path avant, d;
    explicit Ici(const std::string& nom)
        : avant(fs::current_path()), d(fs::temp_directory_path() / ("kgvorn_" + nom)) {
        fs::create_directories(d);
        fs::current_path(d);
    }
    ~Ici() {
        fs::current_path(avant);
        fs::remove_all(d);
    }
};

// The matrix of a PETSc binary file, as MatLoad reads it: big-endian, the class id
// 1211216, rows, columns and entries as 32-bit integers, then each row's length, the
// columns, the values as doubles. `faute` says what is wrong with the file, if anything.
struct Petsc {
    int64_t lignes = 0, colonnes = 0;
    std::vector<int64_t> debut;  // row r (0-based): entries debut[r] ... debut[r + 1] - 1
    std::vector<int32_t> col;
    std::vector<uint64_t> val;   // the bits of each double
    std::string faute;
};

Petsc lire_petsc(const std::string& t) {
    Petsc m;
    std::size_t p = 0;
    const auto entier = [&]() -> int32_t {
        if (p + 4 > t.size()) return m.faute = "the file ends early", 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(t[p++]);
        return static_cast<int32_t>(v);
    };
    if (entier() != 1211216) return m.faute = "not the class id of a matrix", m;
    m.lignes = entier();
    m.colonnes = entier();
    const int64_t termes = entier();
    if (!m.faute.empty() || m.lignes < 0 || termes < 0) return m.faute = "bad header", m;
    m.debut.assign(1, 0);
    for (int64_t r = 0; r < m.lignes; ++r) m.debut.push_back(m.debut.back() + entier());
    if (m.debut.back() != termes) return m.faute = "the rows' lengths do not add up", m;
    for (int64_t e = 0; e < termes; ++e) m.col.push_back(entier());
    for (int64_t e = 0; e < termes && m.faute.empty(); ++e) {
        if (p + 8 > t.size()) return m.faute = "the file ends early", m;
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v = v << 8 | static_cast<unsigned char>(t[p++]);
        m.val.push_back(v);
    }
    if (p != t.size()) m.faute = "bytes after the values";
    for (int64_t r = 0; r < m.lignes && m.faute.empty(); ++r)
        for (int64_t e = m.debut[r]; e < m.debut[r + 1]; ++e)
            if (m.col[e] < 0 || m.col[e] >= m.colonnes || (e > m.debut[r] && m.col[e] <= m.col[e - 1]))
                m.faute = "row " + std::to_string(r) + ": columns not ascending within the matrix";
    return m;
}

uint64_t bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

// Both files of the mesh in the tables, written as a run writes them, and kg.petsc checked
// against kg.mtx: the same order, and every entry of each where the other has it.
void comparer(const std::string& nom) {
    ecrire_mtx(calcul);
    ecrire_petsc();
    publier();
    const Petsc m = lire_petsc(lire("kg.petsc"));
    ASSERT_EQ(m.faute, "") << nom;
    EXPECT_EQ(fs::file_size("kg.petsc"), taille_petsc(calcul).octets) << nom;

    std::istringstream mtx(lire("kg.mtx"));
    std::string ligne;
    std::getline(mtx, ligne);
    std::getline(mtx, ligne);
    int64_t lignes = 0, colonnes = 0, termes = 0;
    mtx >> lignes >> colonnes >> termes;
    EXPECT_EQ(m.lignes, lignes) << nom;
    EXPECT_EQ(m.colonnes, colonnes) << nom;
    // The lower triangle's entries, each in both places, rounded to double from the 80 bits
    // that its 21 digits give back.
    std::map<std::pair<int64_t, int64_t>, double> k;
    for (int64_t e = 0; e < termes; ++e) {
        int64_t i = 0, j = 0;
        std::string v;
        mtx >> i >> j >> v;
        const double d = static_cast<double>(std::strtold(v.c_str(), nullptr));
        k[{i - 1, j - 1}] = d;
        k[{j - 1, i - 1}] = d;
    }
    std::size_t trouves = 0;
    for (int64_t r = 0; r < m.lignes; ++r)
        for (int64_t e = m.debut[r]; e < m.debut[r + 1]; ++e) {
            const auto it = k.find({r, m.col[e]});
            double v;
            std::memcpy(&v, &m.val[e], 8);
            if (it == k.end()) {
                EXPECT_EQ(m.val[e], 0u) << nom << ": (" << r << ", " << m.col[e] << ") is not +0";
                continue;
            }
            ++trouves;
            // kg.mtx writes every NaN as "nan", whatever its sign.
            if (std::isnan(it->second))
                EXPECT_TRUE(std::isnan(v)) << nom << ": (" << r << ", " << m.col[e] << ")";
            else
                EXPECT_EQ(m.val[e], bits(it->second)) << nom << ": (" << r << ", " << m.col[e] << ")";
        }
    EXPECT_EQ(trouves, k.size()) << nom << ": entries of kg.mtx missing from kg.petsc";
}

TEST(LecturePetsc, EveryEntryIsThatOfKgMtxRoundedToDouble) {
    const Ici ici("lecture_petsc");
    // The unit square; a zero area (inf and nan); -0 entries; a plate turned off the axes;
    // repeated nodes; no spring; the 900-node plate; the tables at their limit, with nodes
    // in no triangle (rows whose entries are all +0).
    for (const char* c : {"carre", "surface_nulle", "moins_zero", "plaque_tournee",
                          "noeud_repete_coins", "sans_appui"}) {
        ASSERT_TRUE(charger_texte(calcul, lire(fs::path(KGVORN_CAS) / c / "maillage.msh")).erreur.empty()) << c;
        construire_k(calcul);
        comparer(c);
    }
    for (const auto& [nom, texte] : {std::pair{"plaque", maillage_plaque()}, {"pleine", maillage_pleine()}}) {
        ASSERT_TRUE(charger_texte(calcul, texte).erreur.empty()) << nom;
        construire_k(calcul);
        comparer(nom);
    }
}

// The size is known from the mesh before k is assembled, and the file is the same whether
// it is made in one piece or in pieces of a few rows, one to 16 of them a round on the
// threads, or the system takes at most 4099 bytes a write.
TEST(TaillePetsc, IsTheFileSizeAndTheBytesDependOnNoCut) {
    const Ici ici("taille_petsc");
    ASSERT_TRUE(charger_texte(calcul, maillage_plaque()).erreur.empty());
    const TaillePetsc t = taille_petsc(calcul);
    construire_k(calcul);
    ecrire_petsc(std::size_t{1} << 40, 0);
    publier();
    const std::string entier = lire("kg.petsc");
    EXPECT_EQ(entier.size(), t.octets);
    EXPECT_EQ(t.lignes, ordre_k());
    EXPECT_EQ(t.octets, 16 + 4 * t.lignes + 12 * t.termes);
    const struct {
        std::size_t par_piece;
        int fils;
        const char* panne;
    } coupes[] = {{4321, -1, nullptr}, {1000, 8, nullptr}, {100, 0, nullptr}, {100, 1, nullptr},
                  {100, 3, nullptr},   {100, 16, nullptr}, {1, 5, nullptr},   {100, 3, "write 1 court:4099"}};
    for (const auto& c : coupes) {
        panne_regler(c.panne);
        ecrire_petsc(c.par_piece, c.fils);
        panne_regler(nullptr);
        publier();
        EXPECT_TRUE(lire("kg.petsc") == entier)
            << "pieces of " << c.par_piece << " bytes, " << c.fils << " a round"
            << (c.panne ? ", short writes" : "");
    }
}

// More entries than the 32-bit integers count: refused with the count and the way out (the
// limit lowered to the unit square's 62 entries less one).
TEST(TaillePetsc, EntriesBeyondTheIntegersOfTheFileAreRefused) {
    ASSERT_TRUE(charger_texte(calcul, lire(fs::path(KGVORN_CAS) / "carre" / "maillage.msh")).erreur.empty());
    ASSERT_EQ(taille_petsc(calcul).termes, 62u);
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(verifier_place_petsc(calcul, 61), testing::ExitedWithCode(1),
                "^Erreur : k a 62 termes, plus que les 61 que comptent les entiers de 32 bits de "
                "kg.petsc ; kgvorn --mtx .crit kg.mtx, qui n'a pas cette limite\n$");
    GTEST_FLAG_SET(death_test_style, style);
    verifier_place_petsc(calcul, 62);
    verifier_place_petsc(calcul);
}

// A write of kg.petsc that fails while the threads are at work: the run ends with the file's
// name and the reason, the file keeps its previous content, and no temporary file is left.
TEST(EcriturePetsc, AWriteThatFailsWhileTheThreadsWorkLeavesThePreviousFile) {
    const Ici ici("panne_petsc");
    ASSERT_TRUE(charger_texte(calcul, maillage_plaque()).erreur.empty());
    construire_k(calcul);
    ecrire_petsc();
    publier();
    const std::string avant = lire("kg.petsc");
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            panne_regler("write 3 ENOSPC");
            ecrire_petsc(1000, 8);
        },
        testing::ExitedWithCode(1), "^Erreur : impossible d'.crire kg.petsc : No space left on device\n$");
    GTEST_FLAG_SET(death_test_style, style);
    EXPECT_TRUE(lire("kg.petsc") == avant);
    for (const auto& e : fs::directory_iterator("."))
        EXPECT_EQ(e.path().filename().string().rfind("kg.petsc.", 0), std::string::npos) << e.path();
}

}  // namespace
