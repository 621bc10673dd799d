// The mesh reader driven from a text, for what a whole run shows poorly: where each
// value lands in the tables, and which line an error names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "mesh.h"
#include "model.h"
#include "plumbing.h"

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

// Each text read as the x of a node gives the same 80 bits as strtold. The reader takes a
// short way for most numbers; this is what holds it to strtold, rounding included.
void comme_strtold(const std::vector<std::string>& textes) {
    const std::size_t lot = static_cast<std::size_t>(nbrnds);
    int fautes = 0;
    for (std::size_t d = 0; d < textes.size(); d += lot) {
        const std::size_t n = std::min(lot, textes.size() - d);
        std::string t = "$NOD\n" + std::to_string(n) + "\n";
        for (std::size_t i = 0; i < n; ++i)
            t += std::to_string(i + 1) + " " + textes[d + i] + " 1 0\n";
        const Lecture l = lire_msh(t + "$ENDNOD\n$ELM\n1\n1 2 1 1 3 1 1 1\n$ENDELM\n");
        ASSERT_EQ(l.erreur, "");
        for (std::size_t i = 0; i < n; ++i) {
            const Bits80 lu = bits80(x[i + 1]);
            const Bits80 s = bits80(std::strtold(textes[d + i].c_str(), nullptr));
            if (lu.m == s.m && lu.se == s.se) continue;
            ADD_FAILURE() << textes[d + i] << ": read " << std::hex << lu.se << ' ' << lu.m
                          << ", strtold " << s.se << ' ' << s.m;
            if (++fautes == 10) return;
        }
    }
}

// n 5^e with n odd of 65 bits lies halfway between two long doubles: written as n followed
// by e zeros, or with the point moved, it must round to the even one, as strtold does.
std::vector<std::string> a_mi_chemin() {
    std::vector<std::string> t;
    unsigned __int128 cinq = 1;
    for (int e = 1; e <= 27; ++e) {
        cinq *= 5;
        const unsigned __int128 bas = (static_cast<unsigned __int128>(1) << 64) / cinq + 1;
        for (unsigned __int128 m = bas; m < bas + 8; ++m) {
            const unsigned __int128 p = m * cinq;
            if (m >= 10000000000000000000u || (p & 1) == 0 || (p >> 65) != 0) continue;
            const std::string n = std::to_string(static_cast<uint64_t>(m));
            const std::size_t h = n.size() / 2;  // where the point goes
            for (const std::string& s :
                 {n + "e" + std::to_string(e), "+" + n + "0e" + std::to_string(e - 1),
                  n.substr(0, h) + "." + n.substr(h) + "e" + std::to_string(e + n.size() - h),
                  "-" + n + "00e" + std::to_string(e - 2), "0.00" + n + "e" +
                  std::to_string(e + n.size() + 2)})
                t.push_back(s);
        }
    }
    return t;
}

