// Plates meshed by gmsh (tests/gmsh/*.geo), saved both ways a user saves a version-1 mesh:
// the matrix the program builds must obey the physics of the plate, in full precision in
// the tables and as written to kg.vorn, and the console must count what the files hold.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "commun.h"
#include "mesh.h"
#include "model.h"
#include "plumbing.h"
#include "stiffness.h"

namespace fs = std::filesystem;

namespace {

using commun::lire;

std::vector<std::string> maillages() {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(KGVORN_GMSH_DIR))
        if (e.path().extension() == ".msh") v.push_back(e.path().stem().string());
    std::sort(v.begin(), v.end());
    return v;
}

// What the mesh file holds, counted here without the program's reader.
struct Compte {
    long noeuds = 0, triangles = 0, sur_bord = 0;
};
Compte compter(const std::string& texte) {
    Compte c;
    std::istringstream f(texte);
    std::string mot;
    f >> mot >> c.noeuds;
    for (long i = 0; i < c.noeuds; ++i) {
        std::string n, x, y, z;
        f >> n >> x >> y >> z;
        c.sur_bord += std::strtold(y.c_str(), nullptr) == 0;
    }
    std::string ligne;
    while (std::getline(f, ligne) && ligne.rfind("$ELM", 0) != 0) {}
    std::getline(f, ligne);
    while (std::getline(f, ligne) && ligne.rfind("$ENDELM", 0) != 0) {
        std::istringstream l(ligne);
        long numero, type;
        l >> numero >> type;
        c.triangles += type == 2;
    }
    return c;
}

// Entry (i, j) of k, +0 where the motif leaves it out.
long double entree(uint64_t i, uint64_t j) { return k_val[place_k(i, j)]; }

// Reads the mesh into the tables, examines it and assembles it (with its springs, or
// without), the report and the warnings going nowhere.
void assembler_en_silence(const std::string& texte, bool ressorts) {
    std::ostream rien(nullptr);
    Calcul c{rien, rien};
    const Lecture l = charger_texte(c, texte);
    if (ressorts)
        construire_k(c);
    else
        assembler(c);
    ASSERT_EQ(l.erreur, "");
}

// The three rigid-body motions of the plate, on n nodes (and on the springs' degrees of
// freedom, which then move with their nodes): translations along x and y, and a small
// rotation about the origin.
std::vector<std::vector<long double>> rigides(uint64_t ordre_utile) {
    std::vector<std::vector<long double>> m(3, std::vector<long double>(ordre_utile + 1, 0));
    const long double theta = 1e-3L;
    for (int64_t i = 1; i <= nbnds; ++i) {
        m[0][2 * i - 1] = 1;
        m[1][2 * i] = 1;
        m[2][2 * i - 1] = -theta * y[i];
        m[2][2 * i] = theta * x[i];
    }
    return m;
}

// Every row of K u is zero, for each motion u, up to the relative error `erreur` of the
// terms K_ij u_j it sums.
template <class Matrice>
void sans_energie(Matrice K, const std::vector<std::vector<long double>>& modes, uint64_t n,
                  long double erreur) {
    for (std::size_t m = 0; m < modes.size(); ++m)
        for (uint64_t i = 1; i <= n; ++i) {
            long double r = 0, echelle = 0;
            for (uint64_t j = 1; j <= n; ++j) {
                r += K(i, j) * modes[m][j];
                echelle += std::fabs(K(i, j) * modes[m][j]);
            }
            ASSERT_LE(std::fabs(r), erreur * echelle + 1e-300L) << "mode " << m << ", row " << i;
        }
}

class Gmsh : public testing::TestWithParam<std::string> {
  protected:
    std::string texte() const { return lire(fs::path(KGVORN_GMSH_DIR) / (GetParam() + ".msh")); }
};

TEST_P(Gmsh, MatrixIsSymmetricEntryForEntry) {
    assembler_en_silence(texte(), true);
    const uint64_t n = 2 * static_cast<uint64_t>(nbnds) + nds_bord;
    for (uint64_t i = 1; i <= n; ++i)
        for (uint64_t j = i + 1; j <= n; ++j)
            ASSERT_EQ(std::memcmp(&k_val[place_k(i, j)], &k_val[place_k(j, i)], 10), 0)
                << "k[" << i << "][" << j << "]";
}

TEST_P(Gmsh, RigidBodyMotionsStoreNoEnergyWithoutTheSprings) {
    assembler_en_silence(texte(), false);
    const uint64_t n = 2 * static_cast<uint64_t>(nbnds);
    const auto modes = rigides(n);
    sans_energie([](uint64_t i, uint64_t j) { return entree(i, j); }, modes, n, 1e-12L);
}

