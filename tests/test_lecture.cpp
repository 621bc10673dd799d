// The mesh reader driven from a text, for what a whole run shows poorly: where each
// value lands in the tables, and which line an error names.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "mesh.h"
#include "model.h"

namespace {

TEST(Lecture, NodeIsStoredUnderTheNumberOfItsRecord) {
    const Lecture l = lire_msh("$NOD\n7\n7 2.5 0 0\n1 -1 3e2 9\n6 0 6 0\n2 4 -5 0\n5 0 5 0\n"
                               "3 0 3 0\n4 0 4 0\n$ENDNOD\n$ELM\n1\n1 2 1 1 3 1 2 7\n$ENDELM\n");
    ASSERT_EQ(l.erreur, "");
    EXPECT_EQ(nbnds, 7);
    EXPECT_EQ(x[7], 2.5L);  // the first record
    EXPECT_EQ(y[7], 0.0L);
    EXPECT_EQ(x[1], -1.0L);
    EXPECT_EQ(y[1], 300.0L);
    EXPECT_EQ(x[2], 4.0L);
    EXPECT_EQ(y[2], -5.0L);
    for (int i = 3; i <= 6; ++i) EXPECT_EQ(y[i], static_cast<long double>(i));
    EXPECT_EQ(nbelts, 1);
    EXPECT_EQ(elt[1][3], 7u);
}

// What a real reads to: extended precision, values below the double range; digits that
// are all zero give zero whatever the exponent, others that would give zero are refused.
TEST(Lecture, CoordinatesKeepExtendedPrecision) {
    const Lecture l = lire_msh("$NOD\n3\n1 0.1 1e-4940 0\n2 0.000e-99999 1 0\n3 0 -0e+99999 0\n"
                               "$ENDNOD\n$ELM\n1\n1 2 1 1 3 1 2 3\n$ENDELM\n");
    ASSERT_EQ(l.erreur, "");
    EXPECT_EQ(x[1], 0.1L);
    EXPECT_NE(x[1], static_cast<long double>(0.1));
    EXPECT_EQ(y[1], 1e-4940L);  // below the double range, within the extended one
    EXPECT_EQ(x[2], 0.0L);
    EXPECT_TRUE(y[3] == 0 && std::signbit(y[3]));
    for (const char* r : {"1e-5000", "0.0001e-4947", "-1e-4960"}) {
        const Lecture m = lire_msh(std::string("$NOD\n1\n1 ") + r + " 0 0\n");
        EXPECT_EQ(m.erreur, std::string("Erreur dans maillage.msh, ligne 3 : x du noeud 1 hors de "
                                        "port\xE9" "e d'un long double : \xAB ") + r + " \xBB");
    }
}

struct Section {
    const char* nom;
    const char* elements;         // what follows "$ELM"
    int64_t nbelts;
    uint64_t premier[4];          // elt[1]
};

void PrintTo(const Section& s, std::ostream* os) { *os << s.nom; }

class Elements : public testing::TestWithParam<Section> {};

TEST_P(Elements, OnlyTrianglesAreKeptInFileOrder) {
    const Section& s = GetParam();
    const Lecture l = lire_msh(std::string("$NOD\n3\n1 0 0 0\n2 1 0 0\n3 0 1 0\n$ENDNOD\n$ELM\n") +
                               s.elements);
    ASSERT_EQ(l.erreur, "");
    ASSERT_EQ(nbelts, s.nbelts);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(elt[1][c], s.premier[c]) << "column " << c;
    for (int64_t i = 1; i <= nbelts; ++i) EXPECT_EQ(elt[i][0], static_cast<uint64_t>(i));
}

INSTANTIATE_TEST_SUITE_P(
    , Elements,
    testing::Values(
        Section{"PointLineTriangle", "3\n1 15 1 1 1 1\n2 1 1 1 2 1 2\n3 2 1 1 3 1 2 3\n$ENDELM\n", 1,
                {1, 1, 2, 3}},
        Section{"FirstRecordIsATriangle", "2\n1 2 1 1 3 3 2 1\n2 2 1 1 3 1 2 3\n$ENDELM\n", 2,
                {1, 3, 2, 1}},
        Section{"NodeCountFieldIsNotChecked", "1\n1 2 1 1 4 2 3 1\n$ENDELM\n", 1, {1, 2, 3, 1}},
        Section{"OnlyTheExactKeywordCloses",
                "2\n$ENDELMx 15 1 1 1 1\nx$ENDELM 2 1 1 3 1 2 3\n$ENDELM\n", 1, {1, 1, 2, 3}},
        Section{"WhatFollowsTheKeywordIsIgnored", "1\n1 2 1 1 3 1 2 3\n$ENDELM\n2 2 1 1 3 x y z\n",
                1, {1, 1, 2, 3}},
        Section{"DroppedFieldsMaySayAnything", "1\n1 2 -1 +1 -18446744073709551615 3 2 1\n$ENDELM\n",
                1, {1, 3, 2, 1}},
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

TEST(Lecture, ByteOrderMarkIsSkippedAtTheStartOnly) {
    const std::string bom = "\xEF\xBB\xBF";
    const Lecture l = lire_msh(bom + "$NOD\n3\n1 0 0 0\n2 1 0 0\n3 0 1 0\n$ENDNOD\n$ELM\n1\n"
                               "1 2 1 1 3 1 2 3\n$ENDELM\n");
    EXPECT_EQ(l.erreur, "");
    EXPECT_EQ(nbelts, 1);
    const Lecture m = lire_msh("$NOD\n1\n" + bom + "1 0 0 0\n");
    EXPECT_EQ(m.erreur, "Erreur dans maillage.msh, ligne 3 : enregistrement de noeud (1 sur 1) "
                        "attendu, trouv\xE9 \xAB \xEF\xBB\xBF" "1 \xBB");
}

TEST(Lecture, LaterFormatIsNamedAtTheLineOfItsKeyword) {
    const Lecture l = lire_msh("\xEF\xBB\xBF\r\n\n$MeshFormat\n\n4.1 1 8\n");
    EXPECT_EQ(l.erreur,
              "Erreur dans maillage.msh, ligne 3 : ce fichier est au format Gmsh 4.1 binaire (il "
              "commence par $MeshFormat) ; ce programme lit le format 1.0 : enregistrez-le en "
              "ASCII avec \xAB gmsh -2 -format msh1 \xBB, sans l'option -bin");
    EXPECT_FALSE(l.nbnds_lu);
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