TEST(Lecture, RealsAreReadAsStrtoldReadsThem) {
    std::vector<std::string> t = {
        // zeros, signs and the forms of the grammar
        "0", "-0", "+0", "0.0e5", "-0.000e-99", "00000", "-0e+99999", "1", "-1", "+1", "1.",
        ".5", "-.5e1", "1E5", "1e+05", "1e-0", "1e0000000000000000000000005", "00001.5000",
        // 19 and 20 digits, 2^64 - 1 and 2^64, the digits around them
        "9999999999999999999", "-9999999999999999999", "10000000000000000000",
        "18446744073709551615", "18446744073709551616", "18446744073709551617",
        "1844674407370955161.5", "1844674407370955161.5e1", "9223372036854775807",
        "9223372036854775808", "9223372036854775809", "0.9999999999999999999",
        "99999999999999999999", "000000000000000000000123.456", "123.4560000000000000000000",
        // the largest exponents of ten a long double holds exactly, and one past
        "1e27", "1e28", "1e-27", "1e-28", "9999999999999999999e27", "9999999999999999999e-27",
        "9999999999999999999e28", "9999999999999999999e-28", "0.0000000000000000000000000001",
        "1234567890123456789e8", "1234567890123456789e-46", "1234567890123456789e-45",
        "3e-27", "7e27", "1e-19", "1e19", "1e20", "12345678901234567890e-10",
        // what printf's %.16g and %.17g write, Gmsh's coordinates among them
        "0.1", "0.2", "0.3", "-0.7", "200", "100", "8.695652173879086", "13.0434782608197",
        "1e-05", "2.220446049250313e-16", "3.141592653589793", "0.30000000000000004",
        "1.7976931348623157e+308", "2.2250738585072014e-308", "4.9406564584124654e-324",
        "123456789012345.6", "9007199254740993", "1.000000000000001", "99.99999999999999",
        "1e-300", "1e300", "1e-4900", "1.18973149535723176502e+4932", "3.64519953188247460253e-4951"};
    for (const std::string& s : a_mi_chemin()) t.push_back(s);
    ASSERT_GT(t.size(), 300u);
    comme_strtold(t);
    // The same at the very end of the text, where fewer bytes follow the digits.
    for (const std::string& s : t) {
        const Lecture l = lire_msh("$NOD\n1\n1 " + s);
        ASSERT_EQ(l.erreur, "Erreur dans maillage.msh, ligne 3 : nombre r\xE9" "el (y du noeud 1) "
                            "attendu, trouv\xE9 la fin du fichier") << s;
        const Bits80 lu = bits80(x[1]), r = bits80(std::strtold(s.c_str(), nullptr));
        EXPECT_TRUE(lu.m == r.m && lu.se == r.se) << s;
    }
}

// Random numbers of the shapes Gmsh and printf write, and random digit strings of 15 to 22
// digits with the point anywhere and exponents around the short way's bounds.
TEST(Lecture, RandomRealsAreReadAsStrtoldReadsThem) {
    std::mt19937_64 g(20261222);
    std::uniform_real_distribution<double> u(-30, 30);
    std::vector<std::string> t;
    char b[64];
    for (int k = 0; k < 200000; ++k) {
        const double d = std::pow(10.0, u(g)) * (g() & 1 ? -1 : 1);
        static const char* const formes[] = {"%.16g", "%.17g", "%.15g", "%.6g"};
        std::snprintf(b, sizeof b, formes[k % 4], d);
        t.push_back(b);
        const long double l = static_cast<long double>(d) * (1 + static_cast<long double>(g()) * 0x1p-80L);
        std::snprintf(b, sizeof b, k % 2 ? "%.19Lg" : "%.21Lg", l);
        t.push_back(b);
        std::string s = g() % 4 == 0 ? "-" : "";
        const int n = 15 + static_cast<int>(g() % 8), point = static_cast<int>(g() % (n + 2));
        for (int i = 0; i < n; ++i) {
            if (i == point) s += '.';
            s += static_cast<char>('0' + g() % 10);
        }
        if (g() % 3 != 0) s += "e" + std::to_string(static_cast<int>(g() % 81) - 40);
        t.push_back(s);
    }
    comme_strtold(t);
}

