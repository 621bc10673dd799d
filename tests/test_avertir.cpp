// The examination of a mesh once read: which nodes lie on y = 0, close to it, or in no
// triangle, and the tolerance that "close" means; the warnings' texts are in tests/cas.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "mesh.h"
#include "model.h"
#include "plumbing.h"

namespace {

// The examination of the mesh in the tables, as a run makes it.
Examen examiner_ici() {
    std::ostream rien(nullptr);
    Calcul c{rien, rien};
    examiner(c);
    return c.examen;
}

// Nodes 1 ... 3 make a triangle over x = -500 ... 500 (extent 1000, tolerance 1e-6); the
// others stand alone at x = 0 with the given y.
Examen examiner_texte(const std::string& seuls) {
    std::string t = "$NOD\n" + std::to_string(3 + std::count(seuls.begin(), seuls.end(), '\n')) +
                    "\n1 -500 0 0\n2 500 0 0\n3 0 10 0\n";
    int n = 3;
    for (std::size_t p = 0; p < seuls.size();) {
        const std::size_t q = seuls.find('\n', p);
        t += std::to_string(++n) + " 0 " + seuls.substr(p, q - p) + " 0\n";
        p = q + 1;
    }
    const Lecture l = lire_msh(t + "$ENDNOD\n$ELM\n1\n1 2 1 1 3 1 2 3\n$ENDELM\n");
    EXPECT_EQ(l.erreur, "");
    return examiner_ici();
}

TEST(Examen, CloseMeansWithinOneBillionthOfTheLargerExtent) {
    const Examen e = examiner_texte("0.9e-6\n-0.9e-6\n1.1e-6\n-0\n1e-4900\n");
    EXPECT_EQ(e.bx, -500.0L);
    EXPECT_EQ(e.hx, 500.0L);
    EXPECT_EQ(e.by, -0.9e-6L);
    EXPECT_EQ(e.hy, 10.0L);
    EXPECT_EQ(e.proche, 1e-9L * 500 - 1e-9L * -500);
    EXPECT_EQ(nd_etat[1], nd_bord);
    EXPECT_EQ(nd_etat[2], nd_bord);
    EXPECT_EQ(nd_etat[3], 0);
    EXPECT_EQ(nd_etat[4], nd_seul | nd_proche);
    EXPECT_EQ(nd_etat[5], nd_seul | nd_proche);  // below y = 0 as well
    EXPECT_EQ(nd_etat[6], nd_seul);              // beyond the tolerance
    EXPECT_EQ(nd_etat[7], nd_seul | nd_bord);    // -0 is on y = 0: it gets a spring
    EXPECT_EQ(nd_etat[8], nd_seul | nd_proche);  // not zero, however small
    EXPECT_EQ(e.seuls, 5);
    EXPECT_EQ(e.proches, 3);
    EXPECT_EQ(e.bords, 3);
}

TEST(Examen, TallPlateTakesItsHeightAsTheExtent) {
    const Lecture l = lire_msh("$NOD\n3\n1 0 1e-7 0\n2 1 0 0\n3 0 1000 0\n$ENDNOD\n"
                               "$ELM\n1\n1 2 1 1 3 1 2 3\n$ENDELM\n");
    ASSERT_EQ(l.erreur, "");
    const Examen e = examiner_ici();
    EXPECT_EQ(e.proche, 1e-9L * 1000 - 1e-9L * 0);
    EXPECT_EQ(nd_etat[1], nd_proche);
    EXPECT_EQ(e.seuls, 0);
}

TEST(Examen, CoordinatesAtTheEndsOfTheRangeGiveAFiniteTolerance) {
    const Lecture l = lire_msh("$NOD\n3\n1 -1e4932 0 0\n2 1e4932 1e-4000 0\n3 0 1 0\n$ENDNOD\n"
                               "$ELM\n1\n1 2 1 1 3 1 2 3\n$ENDELM\n");
    ASSERT_EQ(l.erreur, "");
    const Examen e = examiner_ici();
    EXPECT_EQ(e.proche, 1e-9L * 1e4932L - 1e-9L * -1e4932L);
    EXPECT_LT(e.proche, 3e4923L);
    EXPECT_EQ(nd_etat[2], nd_proche);
    EXPECT_EQ(nd_etat[3], nd_proche);
}

}  // namespace
