// What kg.vorn and kg.mtx would take, known before they are written: for kg.vorn, never
// less than the file if every value were "0", never more than the bound the free space is
// checked against; for kg.mtx, never less than the file and not much more; on every run case
// that writes either and on the 900-node plate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "commun.h"
#include "maillages.h"
#include "mesh.h"
#include "model.h"
#include "plumbing.h"
#include "stiffness.h"

// The faults on demand of tests/panne.c, linked in.
extern "C" void panne_regler(const char* regles);

namespace {

namespace fs = std::filesystem;

// The report and the warnings of the steps go nowhere.
std::ostream rien(nullptr);
Calcul calcul{rien, rien};

using commun::lire;

TEST(TailleKg, BoundsTheSizeOfEveryKgVornWritten) {
    int vus = 0;
    for (const auto& e : fs::directory_iterator(KGVORN_CAS)) {
        const fs::path c = e.path();
        // A refused run leaves the earlier kg.vorn, which its case may hold to check it.
        if (!fs::exists(c / "kg.vorn") || lire(c / "kg.vorn") == "ancien\n") continue;
        ASSERT_TRUE(charger_texte(calcul, lire(c / "maillage.msh")).erreur.empty()) << c;
        const TailleKg t = taille_kg();
        const uint64_t taille = fs::file_size(c / "kg.vorn");
        EXPECT_LE(t.zeros, taille) << c;
        EXPECT_GE(t.max, taille) << c;
        ++vus;
    }
    EXPECT_GE(vus, 15);
    ASSERT_TRUE(charger_texte(calcul, maillage_plaque()).erreur.empty());
    const TailleKg t = taille_kg();
    EXPECT_LE(t.zeros, 53991082u);  // the plate's kg.vorn, as the run tests find it
    EXPECT_GE(t.max, 53991082u);
    EXPECT_LT(t.max - t.zeros, 53991082u / 50) << "a bound too loose to be of use";
}

TEST(TailleMtx, BoundsTheSizeOfEveryKgMtxWritten) {
    int vus = 0;
    for (const auto& e : fs::directory_iterator(KGVORN_CAS)) {
        const fs::path c = e.path();
        if (!fs::exists(c / "kg.mtx")) continue;
        ASSERT_TRUE(charger_texte(calcul, lire(c / "maillage.msh")).erreur.empty()) << c;
        EXPECT_GE(taille_mtx_max(calcul), fs::file_size(c / "kg.mtx")) << c;
        ++vus;
    }
    EXPECT_GE(vus, 2);

    // The plate's kg.mtx, written in a scratch folder.
    const fs::path ici = fs::current_path(), d = commun::temporaire("kgvorn_taille_mtx");
    fs::current_path(d);
    ASSERT_TRUE(charger_texte(calcul, maillage_plaque()).erreur.empty());
    const uint64_t borne = taille_mtx_max(calcul);
    construire_k(calcul);
    ecrire_mtx(calcul);
    publier();
    const uint64_t taille = fs::file_size("kg.mtx");
    // In one piece by this thread alone, and cut into pieces of a few rows on threads
    // (a row may begin in one piece and end in the next): 6 and 25 pieces, fewer than the
    // ring holds; 244, each buffer used 7 or 8 times, by this thread alone and by 1 to 16
    // others; pieces of 7 entries, most of them beginning and ending within a row (of 13
    // entries or so); and the system taking at most 4099 bytes a write: the same bytes.
    ecrire_mtx(calcul, uint64_t{1} << 40, 0);
    publier();
    const std::string entier = lire(d / "kg.mtx");
    EXPECT_EQ(entier.size(), taille);
    const struct {
        uint64_t par_piece;
        int fils;
        const char* panne;
    } coupes[] = {{4321, -1, nullptr}, {1000, 8, nullptr}, {100, 0, nullptr}, {100, 1, nullptr},
                  {100, 3, nullptr},   {100, 16, nullptr}, {7, 5, nullptr},   {100, 3, "write 1 court:4099"}};
    for (const auto& c : coupes) {
        panne_regler(c.panne);
        ecrire_mtx(calcul, c.par_piece, c.fils);
        panne_regler(nullptr);
        publier();
        EXPECT_TRUE(lire(d / "kg.mtx") == entier)
            << "pieces of " << c.par_piece << " entries, " << c.fils << " threads"
            << (c.panne ? ", short writes" : "");
    }

    fs::current_path(ici);
    fs::remove_all(d);
    EXPECT_GE(borne, taille);
    EXPECT_LT(borne, taille + taille * 3 / 10) << "a bound too loose to be of use";
}

// A write of kg.mtx that fails while the threads are at work: the run ends with the file's
// name and the reason, the file keeps its previous content, and no temporary file is left.
// The threads the run keeps do not follow a fork: the death test runs in a process of its
// own, which runs this test again from its start, in the same folder (named in the
// environment it inherits).
TEST(EcritureMtx, AWriteThatFailsWhileTheThreadsWorkLeavesThePreviousFile) {
    const char* parent = std::getenv("KGVORN_DOSSIER_PANNE_MTX");
    const fs::path ici = fs::current_path();
    const fs::path d = parent != nullptr ? fs::path(parent) : commun::temporaire("kgvorn_panne_mtx");
    setenv("KGVORN_DOSSIER_PANNE_MTX", d.c_str(), 1);
    fs::current_path(d);
    ASSERT_TRUE(charger_texte(calcul, maillage_plaque()).erreur.empty());
    construire_k(calcul);
    ecrire_mtx(calcul);
    publier();
    const std::string avant = lire(d / "kg.mtx");
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            panne_regler("write 3 ENOSPC");
            ecrire_mtx(calcul, 100, 8);
        },
        testing::ExitedWithCode(1), "^Erreur : impossible d'.crire kg.mtx : No space left on device\n$");
    GTEST_FLAG_SET(death_test_style, style);
    EXPECT_TRUE(lire(d / "kg.mtx") == avant);
    for (const auto& e : fs::directory_iterator(d))
        EXPECT_EQ(e.path().filename().string().rfind("kg.mtx.", 0), std::string::npos) << e.path();
    unsetenv("KGVORN_DOSSIER_PANNE_MTX");
    fs::current_path(ici);
    fs::remove_all(d);
}

}  // namespace