// Integers of every length, whatever follows them: the value a node record carries is
// the one its refusal names; a token that only begins with digits is refused whole.
TEST(Lecture, IntegersOfEveryLengthAreRead) {
    const std::string chiffres = "4567890123456789012";
    const std::string refus = "Erreur dans maillage.msh, ligne 3 : ";
    for (std::size_t n = 1; n <= chiffres.size(); ++n)
        for (const char* apres : {" 0 0 0\n", "\t0 0 0\n", "\n", ""}) {
            const std::string nd = chiffres.substr(0, n);
            const Lecture l = lire_msh("$NOD\n3\n" + nd + apres);
            EXPECT_EQ(l.erreur, refus + "num\xE9ro de noeud " + nd +
                                    " hors de 1 ... 3 (le fichier annonce 3 noeuds)")
                << nd << apres;
        }
    for (const char* nd : {"1234567x", "12x", "12:", "3/", "1234567\x01", "12\xE9",
                           "123456:", "9223372036854775808",
                           "-", "+-1", "00000000000000000000000000000001x"}) {
        const Lecture l = lire_msh(std::string("$NOD\n3\n") + nd + " 0 0 0\n");
        EXPECT_EQ(l.erreur, refus + "enregistrement de noeud (1 sur 3) attendu, trouv\xE9 " +
                                "\xAB " + propre(nd) + " \xBB");
    }
    // Leading zeros and a plus sign, in a node record and in a corner.
    const Lecture l = lire_msh("$NOD\n3\n+0000001 0 0 0\n00000002 1 0 0\n0000000000000000000003 "
                               "0 1 0\n$ENDNOD\n$ELM\n1\n1 2 1 1 3 0000003 +2 00000001\n$ENDELM");
    ASSERT_EQ(l.erreur, "");
    EXPECT_EQ(x[2], 1.0L);
    EXPECT_EQ(y[3], 1.0L);
    EXPECT_EQ(elt[1][1], 3u);
    EXPECT_EQ(elt[1][2], 2u);
    EXPECT_EQ(elt[1][3], 1u);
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

TEST(Lecture, TooManyNodesForKgVornIsTheConsoleRefusal) {
    // The node records are read on for the count of those on y = 0 that the refusal gives.
    std::string t = "$NOD\n" + std::to_string(nbrnds + 1) + "\n";
    for (int64_t i = 1; i <= nbrnds + 1; ++i) t += std::to_string(i) + " " + std::to_string(i) + (i % 3 ? " 0" : " 1") + " 0\n";
    const Lecture l = lire_msh(t, "maillage.msh", nbrnds);
    EXPECT_TRUE(l.nbnds_lu);
    EXPECT_TRUE(l.trop_de_nds);
    EXPECT_TRUE(l.capacite);
    EXPECT_EQ(nbnds, nbrnds + 1);
    EXPECT_EQ(l.bords, nbrnds + 1 - (nbrnds + 1) / 3);
    EXPECT_EQ(l.erreur, "Erreur dans maillage.msh, ligne 2 : " + std::to_string(nbrnds + 1) +
                            " noeuds annonc\xE9s, kg.vorn en contient au plus " +
                            std::to_string(nbrnds) + " (nbrnds)");
    // Without the limit of kg.vorn, the same nodes are read.
    const Lecture m = lire_msh(t + "$ENDNOD\n$ELM\n1\n1 2 1 1 3 1 2 3\n$ENDELM\n");
    EXPECT_EQ(m.erreur, "");
    EXPECT_EQ(nbnds, nbrnds + 1);
}

// A count of more than a million nodes that the rest of the file cannot hold (a node record
// takes 8 bytes at least) is refused before any table is sized from it; a smaller one is
// read until the record that is missing.
TEST(Lecture, ALargeCountTheFileCannotHoldIsRefusedAtOnce) {
    const Lecture l = lire_msh("$NOD\n1000000000000\n1 0 0 0\n2 1 0 0\n$ENDNOD\n", "plaque.msh");
    EXPECT_EQ(l.erreur, "Erreur dans plaque.msh, ligne 2 : 1000000000000 noeuds annonc\xE9s, le reste "
                        "du fichier (25 octets) en tient au plus 3");
    const Lecture m = lire_msh("$NOD\n1000\n1 0 0 0\n2 1 0 0\n$ENDNOD\n", "plaque.msh");
    EXPECT_EQ(m.erreur, "Erreur dans plaque.msh, ligne 5 : enregistrement de noeud (3 sur 1000) "
                        "attendu, trouv\xE9 \xAB $ENDNOD \xBB");
}

}  // namespace
