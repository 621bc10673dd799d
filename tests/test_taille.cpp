// What kg.vorn would take, known before it is written: never less than the file if every
// value were "0", never more than the bound the free space is checked against, on every
// run case that writes kg.vorn and on the 900-node plate.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "maillages.h"
#include "mesh.h"
#include "stiffness.h"

namespace {

namespace fs = std::filesystem;

std::string lire(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(TailleKg, BoundsTheSizeOfEveryKgVornWritten) {
    int vus = 0;
    for (const auto& e : fs::directory_iterator(KGVORN_CAS)) {
        const fs::path c = e.path();
        if (!fs::exists(c / "kg.vorn")) continue;
        ASSERT_TRUE(lire_msh(lire(c / "maillage.msh")).erreur.empty()) << c;
        const TailleKg t = taille_kg();
        const uint64_t taille = fs::file_size(c / "kg.vorn");
        EXPECT_LE(t.zeros, taille) << c;
        EXPECT_GE(t.max, taille) << c;
        ++vus;
    }
    EXPECT_GE(vus, 15);
    ASSERT_TRUE(lire_msh(maillage_plaque()).erreur.empty());
    const TailleKg t = taille_kg();
    EXPECT_LE(t.zeros, 53991082u);  // the plate's kg.vorn, as the run tests find it
    EXPECT_GE(t.max, 53991082u);
    EXPECT_LT(t.max - t.zeros, 53991082u / 50) << "a bound too loose to be of use";
}

}  // namespace
