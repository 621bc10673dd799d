// The matrix as the program builds it, its rows shared out between threads, against the
// one built the plain way, triangle after triangle: every entry to its 80 bits, on meshes
// saved by gmsh (nodes of one triangle far apart in the numbering) and on random ones full
// of repeated nodes, zero areas and products that overflow; and the same report, warnings
// and marks whatever the number of threads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "commun.h"
#include "mesh.h"
#include "model.h"
#include "plumbing.h"
#include "reference.h"
#include "stiffness.h"

namespace fs = std::filesystem;

namespace {

struct Cas {
    std::string nom;
    std::string texte;
};
void PrintTo(const Cas& c, std::ostream* os) { *os << c.nom; }

// A mesh of n nodes whose coordinates are drawn from a few texts (zero of both signs, small
// and huge values, y = 0 often) and t triangles whose corners are drawn from 1 ... n: with a
// handful of nodes most triangles repeat one, or lie on a line.
std::string aleatoire(unsigned graine, int n, int t) {
    static const char* const valeurs[] = {"0", "-0", "1", "2.5", "-3", "0.001", "7.25e2",
                                          "1e-3", "3e2500", "-4e2600", "1e-4000", "0", "10"};
    constexpr int nv = sizeof valeurs / sizeof valeurs[0];
    std::mt19937 g(graine);
    std::ostringstream s;
    s << "$NOD\n" << n << "\n";
    for (int i = 1; i <= n; ++i)
        s << i << " " << valeurs[g() % nv] << " " << (g() % 3 == 0 ? "0" : valeurs[g() % nv])
          << " 0\n";
    s << "$ENDNOD\n$ELM\n" << t << "\n";
    for (int i = 1; i <= t; ++i)
        s << i << " 2 1 1 3 " << 1 + g() % n << " " << 1 + g() % n << " " << 1 + g() % n << "\n";
    s << "$ENDELM\n";
    return s.str();
}

std::vector<Cas> cas() {
    std::vector<Cas> v;
    for (const auto& e : fs::directory_iterator(KGVORN_GMSH_DIR))
        if (e.path().extension() == ".msh")
            v.push_back({e.path().stem().string(), commun::lire(e.path())});
    v.push_back({"gmsh_loin", commun::lire(fs::path(KGVORN_CAS) / "gmsh_loin" / "maillage.msh")});
    const int tailles[][2] = {{3, 40}, {5, 200}, {8, 600}, {40, 1500}, {400, 1500}};
    unsigned graine = 1;
    for (const auto& nt : tailles)
        for (int r = 0; r < 2; ++r, ++graine)
            v.push_back({"aleatoire_" + std::to_string(nt[0]) + "_" + std::to_string(nt[1]) + "_" +
                             std::to_string(r),
                         aleatoire(graine, nt[0], nt[1])});
    return v;
}

// What one assembly in `parts` shares gives: the first of the mesh read, where the rows are
// built as their layout is written, or a second one of the same mesh (`encore`), on the
// layout already there.
struct Resultat {
    std::string rapport, avis;
    std::vector<uint8_t> signale;
};

Resultat assembler_sur(const std::string& texte, unsigned parts, bool encore = false) {
    std::ostringstream rapport, avis;
    Calcul c{rapport, avis};
    const Lecture l = charger_texte(c, texte);
    EXPECT_EQ(l.erreur, "");
    if (encore) {
        std::ostringstream avant;
        Calcul d{avant, avant};
        assembler(d, 3);
        lier_bord(d);
    }
    assembler(c, parts);
    lier_bord(c);
    verifier_diagonale(c);
    avertir_non_finis(c);
    return {rapport.str(), avis.str(),
            std::vector<uint8_t>(elt_signale.begin() + 1, elt_signale.begin() + 1 + nbelts)};
}

bool memes_bits(const long double& a, const long double& b) { return std::memcmp(&a, &b, 10) == 0; }

std::string montrer(const long double& v) {
    const Bits80 b = bits80(v);
    char t[64];
    std::snprintf(t, sizeof t, "%Lg (%04x %016llx)", v, b.se, static_cast<unsigned long long>(b.m));
    return t;
}

class Assemblage : public testing::TestWithParam<Cas> {};

TEST_P(Assemblage, EveryEntryHasTheBitsOfThePlainAssemblyWhateverTheThreads) {
    const Resultat un = assembler_sur(GetParam().texte, 1);
    const std::pair<unsigned, bool> essais[] = {{1, false}, {2, false}, {3, false}, {8, false},
                                                {37, false}, {0, false}, {1, true}, {0, true}};
    for (const auto& [fils, encore] : essais) {
        SCOPED_TRACE(encore ? "assembled again" : "first assembly");
        const Resultat r = assembler_sur(GetParam().texte, fils, encore);
        EXPECT_EQ(r.rapport, un.rapport) << fils << " shares";
        EXPECT_EQ(r.avis, un.avis) << fils << " shares";
        EXPECT_EQ(r.signale, un.signale) << fils << " shares";

        std::map<std::pair<uint64_t, uint64_t>, long double> ref;
        assembler_reference([&](uint64_t p, uint64_t q) -> long double& { return ref[{p, q}]; });
        for (const auto& [pq, v] : ref)
            ASSERT_TRUE(memes_bits(k_val[place_k(pq.first, pq.second)], v))
                << fils << " shares, k[" << pq.first << "][" << pq.second << "] = "
                << montrer(k_val[place_k(pq.first, pq.second)]) << ", plainly " << montrer(v);
        const long double zero = 0;
        for (uint64_t p = 1; p <= ordre_k(); ++p) {
            const LigneK l = ligne_de_k(p);
            for (std::size_t a = 0; a < l.n; ++a) {
                const auto e = ref.find({p, l.c[a]});
                ASSERT_TRUE(memes_bits(l.v[a], e == ref.end() ? zero : e->second))
                    << fils << " shares, k[" << p << "][" << l.c[a] << "] = " << montrer(l.v[a]);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Maillages, Assemblage, testing::ValuesIn(cas()),
                         [](const testing::TestParamInfo<Cas>& i) { return i.param.nom; });

}  // namespace