TEST_P(Gmsh, UniformStrainStoresTheEnergyOfThePlateArea) {
    assembler_en_silence(texte(), false);
    const uint64_t n = 2 * static_cast<uint64_t>(nbnds);
    // u = a x + b y, v = c x + d y: strains exx = a, eyy = d, gxy = b + c everywhere.
    const long double a = 1e-3L, b = 2e-3L, c = -5e-4L, d = 7e-4L;
    std::vector<long double> u(n + 1, 0);
    for (int64_t i = 1; i <= nbnds; ++i) {
        u[2 * i - 1] = a * x[i] + b * y[i];
        u[2 * i] = c * x[i] + d * y[i];
    }
    long double energie = 0;
    for (uint64_t i = 1; i <= n; ++i)
        for (uint64_t j = 1; j <= n; ++j) energie += u[i] * entree(i, j) * u[j];

    // The plate's area, from its triangles.
    long double aire = 0;
    for (int64_t e = 1; e <= nbelts; ++e) {
        const uint64_t p = elt[e][1], q = elt[e][2], r = elt[e][3];
        aire += std::fabs((x[q] - x[p]) * (y[r] - y[p]) - (x[r] - x[p]) * (y[q] - y[p])) / 2;
    }
    // Plane stress: D = E / (1 - nu^2) [[1, nu, 0], [nu, 1, 0], [0, 0, (1 - nu) / 2]].
    const long double young = 2e11L, poisson = 0.36;
    const long double exx = a, eyy = d, gxy = b + c;
    const long double eDe = young / (1 - poisson * poisson) *
                            (exx * exx + 2 * poisson * exx * eyy + eyy * eyy +
                             (1 - poisson) / 2 * gxy * gxy);
    EXPECT_NEAR(static_cast<double>(energie / (aire * eDe)), 1.0, 1e-12);

    // The area itself is the drawn plate's (a polygon for the hole).
    const std::string nom = GetParam();
    const long double geometrie = nom.rfind("carre", 0) == 0     ? 1e4L
                                  : nom.rfind("rectangle", 0) == 0 ? 2e4L
                                  : nom.rfind("equerre", 0) == 0   ? 7.5e3L
                                                                   : 1e4L - 400 * 3.14159265358979L;
    EXPECT_NEAR(static_cast<double>(aire / geometrie), 1.0, nom.rfind("trou", 0) == 0 ? 1e-2 : 1e-9);
}

TEST_P(Gmsh, EveryNodeOnYZeroAndNoOtherGetsItsSpring) {
    const std::string t = texte();
    assembler_en_silence(t, true);
    uint64_t m = 0;
    const uint64_t n = static_cast<uint64_t>(nbnds);
    for (uint64_t i = 1; i <= n; ++i) {
        if (y[i] != 0) continue;
        ++m;
        const uint64_t s = 2 * n + m, d = 2 * i;
        EXPECT_EQ(entree(s, s), 2e12L) << "node " << i;
        EXPECT_EQ(entree(s, d), -2e12L) << "node " << i;
        EXPECT_EQ(entree(d, s), -2e12L) << "node " << i;
        for (uint64_t j = 1; j <= 2 * n + nds_bord; ++j) {
            if (j != s && j != d) {
                EXPECT_EQ(entree(s, j), 0.0L) << "spring " << s << ", column " << j;
            }
        }
    }
    EXPECT_EQ(m, nds_bord);
    EXPECT_EQ(static_cast<long>(nds_bord), compter(t).sur_bord);
}

