// The mesh reader driven from a text, for what a whole run shows poorly: where each
// value lands in the tables, and which line an error names.
#include <gtest/gtest.h>

#include <string>

#include "mesh.h"
#include "model.h"

namespace {

TEST(Lecture, NodeIsStoredUnderTheNumberOfItsRecord) {
    const Lecture l = lire_msh("$NOD\n2\n7 2.5 0 0\n1 -1 3e2 9\n$ENDNOD\n$ELM\n0\n$ENDELM\n");
    ASSERT_EQ(l.erreur, "");
    EXPECT_EQ(nbnds, 2);
    EXPECT_EQ(x[7], 2.5L);
    EXPECT_EQ(y[7], 0.0L);
    EXPECT_EQ(x[1], -1.0L);
    EXPECT_EQ(y[1], 300.0L);
    EXPECT_EQ(x[2], 0.0L);  // no record: the origin
    EXPECT_EQ(nbelts, 0);
}

TEST(Lecture, CoordinatesKeepExtendedPrecision) {
    const Lecture l = lire_msh("$NOD\n1\n1 0.1 1e-4940 0\n$ENDNOD\n$ELM\n0\n$ENDELM\n");
    ASSERT_EQ(l.erreur, "");
    EXPECT_EQ(x[1], 0.1L);
    EXPECT_NE(x[1], static_cast<long double>(0.1));
    EXPECT_EQ(y[1], 1e-4940L);  // below the double range, within the extended one
}

struct Section {
    const char* nom;
    const char* elements;         // what follows "$ELM"
    int64_t nbelts;
    uint64_t premier[4];          // elt[1] when nbelts > 0
};

void PrintTo(const Section& s, std::ostream* os) { *os << s.nom; }

class Elements : public testing::TestWithParam<Section> {};

TEST_P(Elements, OnlyTrianglesAreKeptInFileOrder) {
    const Section& s = GetParam();
    const Lecture l = lire_msh(std::string("$NOD\n3\n1 0 0 0\n2 1 0 0\n3 0 1 0\n$ENDNOD\n$ELM\n") +
                               s.elements);
    ASSERT_EQ(l.erreur, "");
    ASSERT_EQ(nbelts, s.nbelts);
    if (nbelts > 0) {
        for (int c = 0; c < 4; ++c) EXPECT_EQ(elt[1][c], s.premier[c]) << "column " << c;
    }
    for (int64_t i = 1; i <= nbelts; ++i) EXPECT_EQ(elt[i][0], static_cast<uint64_t>(i));
}

INSTANTIATE_TEST_SUITE_P(
    , Elements,
    testing::Values(
        Section{"PointLineTriangle", "3\n1 15 1 1 1 1\n2 1 1 1 2 1 2\n3 2 1 1 3 1 2 3\n$ENDELM\n", 1,
                {1, 1, 2, 3}},
        Section{"FirstRecordIsATriangle", "2\n1 2 1 1 3 3 2 1\n2 2 1 1 3 1 2 3\n$ENDELM\n", 2,
                {1, 3, 2, 1}},
        Section{"EmptySection", "0\n$ENDELM\n", 0, {}},
        Section{"NodeCountFieldIsNotChecked", "1\n1 2 1 1 4 2 3 1\n$ENDELM\n", 1, {1, 2, 3, 1}},
        Section{"OnlyTheExactKeywordCloses",
                "2\n$ENDELMx 15 1 1 1 1\nx$ENDELM 2 1 1 3 1 2 3\n$ENDELM\n", 1, {1, 1, 2, 3}},
        Section{"WhatFollowsTheKeywordIsIgnored", "1\n1 2 1 1 3 1 2 3\n$ENDELM\n2 2 1 1 3 x y z\n",
                1, {1, 1, 2, 3}},
        Section{"QuadranglesAreSkipped", "2\n1 3 1 1 4 1 2 3 1\n2 2 1 1 3 2 3 1\n$ENDELM\n", 1,
                {1, 2, 3, 1}}),
    [](const testing::TestParamInfo<Section>& i) { return std::string(i.param.nom); });

TEST(Lecture, ErrorNamesTheLineOfTheOffendingToken) {
    const Lecture l = lire_msh("$NOD\n3\n1 0 0 0\n\n\n2 1 0 0\n3 0 1 0\n$ENDNOD\n$ELM\n1\n"
                               "1 2 1 1 3 1 2\n\n$ENDELM\n");
    EXPECT_EQ(l.erreur,
              "Erreur dans maillage.msh, ligne 13 : num\xE9ro de noeud (noeud 3 du triangle 1) "
              "attendu, trouv\xE9 \xAB $ENDELM \xBB");
    EXPECT_TRUE(l.nbnds_lu);
    EXPECT_FALSE(l.trop_de_nds);
}

TEST(Lecture, TooManyNodesIsTheConsoleRefusal) {
    const Lecture l = lire_msh("$NOD\n" + std::to_string(nbrnds + 1) + "\n");
    EXPECT_TRUE(l.nbnds_lu);
    EXPECT_TRUE(l.trop_de_nds);
    EXPECT_EQ(nbnds, nbrnds + 1);
}

TEST(Lecture, MoreTrianglesThanTheTableHoldsAreRefused) {
    std::string t = "$NOD\n3\n1 0 0 0\n2 1 0 0\n3 0 1 0\n$ENDNOD\n$ELM\n" +
                    std::to_string(nbrelts + 1) + "\n";
    for (int64_t i = 1; i <= nbrelts + 1; ++i) t += std::to_string(i) + " 2 1 1 3 1 2 3\n";
    const Lecture full = lire_msh(t + "$ENDELM\n");
    EXPECT_EQ(full.erreur, "Erreur dans maillage.msh, ligne " + std::to_string(nbrelts + 9) +
                               " : plus de " + std::to_string(nbrelts) +
                               " triangles, la table en contient au plus " +
                               std::to_string(nbrelts) + " (nbrelts)");
    // One fewer fits exactly.
    const std::size_t dernier = t.rfind(std::to_string(nbrelts + 1) + " 2 ");
    const Lecture juste = lire_msh(t.substr(0, dernier) + "$ENDELM\n");
    EXPECT_EQ(juste.erreur, "");
    EXPECT_EQ(nbelts, nbrelts);
}

}  // namespace
