// The steps of kgvorn run in this process, one after the other on the run cases, with the
// report and the warnings written into strings: they must hold exactly what the program
// prints on its standard output and error, so nothing of a run reaches the console but
// through the streams it is given, and one process runs case after case alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "commun.h"
#include "mesh.h"
#include "model.h"
#include "plumbing.h"
#include "stiffness.h"

namespace {

namespace fs = std::filesystem;
using commun::lire;

// The cases that run to the end (status 0) without a setting up of their own.
bool entier_sans_preparer(const fs::path& cas) {
    const fs::path statut = cas / "statut";
    return fs::exists(cas / "maillage.msh") && !fs::exists(cas / "preparer") &&
           (!fs::exists(statut) || lire(statut) == "0\n");
}

TEST(Calcul, StepsWriteTheReportAndTheWarningsIntoTheStreamsTheyAreGiven) {
    const fs::path ici = fs::current_path();
    int cas_lus = 0;
    for (const auto& entree : fs::directory_iterator(KGVORN_CAS)) {
        const fs::path cas = entree.path();
        if (!entier_sans_preparer(cas)) continue;
        SCOPED_TRACE(cas.filename().string());
        const fs::path d = commun::scratch("calcul_" + cas.filename().string());
        fs::copy_file(cas / "maillage.msh", d / "maillage.msh");
        fs::current_path(d);
        std::ostringstream rapport, avis;
        Calcul c{rapport, avis};
        commencer({"maillage.vorn", "kg.vorn"}, c.maillage);
        lire_maillage(c, verifier_place_matrice);
        avertir(c);
        calc_kg(c);
        publier();
        fs::current_path(ici);
        const auto attendu = [&](const char* nom) {
            return fs::exists(cas / nom) ? lire(cas / nom) : std::string();
        };
        EXPECT_EQ(rapport.str(), attendu("console"));
        EXPECT_EQ(avis.str(), attendu("erreur"));
        EXPECT_EQ(lire(d / "maillage.vorn"), attendu("maillage.vorn"));
        EXPECT_EQ(lire(d / "kg.vorn"), attendu("kg.vorn"));
        ++cas_lus;
    }
    EXPECT_GE(cas_lus, 10);
}

}  // namespace