// The whole program on the mesh: counts on the console agree with the files, and the
// printed matrix is symmetric and still free in the rigid-body motions.
TEST_P(Gmsh, WrittenMatrixAgreesWithTheConsoleAndThePhysics) {
    const fs::path d = commun::scratch("gmsh_" + GetParam());
    const std::string t = texte();
    commun::ecrire(d / "maillage.msh", t);
    const commun::Resultat r = commun::lancer(d);
    ASSERT_EQ(r.statut, 0) << r.erreur;
    // Saved with every element, the plate with a hole keeps the centre of its arcs, node 5,
    // which no triangle names; the other meshes give no warning.
    EXPECT_EQ(r.erreur, GetParam() == "trou_tout"
                            ? "Attention : 1 noeud n'appartient \xE0 aucun triangle : 5\n"
                            : "");

    const Compte c = compter(t);
    const std::string& console = r.console;
    const auto nombre_apres = [&](const std::string& titre, std::size_t depuis = 0) {
        const std::size_t p = console.find(titre, depuis);
        return p == std::string::npos ? -1L : std::atol(console.c_str() + p + titre.size());
    };
    EXPECT_EQ(nombre_apres("nombre de nds est"), c.noeuds);
    EXPECT_EQ(nombre_apres("nombre de nds est", console.find("TERMIN")), c.noeuds);
    EXPECT_EQ(nombre_apres("nombre des \xE9l\xE9ments est"), c.triangles);
    EXPECT_EQ(nombre_apres("nbre de nds du bord = "), c.sur_bord);

    std::istringstream liste(lire(d / "maillage.vorn"));
    long lignes = 0;
    for (std::string l; std::getline(liste, l);) ++lignes;
    EXPECT_EQ(lignes, c.triangles);

    // kg.vorn: 2 (n + b) blocks of 2 n + b lines, each "k[i][j]= value".
    const uint64_t rangs = 2 * c.noeuds + c.sur_bord, blocs = 2 * (c.noeuds + c.sur_bord);
    std::vector<std::vector<std::string>> texte_k(rangs + 1, std::vector<std::string>(rangs + 1));
    std::vector<std::vector<long double>> v(rangs + 1, std::vector<long double>(rangs + 1));
    std::istringstream kg(lire(d / "kg.vorn"));
    std::string l;
    for (uint64_t j = 1; j <= blocs; ++j) {
        for (uint64_t i = 1; i <= rangs; ++i) {
            ASSERT_TRUE(std::getline(kg, l)) << "kg.vorn ends in block " << j;
            const std::string tete = "k[" + std::to_string(i) + "][" + std::to_string(j) + "]= ";
            ASSERT_EQ(l.rfind(tete, 0), 0u) << l;
            if (j <= rangs) {
                texte_k[i][j] = l.substr(tete.size());
                v[i][j] = std::strtold(texte_k[i][j].c_str(), nullptr);
            } else {
                EXPECT_EQ(l.substr(tete.size()), "0");
            }
        }
        ASSERT_TRUE(std::getline(kg, l) && l.empty()) << "block " << j << " has no empty line";
    }
    EXPECT_FALSE(std::getline(kg, l)) << "kg.vorn goes on after its last block";

    for (uint64_t i = 1; i <= rangs; ++i)
        for (uint64_t j = i + 1; j <= rangs; ++j)
            ASSERT_EQ(texte_k[i][j], texte_k[j][i]) << "k[" << i << "][" << j << "]";

    // Rigid-body motions of the nodes, each spring's freedom moving with its node: every
    // row of K u is zero to the six printed digits of its terms.
    assembler_en_silence(t, false);  // for the coordinates of the nodes
    auto modes = rigides(rangs);
    uint64_t s = 2 * c.noeuds;
    for (int64_t i = 1; i <= nbnds; ++i)
        if (y[i] == 0) {
            ++s;
            for (auto& m : modes) m[s] = m[2 * i];
        }
    sans_energie([&](uint64_t i, uint64_t j) { return v[i][j]; }, modes, rangs, 5.01e-6L);
    fs::remove_all(d);
}

// kg.mtx holds the matrix of kg.vorn: its header, the lower triangle column by column with
// rows ascending, every entry that kg.vorn does not print as 0 and no other, each printing
// as kg.vorn prints it and reading back as the very bits of the assembled matrix.
TEST_P(Gmsh, MatrixMarketFileHoldsTheMatrixOfKgVornToTheLastBit) {
    const fs::path d = commun::scratch("gmsh_mtx_" + GetParam());
    const std::string t = texte();
    commun::ecrire(d / "maillage.msh", t);
    ASSERT_EQ(commun::lancer(d).statut, 0);
    const commun::Resultat r = commun::lancer(d, "--mtx");
    ASSERT_EQ(r.statut, 0) << r.erreur;
    ASSERT_TRUE(fs::exists(d / "kg.vorn"));
    assembler_en_silence(t, true);

    const uint64_t n = static_cast<uint64_t>(nbnds), rangs = 2 * n + nds_bord;
    std::vector<std::vector<std::string>> vorn(rangs + 1, std::vector<std::string>(rangs + 1));
    std::istringstream kg(lire(d / "kg.vorn"));
    uint64_t non_nuls = 0;
    for (std::string l; std::getline(kg, l);) {
        if (l.empty()) continue;
        uint64_t i = 0, j = 0;
        ASSERT_EQ(std::sscanf(l.c_str(), "k[%" SCNu64 "][%" SCNu64 "]= ", &i, &j), 2) << l;
        if (i > rangs || j > rangs) continue;
        vorn[i][j] = l.substr(l.find("= ") + 2);
        non_nuls += i >= j && vorn[i][j] != "0";
    }

    std::istringstream mtx(lire(d / "kg.mtx"));
    std::string l;
    ASSERT_TRUE(std::getline(mtx, l));
    EXPECT_EQ(l, "%%MatrixMarket matrix coordinate real symmetric");
    ASSERT_TRUE(std::getline(mtx, l));
    const std::string o = std::to_string(rangs), b = std::to_string(nds_bord);
    EXPECT_EQ(l, "% kgvorn : maillage.msh, " + std::to_string(n) + " noeuds, " +
                     std::to_string(nbelts) + " triangles, " + b + " ressorts ; ordre " + o +
                     ", les " + b + " colonnes finales de kg.vorn (toutes nulles) sont omises");
    ASSERT_TRUE(std::getline(mtx, l));
    EXPECT_EQ(l, o + " " + o + " " + std::to_string(non_nuls));
    uint64_t vus = 0, pi = 0, pj = 0;
    std::vector<long double> colonne;
    while (std::getline(mtx, l)) {
        std::istringstream e(l);
        uint64_t i = 0, j = 0;
        std::string valeur;
        ASSERT_TRUE(e >> i >> j >> valeur) << l;
        ASSERT_TRUE(i >= j && i <= rangs && j >= 1) << l;
        ASSERT_TRUE(j > pj || (j == pj && i > pi)) << "out of order: " << l;
        if (j != pj) {  // column j of k is its row j
            colonne.assign(rangs + 1, 0.0L);
            const LigneK c = ligne_de_k(j);
            for (std::size_t a = 0; a < c.n; ++a) colonne[c.c[a]] = c.v[a];
        }
        pi = i;
        pj = j;
        const long double v = std::strtold(valeur.c_str(), nullptr);
        EXPECT_EQ(reel(v), vorn[i][j]) << l;
        EXPECT_EQ(std::memcmp(&v, &colonne[i], 10), 0) << l << ": not the assembled value";
        ++vus;
    }
    EXPECT_EQ(vus, non_nuls);
    fs::remove_all(d);
}

