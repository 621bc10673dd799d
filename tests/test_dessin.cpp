// The drawing program on whole runs: what "maillage.svg" holds, counted by class and
// checked against the kg.vorn that kgvorn writes for the same mesh; the refusals and
// warnings of kgvorn, byte for byte; the outputs of kgvorn left alone; the pictures of
// tests/dessin, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "commun.h"
#include "maillages.h"

namespace fs = std::filesystem;

namespace {

const std::string ancien = "ancien\n";

using commun::ecrire;
using commun::lancer;
using commun::lire;
using commun::Resultat;
using commun::scratch;

std::size_t compter(const std::string& svg, const std::string& classe) {
    const std::string motif = "class=\"" + classe + "\"";
    std::size_t n = 0;
    for (std::size_t p = svg.find(motif); p != std::string::npos; p = svg.find(motif, p + 1)) ++n;
    return n;
}

// "1 noeud", "2 noeuds": the counts as the program writes them.
std::string compte(int64_t n, const std::string& nom) {
    return std::to_string(n) + " " + nom + (n > 1 ? "s" : "");
}

// A folder with the mesh and an earlier run's outputs, the drawing program run in it.
Resultat dessiner(const fs::path& d, const std::string& maillage,
                  const std::string& arguments = "", const std::string& environnement = "") {
    ecrire(d / "maillage.msh", maillage);
    for (const char* f : {"maillage.vorn", "kg.vorn", "maillage.svg"}) ecrire(d / f, ancien);
    return lancer(d, arguments, KGVORN_DESSIN, environnement);
}

// The pattern of k as kg.vorn prints it: kind 1 for a node's term, 2 for a term in a
// spring's row or column, 3 for an inf or a nan, by cell of `par` x `par` terms (0-based),
// and what the legend says.
struct Motif {
    std::map<std::pair<int64_t, int64_t>, int> cases;
    uint64_t termes = 0, termes_ressort = 0, non_finis = 0, demi = 0, demi_ressort = 0;
};

Motif motif_kg(const std::string& kg, int64_t n2, int64_t ordre, int64_t par) {
    Motif m;
    std::size_t p = 0;
    while ((p = kg.find("k[", p)) != std::string::npos) {
        char* fin;
        const int64_t i = std::strtoll(kg.c_str() + p + 2, &fin, 10);
        const int64_t j = std::strtoll(fin + 2, &fin, 10);
        const std::size_t v = static_cast<std::size_t>(fin - kg.c_str()) + 3;
        const std::size_t e = kg.find('\n', v);
        const std::string valeur = kg.substr(v, e - v);
        p = e;
        if (j > ordre || valeur == "0" || valeur == "-0") continue;
        const bool ressort = i > n2 || j > n2;
        const bool fini = valeur.find("inf") == std::string::npos &&
                          valeur.find("nan") == std::string::npos;
        int& c = m.cases[{(i - 1) / par, (j - 1) / par}];
        c = std::max(c, !fini ? 3 : ressort ? 2 : 1);
        const uint64_t ecart = static_cast<uint64_t>(i > j ? i - j : j - i);
        if (!fini) ++m.non_finis;
        if (ressort) {
            m.termes_ressort += fini;
            if (i != j) m.demi_ressort = std::max(m.demi_ressort, ecart);
        } else {
            m.termes += fini;
            m.demi = std::max(m.demi, ecart);
        }
    }
    return m;
}

// The cells drawn: each <rect class="terme">, "terme_ressort" or "terme_non_fini" of the
// matrix layer, a run of `width` cells from (x, y).
std::map<std::pair<int64_t, int64_t>, int> cases_svg(const std::string& svg) {
    std::map<std::pair<int64_t, int64_t>, int> c;
    const auto champ = [&](std::size_t p, const char* nom) {
        const std::size_t q = svg.find(std::string(nom) + "=\"", p);
        return std::strtoll(svg.c_str() + q + std::strlen(nom) + 2, nullptr, 10);
    };
    for (const auto& [classe, genre] :
         {std::pair<std::string, int>{"terme", 1}, {"terme_ressort", 2}, {"terme_non_fini", 3}}) {
        const std::string motif = "<rect class=\"" + classe + "\" ";
        for (std::size_t p = svg.find(motif); p != std::string::npos; p = svg.find(motif, p + 1)) {
            const int64_t x = champ(p, "x"), y = champ(p, "y"), w = champ(p, "width");
            EXPECT_EQ(champ(p, "height"), 1);
            for (int64_t k = x; k < x + w; ++k) c[{y, k}] = genre;
        }
    }
    return c;
}

bool ascii(const std::string& t) {
    return std::all_of(t.begin(), t.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

#ifdef KGVORN_XMLLINT
void bien_forme(const fs::path& svg) {
    const std::string cmd = "'" KGVORN_XMLLINT "' --noout '" + svg.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << svg << " is not well-formed XML";
}
#endif

struct Dessin {
    const char* dossier;  // under the source tree, holding maillage.msh
    int64_t noeuds, triangles, ressorts, seuls, proches, repetes, aires_nulles, diagonales;
};

void PrintTo(const Dessin& d, std::ostream* os) { *os << d.dossier; }

class Contenu : public testing::TestWithParam<Dessin> {};

TEST_P(Contenu, PictureShowsWhatTheRunComputesAndLeavesKgvornsFilesAlone) {
    const Dessin& t = GetParam();
    const std::string maillage = lire(fs::path(KGVORN_SOURCE) / t.dossier / "maillage.msh");
    const std::string nom = fs::path(t.dossier).filename().string();
    const fs::path d = scratch("dessin_" + nom), calcul = scratch("dessin_kgvorn_" + nom);

    const Resultat r = dessiner(d, maillage);
    ASSERT_EQ(r.statut, 0) << r.erreur;
    const int64_t ordre = 2 * t.noeuds + t.ressorts;
    EXPECT_EQ(r.console, "maillage.svg \xE9" "crit : " + compte(t.noeuds, "noeud") + ", " +
                             compte(t.triangles, "triangle") + ", " +
                             compte(t.ressorts, "ressort") + ", matrice k d'ordre " +
                             std::to_string(ordre) + "\n");
    EXPECT_EQ(lire(d / "maillage.vorn"), ancien);
    EXPECT_EQ(lire(d / "kg.vorn"), ancien);

    ecrire(calcul / "maillage.msh", maillage);
    const Resultat k = lancer(calcul);
    ASSERT_EQ(k.statut, 0);
    EXPECT_EQ(r.erreur, k.erreur) << "the warnings differ from kgvorn's";

    const std::string svg = lire(d / "maillage.svg");
    EXPECT_TRUE(ascii(svg));
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
    EXPECT_EQ(compter(svg, "triangle"), static_cast<std::size_t>(t.triangles));
    EXPECT_EQ(compter(svg, "ressort"), static_cast<std::size_t>(t.ressorts));
    EXPECT_EQ(compter(svg, "seul"), static_cast<std::size_t>(t.seuls));
    EXPECT_EQ(compter(svg, "proche"), static_cast<std::size_t>(t.proches));
    EXPECT_EQ(compter(svg, "repete"), static_cast<std::size_t>(t.repetes));
    EXPECT_EQ(compter(svg, "aire_nulle"), static_cast<std::size_t>(t.aires_nulles));
    EXPECT_EQ(compter(svg, "diagonale"), static_cast<std::size_t>(t.diagonales));
    EXPECT_EQ(compter(svg, "num_noeud"), static_cast<std::size_t>(t.noeuds <= 200 ? t.noeuds : 0));
    EXPECT_EQ(compter(svg, "num_triangle"),
              static_cast<std::size_t>(t.triangles <= 200 ? t.triangles : 0));
    for (const char* couche : {"plaque", "signales", "ressorts", "noeuds", "numeros", "matrice",
                               "legende"})
        EXPECT_NE(svg.find(std::string("<g id=\"") + couche + "\""), std::string::npos) << couche;

    // The cells of the matrix are the non-zero terms of kg.vorn, one cell for up to
    // 240 x 240 of them; the legend counts them and gives the half-bandwidth.
    const int64_t par = std::max<int64_t>(1, (ordre + 239) / 240);
    const Motif m = motif_kg(lire(calcul / "kg.vorn"), 2 * t.noeuds, ordre, par);
    EXPECT_FALSE(m.cases.empty());
    EXPECT_TRUE(cases_svg(svg) == m.cases) << "the matrix cells differ from kg.vorn's terms";
    EXPECT_NE(svg.find("terme non nul de k (" + std::to_string(m.termes) + ")"), std::string::npos);
    EXPECT_NE(svg.find("terme non nul d'une ligne ou colonne de ressort (" +
                       std::to_string(m.termes_ressort) + ")"),
              std::string::npos);
    EXPECT_NE(svg.find("terme inf ou nan de k (" + std::to_string(m.non_finis) + ")"),
              std::string::npos);
    EXPECT_NE(svg.find("demi-largeur de bande " + std::to_string(m.demi) + " "), std::string::npos);
    if (t.ressorts > 0) {
        EXPECT_NE(svg.find("ceux des ressorts &#224; au plus " + std::to_string(m.demi_ressort) +
                           "<"),
                  std::string::npos);
    }

    // The same mesh, the same bytes.
    ASSERT_EQ(dessiner(d, maillage).statut, 0);
    EXPECT_TRUE(lire(d / "maillage.svg") == svg) << "a second run wrote other bytes";
    fs::remove_all(d);
    fs::remove_all(calcul);
}

INSTANTIATE_TEST_SUITE_P(
    , Contenu,
    testing::Values(Dessin{"tests/cas/carre", 4, 2, 2, 0, 0, 0, 0, 0},
                    Dessin{"tests/cas/noeuds_isoles", 5, 1, 3, 2, 0, 0, 0, 0},
                    Dessin{"tests/cas/presque_sur_le_bord", 3, 1, 1, 0, 1, 0, 0, 0},
                    Dessin{"tests/cas/plaque_tournee", 12, 10, 0, 0, 11, 0, 0, 0},
                    Dessin{"tests/cas/noeud_repete", 3, 1, 2, 1, 0, 1, 1, 0},
                    Dessin{"tests/cas/surface_nulle", 4, 2, 3, 0, 0, 0, 1, 0},
                    Dessin{"tests/cas/aire_hors_double", 3, 1, 2, 0, 0, 0, 0, 1},
                    Dessin{"examples/plaque_trouee", 188, 316, 10, 0, 0, 0, 0, 0}),
    [](const testing::TestParamInfo<Dessin>& i) {
        return fs::path(i.param.dossier).filename().string();
    });

// The pictures themselves, byte for byte: each folder of tests/dessin holds a mesh and the
// maillage.svg expected for it, so that any change to the drawing is a diff in review; a
// file "seuil" there sets KGVORN_DESSIN_SEUIL, for the large form of a small mesh. When
// the picture changes on purpose, `bash tests/dessin/refaire.sh BUILD-FOLDER` draws them
// again; look at them (rsvg-convert maillage.svg -o maillage.png) before committing.
std::vector<std::string> images() {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(KGVORN_DESSIN_CAS))
        if (fs::exists(e.path() / "maillage.svg")) v.push_back(e.path().filename().string());
    std::sort(v.begin(), v.end());
    return v;
}

class Image : public testing::TestWithParam<std::string> {};

TEST_P(Image, PictureIsTheExpectedBytes) {
    const fs::path src = fs::path(KGVORN_DESSIN_CAS) / GetParam();
    const fs::path d = scratch("dessin_image_" + GetParam());
    std::string seuil;
    if (fs::exists(src / "seuil")) seuil = "env KGVORN_DESSIN_SEUIL=" + lire(src / "seuil");
    seuil.erase(std::remove(seuil.begin(), seuil.end(), '\n'), seuil.end());
    const Resultat r = dessiner(d, lire(src / "maillage.msh"), "", seuil);
    ASSERT_EQ(r.statut, 0) << r.erreur;
    const std::string svg = lire(d / "maillage.svg"), attendu = lire(src / "maillage.svg");
    if (svg != attendu) {
        // The first line that differs, rather than two files of some thousand lines.
        std::size_t p = 0, ligne = 1;
        while (p < svg.size() && p < attendu.size() && svg[p] == attendu[p]) ligne += svg[p++] == '\n';
        const auto extrait = [&](const std::string& t) {
            const std::size_t a = t.rfind('\n', p == 0 ? 0 : p - 1);
            const std::size_t debut = a == std::string::npos || p == 0 ? 0 : a + 1;
            return t.substr(debut, t.find('\n', debut) - debut);
        };
        ADD_FAILURE() << (src / "maillage.svg") << " differs at line " << ligne << ":\n  drawn:    "
                      << extrait(svg) << "\n  expected: " << extrait(attendu)
                      << "\nIf the drawing changed on purpose: bash tests/dessin/refaire.sh BUILD-FOLDER";
    }
    fs::remove_all(d);
}

INSTANTIATE_TEST_SUITE_P(, Image, testing::ValuesIn(images()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

// Every run case that kgvorn refuses while reading: the same message, the same status,
// and no file written or changed.
std::vector<std::string> refus() {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(KGVORN_CAS)) {
        const fs::path c = e.path();
        if (!fs::exists(c / "statut") || lire(c / "statut") != "1\n") continue;
        if (lire(c / "console").find("TERMIN") != std::string::npos) continue;  // read whole
        // Refused for what is in the way of kgvorn's own outputs, which this program leaves,
        // or because kg.vorn is not written for so large a mesh: the picture is drawn for it.
        if (lire(c / "console").find("Augmentez nbrnds") != std::string::npos) continue;
        const std::string p = lire(c / "preparer") + lire(c / "erreur");
        if (p.find("kg.vorn") != std::string::npos || p.find("maillage.vorn") != std::string::npos ||
            p.find("kg.petsc") != std::string::npos)
            continue;
        v.push_back(c.filename().string());
    }
    std::sort(v.begin(), v.end());
    return v;
}

class Refus : public testing::TestWithParam<std::string> {};

TEST_P(Refus, RefusedLikeKgvornAndNothingWritten) {
    const fs::path src = fs::path(KGVORN_CAS) / GetParam();
    const fs::path d = scratch("dessin_refus_" + GetParam());
    if (fs::exists(src / "maillage.msh")) fs::copy_file(src / "maillage.msh", d / "maillage.msh");
    for (const char* f : {"maillage.vorn", "kg.vorn", "maillage.svg"}) ecrire(d / f, ancien);
    const commun::Preparation p = commun::preparer(src, d);
    ASSERT_EQ(p.faute, "");
    if (!p.saut.empty()) GTEST_SKIP() << p.saut;
    const Resultat r = lancer(d, p.arguments, KGVORN_DESSIN, p.environnement);
    EXPECT_EQ(r.statut, 1);
    EXPECT_EQ(r.erreur, lire(src / "erreur"));
    EXPECT_EQ(r.console, "");
    for (const char* f : {"maillage.vorn", "kg.vorn", "maillage.svg"})
        if (p.faits.count(f) == 0) {
            EXPECT_EQ(lire(d / f), ancien) << f;
        }
    fs::remove_all(d);
}

INSTANTIATE_TEST_SUITE_P(, Refus, testing::ValuesIn(refus()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

TEST(Dessin, FullSizeMeshGivesAFileUnderTwoMegabytes) {
    const fs::path d = scratch("dessin_pleine");
    const Resultat r = dessiner(d, maillage_pleine());
    ASSERT_EQ(r.statut, 0) << r.erreur;
    const std::string svg = lire(d / "maillage.svg");
    EXPECT_LT(svg.size(), 2u << 20);
    EXPECT_EQ(compter(svg, "triangle"), 1700u);
    EXPECT_EQ(compter(svg, "ressort"), 2u);
    EXPECT_EQ(compter(svg, "seul"), 196u);
    EXPECT_EQ(compter(svg, "num_noeud"), 0u);
    EXPECT_EQ(compter(svg, "num_triangle"), 0u);
    EXPECT_NE(svg.find("une case = 16 x 16 termes"), std::string::npos);  // 3,798 / 240
    EXPECT_EQ(lire(d / "kg.vorn"), ancien);
    fs::remove_all(d);
}

// xmllint (Debian libxml2-utils) on the pictures of meshes with every kind of mark, the
// full-size one among them.
TEST(Dessin, PicturesAreWellFormedXml) {
#ifndef KGVORN_XMLLINT
    GTEST_SKIP() << "xmllint is not installed";
#else
    std::vector<std::pair<std::string, std::string>> maillages = {{"pleine", maillage_pleine()}};
    for (const char* c : {"carre", "noeuds_isoles", "presque_sur_le_bord", "noeud_repete",
                          "surface_nulle", "aire_hors_double", "plaque_tournee"})
        maillages.emplace_back(c, lire(fs::path(KGVORN_CAS) / c / "maillage.msh"));
    for (const auto& [nom, texte] : maillages) {
        const fs::path d = scratch("dessin_xml_" + nom);
        ASSERT_EQ(dessiner(d, texte).statut, 0) << nom;
        bien_forme(d / "maillage.svg");
        fs::remove_all(d);
    }
#endif
}

// Where the picture puts things: the numbers of an element's attribute, in file order.
std::vector<double> attributs(const std::string& svg, const std::string& debut,
                              const std::string& nom) {
    std::vector<double> v;
    for (std::size_t p = svg.find(debut); p != std::string::npos; p = svg.find(debut, p + 1)) {
        const std::size_t q = svg.find(" " + nom + "=\"", p);
        v.push_back(std::strtod(svg.c_str() + q + nom.size() + 3, nullptr));
    }
    return v;
}

// The highest y of the plate's triangles on the page.
double bas_de_plaque(const std::string& svg) {
    double bas = 0;
    const std::string motif = "<polygon class=\"triangle\" points=\"";
    for (std::size_t p = svg.find(motif); p != std::string::npos; p = svg.find(motif, p + 1)) {
        const char* c = svg.c_str() + p + motif.size();
        for (int i = 0; i < 3; ++i) {
            char* fin;
            std::strtod(c, &fin);
            bas = std::max(bas, std::strtod(fin + 1, &fin));
            c = fin;
        }
    }
    return bas;
}

// A plate ten times wider than tall goes above the matrix, across the page, and its springs
// are a quarter of its drawn height; a square stands beside the matrix. Node numbers mark
// the matrix every round step: 123 nodes, every 20.
TEST(Dessin, WidePlateGoesAboveTheMatrixAndItsSpringsAreScaledToIt) {
    const fs::path d = scratch("dessin_bande");
    ASSERT_EQ(dessiner(d, grille(41, 3, 0.25, 0)).statut, 0);
    const std::string svg = lire(d / "maillage.svg");
    const double bas = bas_de_plaque(svg);  // 1168 x 58.4 on the page, from y = 54
    EXPECT_NEAR(bas, 54 + 58.4, 0.1);
    const std::vector<double> cadre_y = attributs(svg, "<rect class=\"cadre\"", "y");
    ASSERT_EQ(cadre_y.size(), 1u);
    EXPECT_GT(cadre_y[0], bas + 14.6);  // the springs' band, then the matrix
    EXPECT_LT(attributs(svg, "<rect class=\"cadre\"", "x")[0], 100);
    // The first spring, 14.6 tall (2.4 + 1.2 + 3 x 2.4 + 1.2 + 2.4 rounded) and 7.3 wide.
    EXPECT_NE(svg.find("<path class=\"ressort\" d=\"M20 112.4v2.4l3.7 1.2l-7.3 2.4l7.3 2.4l-7.3 "
                       "2.4l3.7 1.2v2.4m"),
              std::string::npos);
    EXPECT_EQ(compter(svg, "num_graduation"), 12u);
    EXPECT_NE(svg.find("text-anchor=\"end\">120</text>"), std::string::npos);

    ASSERT_EQ(dessiner(d, lire(fs::path(KGVORN_CAS) / "carre" / "maillage.msh")).statut, 0);
    const std::string carre = lire(d / "maillage.svg");
    EXPECT_GT(attributs(carre, "<rect class=\"cadre\"", "x")[0], bas_de_plaque(carre));
    EXPECT_LT(attributs(carre, "<rect class=\"cadre\"", "y")[0], 100);
    EXPECT_EQ(compter(carre, "num_graduation"), 8u);
    fs::remove_all(d);
}

TEST(Dessin, ArgumentsAreIgnoredWithTheWarningOfKgvorn) {
    const fs::path d = scratch("dessin_arguments");
    const Resultat r = dessiner(d, lire(fs::path(KGVORN_CAS) / "arguments" / "maillage.msh"),
                                "-v --aide maillage.msh");
    EXPECT_EQ(r.statut, 0);
    EXPECT_EQ(r.erreur, lire(fs::path(KGVORN_CAS) / "arguments" / "erreur"));
    fs::remove_all(d);
}

// A picture that cannot be written ends the run with status 1 and the system's reason,
// the previous picture left as it was: a directory in the way, a device, a full disk (the
// first write fails, by the shim of tests/panne.c).
TEST(Dessin, PictureThatCannotBeWrittenEndsWithStatusOne) {
    const std::string carre = lire(fs::path(KGVORN_CAS) / "carre" / "maillage.msh");
    struct Cas {
        const char* nom;
        const char* en_place;  // "dossier", a link's target, or empty: the previous picture
        std::string environnement;
        std::string erreur;
    };
    for (const Cas& c : {Cas{"svg_dossier", "dossier", "",
                             "Erreur : impossible de cr\xE9" "er maillage.svg : Is a directory\n"},
                         Cas{"svg_peripherique", "/dev/full", "",
                             "Erreur : impossible d'\xE9" "crire maillage.svg : ce n'est pas "
                             "un fichier ordinaire (p\xE9riph\xE9rique)\n"},
                         Cas{"svg_plein", "",
                             "env ASAN_OPTIONS=\"verify_asan_link_order=0:$ASAN_OPTIONS\" "
                             "LD_PRELOAD='" KGVORN_PANNE "' PANNE='write 1 ENOSPC'",
                             "Erreur : impossible d'\xE9" "crire maillage.svg : "
                             "No space left on device\n"}}) {
        const fs::path d = scratch(std::string("dessin_") + c.nom);
        ecrire(d / "maillage.msh", carre);
        const std::string en_place = c.en_place;
        if (en_place == "dossier") fs::create_directory(d / "maillage.svg");
        else if (!en_place.empty()) fs::create_symlink(en_place, d / "maillage.svg");
        else ecrire(d / "maillage.svg", ancien);
        const Resultat r = lancer(d, "", KGVORN_DESSIN, c.environnement);
        EXPECT_EQ(r.statut, 1) << c.nom;
        EXPECT_EQ(r.erreur, c.erreur) << c.nom;
        EXPECT_EQ(r.console, "") << c.nom;
        if (en_place.empty()) {
            EXPECT_EQ(lire(d / "maillage.svg"), ancien) << c.nom;
        }
        EXPECT_EQ(std::distance(fs::directory_iterator(d), fs::directory_iterator()), 2)
            << c.nom << ": a temporary file is left";
        fs::remove_all(d);
    }
}

// Its line that cannot be printed (standard output on a full disk, closed, or on a pipe whose
// reader has gone) ends the run with status 1 before the picture is put in place: the
// previous one is left, as kgvorn leaves its files.
TEST(Dessin, LineThatCannotBePrintedLeavesThePreviousPicture) {
    const std::string carre = lire(fs::path(KGVORN_CAS) / "carre" / "maillage.msh");
    for (const char* sortie : {">/dev/full", ">&-", "tube"}) {
        const fs::path d = scratch("dessin_console");
        ecrire(d / "maillage.msh", carre);
        ecrire(d / "maillage.svg", ancien);
        Resultat r;
        if (std::string(sortie) == "tube") {
            r = commun::lancer_nu(d, true, 0, KGVORN_DESSIN);
        } else {
            const std::string cmd = "cd '" + d.string() + "' && '" KGVORN_DESSIN "' " + sortie +
                                    " 2>erreur.out </dev/null";
            const int w = std::system(cmd.c_str());
            r.statut = WIFEXITED(w) ? WEXITSTATUS(w) : -1000;
            r.erreur = lire(d / "erreur.out");
            fs::remove(d / "erreur.out");
        }
        EXPECT_EQ(r.statut, 1) << sortie;
        EXPECT_EQ(r.erreur, "Erreur : impossible d'\xE9" "crire le rapport sur la sortie standard\n")
            << sortie;
        EXPECT_TRUE(lire(d / "maillage.svg") == ancien) << sortie << ": the picture is replaced";
        EXPECT_EQ(std::distance(fs::directory_iterator(d), fs::directory_iterator()), 2)
            << sortie << ": a temporary file is left";
    }
}


// The large form: past 5,000 triangles or 10,000 nodes the plate is drawn by its outline and
// the matrix by the count of terms in each cell. KGVORN_DESSIN_SEUIL, a number of triangles,
// takes the place of 5,000, so that these tests draw the large form of small meshes.

// A strip of t triangles, all counter-clockwise, on t + 2 nodes that zigzag up two columns,
// and `isoles` nodes in no triangle beside it.
std::string bande(int t, int isoles) {
    const auto n = [](int v) { return std::to_string(v); };
    std::string m = "$NOD\n" + n(t + 2 + isoles) + "\n";
    for (int k = 1; k <= t + 2; ++k)
        m += n(k) + " " + n((k - 1) % 2) + " " + n((k - 1) / 2) + " 0\n";
    for (int k = 1; k <= isoles; ++k) m += n(t + 2 + k) + " 3 " + n(k) + " 0\n";
    m += "$ENDNOD\n$ELM\n" + n(t) + "\n";
    for (int j = 1; j <= t; ++j) {
        const int pair = j % 2 == 0;  // every other triangle's nodes the other way round
        m += n(j) + " 2 1 1 3 " + n(j) + " " + n(j + 1 + pair) + " " + n(j + 2 - pair) + "\n";
    }
    return m + "$ENDELM\n";
}

// Whether a picture is of the large form, as its legend says: its plate drawn by one
// outline at most, and by no triangle.
bool forme_grande(const std::string& svg, int64_t triangles) {
    const bool grand = svg.find("la plaque par son bord") != std::string::npos;
    EXPECT_EQ(compter(svg, "triangle"), grand ? 0u : static_cast<std::size_t>(triangles));
    EXPECT_LE(compter(svg, "contour"), grand ? 1u : 0u);
    return grand;
}

struct Seuil {
    int triangles, isoles;  // the strip and its nodes in no triangle
    const char* seuil;      // KGVORN_DESSIN_SEUIL, or nullptr for none
    bool grand;             // drawn in the large form
};

void PrintTo(const Seuil& c, std::ostream* os) {
    *os << c.triangles << " triangles, " << c.isoles << " nodes alone, seuil "
        << (c.seuil ? c.seuil : "unset");
}

// Runs the drawing program on each strip and checks its form.
void verifier_seuils(const std::string& nom, const std::vector<Seuil>& cas) {
    const fs::path d = scratch(nom);
    for (const Seuil& c : cas) {
        const std::string env =
            c.seuil ? std::string("env KGVORN_DESSIN_SEUIL='") + c.seuil + "'" : "";
        const Resultat r = dessiner(d, bande(c.triangles, c.isoles), "", env);
        ASSERT_EQ(r.statut, 0) << testing::PrintToString(c) << ": " << r.erreur;
        const std::string svg = lire(d / "maillage.svg");
        EXPECT_EQ(forme_grande(svg, c.triangles), c.grand) << testing::PrintToString(c);
        EXPECT_LT(svg.size(), 2u << 20) << testing::PrintToString(c);
    }
    fs::remove_all(d);
}

// On each side of both bounds, lowered to 10 triangles (and 20 nodes) for the test: t
// triangles drawn one by one, t + 1 by the outline; the same for 2 t nodes. A setting that
// is not a whole number leaves the threshold where it was.
TEST(Grand, LoweredThresholdSeparatesTheTwoForms) {
    verifier_seuils("dessin_seuil_10",
                    {{10, 0, "10", false}, {11, 0, "10", true}, {1, 17, "10", false},
                     {1, 18, "10", true}, {11, 0, "1e1", false}, {11, 0, "-1", false},
                     {11, 0, "", false}, {1, 0, "0", true}});
}

// The threshold itself: 5,000 triangles drawn one by one, 5,001 by the outline, and so
// 10,000 and 10,001 nodes.
TEST(Grand, DefaultThresholdIsFiveThousandTrianglesOrTenThousandNodes) {
    verifier_seuils("dessin_seuil_5000", {{5000, 0, nullptr, false}, {5001, 0, nullptr, true},
                     {1, 9997, nullptr, false}, {1, 9998, nullptr, true}});
}

// The counts that kgvorn gives for the same mesh: its console's, and kg.mtx's terms by cell
// of `par` x `par`: their number, and whether one of them is inf or nan.
struct Kgvorn {
    int64_t noeuds = 0, triangles = 0, ressorts = 0, repetes = 0, aires_nulles = 0, diagonales = 0;
    int64_t ordre = 0;
    uint64_t termes = 0, termes_ressort = 0, non_finis = 0;
    std::map<std::pair<int64_t, int64_t>, std::pair<uint64_t, bool>> cases;
};

Kgvorn calcul_kgvorn(const fs::path& d, const std::string& maillage) {
    ecrire(d / "maillage.msh", maillage);
    const Resultat k = lancer(d, "--mtx");
    EXPECT_EQ(k.statut, 0) << k.erreur;
    Kgvorn c;
    const auto apres = [&](const std::string& motif) {
        const std::size_t p = k.console.find(motif);
        EXPECT_NE(p, std::string::npos) << motif;
        return p == std::string::npos
                   ? 0
                   : std::strtoll(k.console.c_str() + p + motif.size(), nullptr, 10);
    };
    const auto fois = [&](const std::string& motif) {
        int64_t n = 0;
        for (std::size_t p = k.console.find(motif); p != std::string::npos;
             p = k.console.find(motif, p + 1))
            ++n;
        return n;
    };
    c.noeuds = apres("nombre de nds est");
    c.triangles = apres("nombre des \xE9l\xE9ments est");
    c.ressorts = apres("nbre de nds du bord =");
    c.repetes = fois("ERREUR !!! l'elt ");
    c.aires_nulles = fois("A=0 pour l'");
    c.diagonales = fois("k[i][i] = 0 pour l'elt ");

    std::istringstream mtx(lire(d / "kg.mtx"));
    std::string ligne;
    while (std::getline(mtx, ligne) && ligne[0] == '%') {
    }
    c.ordre = std::strtoll(ligne.c_str(), nullptr, 10);
    const int64_t par = std::max<int64_t>(1, (c.ordre + 239) / 240), n2 = 2 * c.noeuds;
    const auto noter = [&](int64_t i, int64_t j, long double v) {
        auto& [nombre, non_fini] = c.cases[{(i - 1) / par, (j - 1) / par}];
        ++nombre;
        non_fini = non_fini || !std::isfinite(v);
        ++(!std::isfinite(v) ? c.non_finis : i > n2 || j > n2 ? c.termes_ressort : c.termes);
    };
    while (std::getline(mtx, ligne)) {
        char* fin;
        const int64_t i = std::strtoll(ligne.c_str(), &fin, 10), j = std::strtoll(fin, &fin, 10);
        const long double v = std::strtold(fin, nullptr);
        if (v == 0) continue;  // -0, which kg.mtx writes and the picture counts as zero
        noter(i, j, v);
        if (i != j) noter(j, i, v);
    }
    return c;
}

// The outline counted from the mesh itself: the edges that belong to one triangle only.
uint64_t aretes_de_bord(const std::string& maillage) {
    std::map<std::pair<uint64_t, uint64_t>, int> aretes;
    std::istringstream m(maillage.substr(maillage.find("$ELM")));
    std::string ligne;
    std::getline(m, ligne);
    std::getline(m, ligne);
    while (std::getline(m, ligne) && ligne.rfind("$ENDELM", 0) != 0) {
        std::istringstream l(ligne);
        std::vector<uint64_t> v;
        for (uint64_t n; l >> n;) v.push_back(n);
        if (v.size() < 8 || v[1] != 2) continue;
        const uint64_t t[3] = {v[5], v[6], v[7]};
        for (int k = 0; k < 3; ++k)
            if (t[k] != t[(k + 1) % 3]) ++aretes[std::minmax(t[k], t[(k + 1) % 3])];
    }
    return static_cast<uint64_t>(
        std::count_if(aretes.begin(), aretes.end(), [](const auto& a) { return a.second == 1; }));
}

// The cells drawn in the large form: the decade of their count, -1 for a term inf or nan.
std::map<std::pair<int64_t, int64_t>, int> cases_grand(const std::string& svg) {
    std::map<std::pair<int64_t, int64_t>, int> c;
    const auto champ = [&](std::size_t p, const char* nom) {
        const std::size_t q = svg.find(std::string(" ") + nom + "=\"", p);
        return std::strtoll(svg.c_str() + q + std::strlen(nom) + 3, nullptr, 10);
    };
    for (const std::string motif : {"<rect class=\"densite_", "<rect class=\"terme_non_fini\""})
        for (std::size_t p = svg.find(motif); p != std::string::npos; p = svg.find(motif, p + 1)) {
            const int genre = motif.back() == '_' ? std::atoi(svg.c_str() + p + motif.size()) : -1;
            const int64_t x = champ(p, "x"), y = champ(p, "y"), w = champ(p, "width");
            for (int64_t k = x; k < x + w; ++k) c[{y, k}] = genre;
        }
    return c;
}

int decade(uint64_t n) { return n < 10 ? 1 : 1 + decade(n / 10); }

struct Grande {
    const char* nom;
    std::string (*maillage)();
    int64_t seuls, proches;     // the warnings' counts
    uint64_t fermees, ouvertes; // lines of the outline
};

void PrintTo(const Grande& g, std::ostream* os) { *os << g.nom; }

class GrandeForme : public testing::TestWithParam<Grande> {};

// Every count of the legend against kgvorn's console and kg.mtx for the same mesh, the
// outline against the edges counted here, the cells' shades against the terms of kg.mtx;
// the marks and the springs at most as many as their counts, and at least one of each kind
// that there is; the springs' spacing; well-formed, and the same bytes on a second run.
TEST_P(GrandeForme, LegendCellsAndMarksAreWhatKgvornComputes) {
    const Grande& t = GetParam();
    const std::string maillage = t.maillage();
    const fs::path d = scratch(std::string("grand_") + t.nom);
    const std::string seuil = "env KGVORN_DESSIN_SEUIL=0";
    const Resultat r = dessiner(d, maillage, "", seuil);
    ASSERT_EQ(r.statut, 0) << r.erreur;
    const std::string svg = lire(d / "maillage.svg");
    const Kgvorn k = calcul_kgvorn(scratch(std::string("grand_kgvorn_") + t.nom), maillage);
    EXPECT_TRUE(forme_grande(svg, k.triangles));
    EXPECT_TRUE(ascii(svg));
    for (const char* couche : {"plaque", "signales", "ressorts", "noeuds", "matrice",
                               "graduations", "legende"})
        EXPECT_NE(svg.find(std::string("<g id=\"") + couche + "\""), std::string::npos) << couche;

    const auto dit = [&](const std::string& t) {
        EXPECT_NE(svg.find(t), std::string::npos) << "the legend does not say: " << t;
    };
    dit(">" + compte(k.noeuds, "noeud") + ", " + compte(k.triangles, "triangle") + " ; ");
    dit("ressort sous un noeud de y = 0 (" + std::to_string(k.ressorts) + ") ; ");
    dit("sans ressort (" + std::to_string(t.proches) + ")<");
    dit("noeud d'aucun triangle (" + std::to_string(t.seuls) + ")<");
    dit("cercl&#233; (" + std::to_string(k.repetes) + ")<");
    dit("surface nulle (" + std::to_string(k.aires_nulles) + ")<");
    dit("apr&#232;s lui (" + std::to_string(k.diagonales) + ")<");
    const auto combien = [](uint64_t n, const std::string& un, const std::string& plusieurs) {
        return std::to_string(n) + " " + (n > 1 ? plusieurs : un);
    };
    dit("bord : " + combien(aretes_de_bord(maillage), "ar&#234;te", "ar&#234;tes") +
        " d'un seul triangle, en " +
        combien(t.fermees, "ligne ferm&#233;e", "lignes ferm&#233;es") +
        (t.ouvertes > 0 ? " et " + combien(t.ouvertes, "ouverte", "ouvertes") + "," : "<"));
    dit(">terme non nul de k (" + std::to_string(k.termes) +
        ") ; terme non nul d'une ligne ou colonne de ressort (" +
        std::to_string(k.termes_ressort) + ")<");
    dit("terme inf ou nan de k (" + std::to_string(k.non_finis) + ")<");
    const int64_t par = std::max<int64_t>(1, (k.ordre + 239) / 240);
    dit("k d'ordre " + std::to_string(k.ordre) + " = 2 x " + std::to_string(k.noeuds) +
        " noeuds + " + std::to_string(k.ressorts) + " ressorts" +
        (par > 1 ? ", les lignes de kg.vorn ; une case = " + std::to_string(par) + " x " +
                       std::to_string(par) + " termes<"
                 : std::string(", les lignes de kg.vorn ; une case = un terme<")));

    std::map<std::pair<int64_t, int64_t>, int> attendues;
    int decades = 0;
    for (const auto& [c, v] : k.cases) {
        attendues[c] = v.second ? -1 : decade(v.first);
        if (!v.second) decades = std::max(decades, decade(v.first));
    }
    EXPECT_TRUE(cases_grand(svg) == attendues) << "the cells differ from kg.mtx's terms";
    for (int i = 1; i <= decades + 1; ++i)  // a key for each shade drawn, and no more
        EXPECT_EQ(compter(svg, "cle_densite_" + std::to_string(i)), i <= decades ? 1u : 0u) << i;

    // The marks: some of each kind there is, never more than there are.
    for (const auto& [classe, nombre] :
         {std::pair<const char*, int64_t>{"repete", k.repetes}, {"aire_nulle", k.aires_nulles},
          {"diagonale", k.diagonales}, {"seul", t.seuls}, {"proche", t.proches}}) {
        const std::size_t n = compter(svg, classe);
        EXPECT_LE(n, static_cast<std::size_t>(nombre)) << classe;
        EXPECT_GE(n, nombre > 0 ? 1u : 0u) << classe;
    }
    // The springs: from left to right, at least 12 units apart, as many as the legend says.
    const std::vector<double> xs = [&] {
        std::vector<double> v;
        const std::string motif = "<path class=\"ressort\" d=\"M";
        for (std::size_t p = svg.find(motif); p != std::string::npos; p = svg.find(motif, p + 1))
            v.push_back(std::strtod(svg.c_str() + p + motif.size(), nullptr));
        return v;
    }();
    EXPECT_GE(xs.size(), k.ressorts > 0 ? 1u : 0u);
    EXPECT_LE(xs.size(), static_cast<std::size_t>(k.ressorts));
    dit(") ; " + combien(xs.size(), "dessin&#233;", "dessin&#233;s") + ", &#224; 12 unit&#233;s");
    for (std::size_t i = 1; i < xs.size(); ++i) EXPECT_GE(xs[i] - xs[i - 1], 11.95) << i;
#ifdef KGVORN_XMLLINT
    bien_forme(d / "maillage.svg");
#endif
    ASSERT_EQ(dessiner(d, maillage, "", seuil).statut, 0);
    EXPECT_TRUE(lire(d / "maillage.svg") == svg) << "a second run wrote other bytes";
    fs::remove_all(d);
}

template <const char* dossier>
std::string fichier() {
    return lire(fs::path(KGVORN_SOURCE) / dossier / "maillage.msh");
}
constexpr char carre[] = "tests/cas/carre", noeuds_isoles[] = "tests/cas/noeuds_isoles",
               presque[] = "tests/cas/presque_sur_le_bord", tournee[] = "tests/cas/plaque_tournee",
               repete[] = "tests/cas/noeud_repete", surface[] = "tests/cas/surface_nulle",
               hors_double[] = "tests/cas/aire_hors_double", trouee[] = "examples/plaque_trouee",
               marques[] = "tests/dessin/grand_marques";

INSTANTIATE_TEST_SUITE_P(
    , GrandeForme,
    testing::Values(Grande{"carre", fichier<carre>, 0, 0, 1, 0},
                    Grande{"noeuds_isoles", fichier<noeuds_isoles>, 2, 0, 1, 0},
                    Grande{"presque_sur_le_bord", fichier<presque>, 0, 1, 1, 0},
                    Grande{"plaque_tournee", fichier<tournee>, 0, 11, 1, 0},
                    Grande{"noeud_repete", fichier<repete>, 1, 0, 0, 0},
                    Grande{"surface_nulle", fichier<surface>, 0, 0, 1, 0},
                    Grande{"aire_hors_double", fichier<hors_double>, 0, 0, 1, 0},
                    Grande{"plaque_trouee", fichier<trouee>, 0, 0, 2, 0},
                    Grande{"grand_marques", fichier<marques>, 1, 1, 3, 1},
                    // 900 nodes, cells of 8 x 8 terms: two decades of shades.
                    Grande{"plaque", maillage_plaque, 0, 0, 1, 0},
                    // 200 springs 5.9 units apart on the page: one in two or three drawn.
                    Grande{"bande", [] { return grille(200, 2, 1, 0); }, 0, 0, 1, 0}),
    [](const testing::TestParamInfo<Grande>& i) { return std::string(i.param.nom); });

}  // namespace