INSTANTIATE_TEST_SUITE_P(, Gmsh, testing::ValuesIn(maillages()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

// The committed meshes keep the tests independent of the mesher's version; meshing the
// plates again with the installed gmsh must still give meshes the program reads, with
// the same counts.
TEST(GmshInstalle, RegeneratedMeshesReadWithTheSameCounts) {
#ifndef KGVORN_GMSH
    GTEST_SKIP() << "gmsh is not installed";
#else
    const fs::path d = commun::scratch("gmsh_refait");
    const std::string cmd = "PATH=\"$(dirname '" KGVORN_GMSH "'):$PATH\" bash '" KGVORN_GMSH_DIR
                            "/refaire.sh' '" + d.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    for (const std::string& nom : maillages()) {
        const Lecture garde = lire_msh(lire(fs::path(KGVORN_GMSH_DIR) / (nom + ".msh")));
        const int64_t n = nbnds, e = nbelts;
        const Lecture refait = lire_msh(lire(d / (nom + ".msh")));
        EXPECT_EQ(garde.erreur, "");
        EXPECT_EQ(refait.erreur, "") << nom;
        EXPECT_EQ(nbnds, n) << nom;
        EXPECT_EQ(nbelts, e) << nom;
    }
    fs::remove_all(d);
#endif
}

// Each example is what its plaque.geo gives with the command of docs/maillage.md: meshed by the
// installed gmsh, the same counts of nodes, of element records and of triangles (the bytes
// may differ with the mesher's version).
TEST(GmshInstalle, ExamplesAreWhatTheirGeoGivesWithTheReadmeCommand) {
#ifndef KGVORN_GMSH
    GTEST_SKIP() << "gmsh is not installed";
#else
    const auto enregistrements = [](const std::string& t) {
        const std::size_t p = t.find("$ELM\n");
        return p == std::string::npos ? std::string() : t.substr(p + 5, t.find('\n', p + 5) - p - 5);
    };
    int vus = 0;
    for (const auto& e : fs::directory_iterator(KGVORN_EXAMPLES)) {
        // An example that meshes its plate when it runs ships no maillage.msh.
        if (!fs::exists(e.path() / "plaque.geo") || !fs::exists(e.path() / "maillage.msh")) continue;
        ++vus;
        const std::string nom = e.path().filename().string();
        const fs::path d = commun::scratch("gmsh_exemple_" + nom);
        fs::copy_file(e.path() / "plaque.geo", d / "plaque.geo");
        const std::string cmd = "cd '" + d.string() + "' && '" KGVORN_GMSH
                                "' -2 -format msh1 plaque.geo -o maillage.msh > /dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << nom;
        const std::string livre = lire(e.path() / "maillage.msh"), refait = lire(d / "maillage.msh");
        ASSERT_EQ(lire_msh(livre).erreur, "") << nom;
        const int64_t n = nbnds, m = nbelts;
        ASSERT_EQ(lire_msh(refait).erreur, "") << nom;
        EXPECT_EQ(nbnds, n) << nom;
        EXPECT_EQ(nbelts, m) << nom;
        EXPECT_EQ(enregistrements(refait), enregistrements(livre)) << nom << ": element records";
        fs::remove_all(d);
    }
    EXPECT_EQ(vus, 3);
#endif
}

}  // namespace
