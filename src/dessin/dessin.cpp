// The SVG picture of a run. The text is ASCII: the French letters of the legend are
// written as character references, so that the file reads the same in any viewer or
// editor whatever encoding it assumes. Coordinates are rounded to a tenth of a unit of a
// picture some 1200 units wide, and nothing in the file depends on the time or the
// machine: the same mesh gives the same bytes. Past a few thousand triangles the plate is
// drawn by its outline and the matrix by the count of terms in each cell (the large form).
#include "dessin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model.h"
#include "plumbing.h"
#include "stiffness.h"

namespace {

Sortie s;

void mettre(const std::string& t) { ecrire(s, t.data(), t.size()); }

// ISO-8859-1 text as XML character data: each letter beyond ASCII is its own code point.
std::string texte(const std::string& t) {
    std::string r;
    for (const char o : t) {
        const unsigned char c = static_cast<unsigned char>(o);
        if (c == '&') r += "&amp;";
        else if (c == '<') r += "&lt;";
        else if (c == '>') r += "&gt;";
        else if (c >= 0x80) r += "&#" + std::to_string(c) + ";";
        else r += o;
    }
    return r;
}

// A length of the picture to a tenth of a unit, with no "-0" and no trailing ".0".
std::string nb(double v) {
    if (!(v > -1e6 && v < 1e6)) v = v > 0 ? 1e6 : (v < 0 ? -1e6 : 0);  // NaN gives 0
    double r = std::round(v * 10) / 10;
    if (r == 0) r = 0;
    char t[32];
    int n = std::snprintf(t, sizeof t, "%.1f", r);
    if (n >= 2 && t[n - 1] == '0' && t[n - 2] == '.') n -= 2;
    return std::string(t, static_cast<std::size_t>(n));
}

// A scale factor, to four significant digits.
std::string facteur(double v) {
    char t[32];
    const int n = std::snprintf(t, sizeof t, "%.4g", v);
    return std::string(t, static_cast<std::size_t>(n));
}

double borner(double v, double bas, double haut) { return v < bas ? bas : (v > haut ? haut : v); }

// Where things stand on the page. The plate is drawn beside the matrix, or above it when
// it is much wider than tall (a strip beside the matrix would fill a tenth of its height).
constexpr double bord = 20;                   // margin around everything
constexpr double larg_p = 640, haut_p = 480;  // the largest the plate is drawn beside
constexpr double haut_titre = 34;             // a panel's title, clear of the top nodes' numbers
constexpr double haut_ressort = 18;           // a spring symbol below its node, at most
constexpr double X0 = bord, Y0 = bord + haut_titre;  // top left corner of the plate
constexpr double cote_m = 480;                // the matrix square
constexpr double marge_m = 48;                // room for the node numbers left of it
constexpr double haut_grad = 14;              //   and above it
constexpr double largeur = X0 + larg_p + marge_m + cote_m + bord;
constexpr double larg_dessus = largeur - 2 * bord;  // the plate's width when above
constexpr int cases_max = 240;                // cells of the matrix picture on each side
constexpr int numeros_max = 200;              // numbers are written up to this many items
constexpr int graduations_max = 8;            // node numbers along each side of the matrix

// Past seuil_defaut triangles, or twice as many nodes, the plate is no longer drawn triangle
// by triangle: at a million nodes that file took 135 MB, which a browser is slow to open and
// shows as a blur, each triangle smaller than a pixel. The large form draws what a reader
// checks first at that size, in a file whose size hardly grows with the mesh: the outline,
// the springs and the marks each thinned to what the page can tell apart, and the matrix's
// terms counted by cell. The environment's KGVORN_DESSIN_SEUIL, a number of triangles,
// takes the place of seuil_defaut: so the tests draw the large form of a ten-line mesh, in a
// golden small enough to read.
constexpr int64_t seuil_defaut = 5000;
constexpr double pas_contour = 0.5;  // the outline leaves out points closer to the last one
constexpr double pas_marque = 4;     // one mark of a kind in each square this wide
constexpr double pas_ressort = 12;   // springs drawn at least this far apart

int64_t seuil_triangles() {
    const char* v = std::getenv("KGVORN_DESSIN_SEUIL");
    const std::size_t n = v != nullptr ? std::strlen(v) : 0;
    if (n == 0 || n > 15 || std::strspn(v, "0123456789") != n) return seuil_defaut;
    return std::strtoll(v, nullptr, 10);
}

// A length of the page from the plate's extended reals: what lies far beyond the page (or
// is not a number, as an infinite extent times a zero scale) is held at its edge.
double page(long double v) {
    if (v > -1e6L && v < 1e6L) return static_cast<double>(v);
    return v > 0 ? 1e6 : (v < 0 ? -1e6 : 0);
}

// The plate to the page: scale and the corner (bx, hy) at (X0, Y0), y pointing down.
struct Echelle {
    long double bx, hy, f;
    double px(uint64_t n) const { return page(X0 + (x[n] - bx) * f); }
    double py(uint64_t n) const { return page(Y0 + (hy - y[n]) * f); }
};

std::string point(const Echelle& m, uint64_t n) { return nb(m.px(n)) + "," + nb(m.py(n)); }

// What the assembly reported on a triangle, one mark each, so that a triangle reported
// for several reasons shows them all: the diagonal's wide halo, the zero area's line over
// it, and a ring round the node that a triangle names twice (such a triangle has no area:
// its outline alone would hide one mark under the other).
struct Signale {
    uint8_t drapeau;
    const char* classe;
};
constexpr Signale signales_elt[] = {{elt_diagonale, "diagonale"}, {elt_aire_nulle, "aire_nulle"}};

uint64_t noeud_repete(uint64_t j) {
    return elt[j][1] == elt[j][2] || elt[j][1] == elt[j][3] ? elt[j][1] : elt[j][2];
}

// What the matrix picture shows, counted while its cells are filled.
struct Motif {
    int64_t ordre_k;       // 2 n + b, the rows of kg.vorn
    int64_t par_case;      // rows and columns of k in one cell
    int cases;             // cells on each side
    uint64_t termes, termes_ressort;  // finite non-zero terms
    uint64_t non_finis;    // terms that are inf or nan
    uint64_t demi;         // half-bandwidth of the nodes' block
    uint64_t demi_ressort; // farthest spring coupling from the diagonal
    int decades;           // digits of the largest count of a cell (the large form's shades)
};

// 0 empty, 1 a node term, 2 a spring term, 3 a term that is inf or nan: a cell shows the
// highest of its terms. The large form shows instead how many non-zero terms it holds.
uint8_t cellule[cases_max][cases_max];
uint64_t compte[cases_max][cases_max];
const char* const classe_cellule[] = {"", "terme", "terme_ressort", "terme_non_fini"};

int decade(uint64_t n) {
    int d = 1;
    for (; n >= 10; n /= 10) ++d;
    return d;
}

Motif remplir() {
    Motif m{};
    const int64_t n2 = static_cast<int64_t>(ddl_noeuds());
    m.ordre_k = static_cast<int64_t>(ordre_k());
    m.par_case = (m.ordre_k + cases_max - 1) / cases_max;
    if (m.par_case == 0) m.par_case = 1;
    m.cases = static_cast<int>((m.ordre_k + m.par_case - 1) / m.par_case);
    const auto noter = [&](int64_t r, int64_t c, bool fini) {
        const bool ressort = r > n2 || c > n2;
        const int64_t i = (r - 1) / m.par_case, j = (c - 1) / m.par_case;
        uint8_t& v = cellule[i][j];
        const uint8_t genre = !fini ? 3 : ressort ? 2 : 1;
        if (genre > v) v = genre;
        ++compte[i][j];
        ++(!fini ? m.non_finis : ressort ? m.termes_ressort : m.termes);
        const uint64_t ecart = static_cast<uint64_t>(r > c ? r - c : c - r);
        if (!ressort) {
            if (ecart > m.demi) m.demi = ecart;
        } else if (r != c && ecart > m.demi_ressort) {
            m.demi_ressort = ecart;
        }
    };
    for (int64_t r = 1; r <= m.ordre_k; ++r) {
        const LigneK l = ligne_de_k(static_cast<uint64_t>(r));
        for (std::size_t i = 0; i < l.n; ++i)
            if (l.c[i] <= m.ordre_k && l.v[i] != 0) noter(r, l.c[i], std::isfinite(l.v[i]));
    }
    for (int i = 0; i < m.cases; ++i)
        for (int j = 0; j < m.cases; ++j)
            if (compte[i][j] > 0) m.decades = std::max(m.decades, decade(compte[i][j]));
    return m;
}

// The rules both forms share, before and after their own.
const char* const style_tete = "<style>\n"
                               ".fond { fill: #ffffff; }\n"
                               ".titre { font: bold 15px sans-serif; fill: #222222; }\n"
                               ".legende { font: 12px sans-serif; fill: #222222; }\n";
const char* const style_noeuds =
    ".ressort, .cle_ressort { fill: none; stroke: #2e7d32; stroke-width: 1.2; "
    "stroke-linejoin: round; }\n"
    ".proche, .cle_proche { fill: #ff7f00; stroke: #7a3d00; stroke-width: 0.8; }\n"
    ".seul, .cle_seul { fill: #00bcd4; stroke: #005f6b; stroke-width: 0.8; }\n";
const char* const style_pied = ".terme_non_fini, .cle_terme_non_fini { fill: #d81b60; }\n"
                               ".graduation { stroke: #888888; stroke-width: 1; }\n"
                               ".num_graduation { font: 9px sans-serif; fill: #555555; }\n"
                               ".bande_ressort { fill: #dcefdc; }\n"
                               ".cadre { fill: none; stroke: #888888; stroke-width: 1; }\n"
                               "</style>\n";

void style(double trait, double police) {
    mettre(std::string(style_tete) +
           ".triangle, .cle_triangle { fill: #cfe0f0; stroke: #4a6f94; stroke-width: " + nb(trait) +
           "; stroke-linejoin: round; }\n"
           ".repete, .cle_repete { fill: none; stroke: #8e24aa; }\n"
           ".aire_nulle, .cle_aire_nulle { fill: #e53935; stroke: #e53935; }\n"
           ".diagonale, .cle_diagonale { fill: #fbc02d; stroke: #c49000; }\n"
           ".repete, .aire_nulle, .cle_repete, .cle_aire_nulle, .cle_diagonale "
           "{ stroke-width: 2.5; }\n"
           ".diagonale { stroke-width: 5; }\n"
           ".repete, .aire_nulle, .diagonale, .cle_repete, .cle_aire_nulle, .cle_diagonale "
           "{ stroke-linejoin: round; }\n" +
           style_noeuds +
           ".num_noeud { font: " + nb(police) + "px sans-serif; fill: #1a1a1a; }\n"
           ".num_triangle { font: " + nb(police) +
           "px sans-serif; fill: #4a6f94; text-anchor: middle; }\n"
           ".terme, .cle_terme { fill: #1f3b73; }\n"
           ".terme_ressort, .cle_terme_ressort { fill: #2e7d32; }\n" +
           style_pied);
}

// The large form's: the plate's outline filled even-odd, so that its holes stay white; the
// reported triangles as dots; a shade of blue for each decade of the count of a cell, from
// pale for 1 to 9 terms to the dark of the full form for the most there are.
void style_grand(int decades) {
    std::string t = std::string(style_tete) +
                    ".contour, .cle_contour { fill: #cfe0f0; fill-rule: evenodd; stroke: #4a6f94; "
                    "stroke-width: 0.8; stroke-linejoin: round; }\n"
                    ".repete, .cle_repete { fill: none; stroke: #8e24aa; stroke-width: 2; }\n"
                    ".aire_nulle, .cle_aire_nulle { fill: #e53935; stroke: #7f1d1b; "
                    "stroke-width: 0.8; }\n"
                    ".diagonale, .cle_diagonale { fill: #fbc02d; stroke: #c49000; "
                    "stroke-width: 1.5; }\n" +
                    style_noeuds;
    constexpr int clair[3] = {0xc6, 0xd6, 0xee}, fonce[3] = {0x1f, 0x3b, 0x73};
    for (int d = 1; d <= decades; ++d) {
        const double f = decades > 1 ? double(d - 1) / (decades - 1) : 1;
        char c[8];
        std::snprintf(c, sizeof c, "#%02x%02x%02x",
                      static_cast<int>(std::lround(clair[0] + (fonce[0] - clair[0]) * f)),
                      static_cast<int>(std::lround(clair[1] + (fonce[1] - clair[1]) * f)),
                      static_cast<int>(std::lround(clair[2] + (fonce[2] - clair[2]) * f)));
        const std::string n = std::to_string(d);
        t += ".densite_" + n + ", .cle_densite_" + n + " { fill: " + c + "; }\n";
    }
    mettre(t + style_pied);
}

// A spring under the point (px, py), `haut` tall down to its ground line: a zigzag of
// half-width a between two straight ends.
std::string ressort(const char* classe, double px, double py, double a, double haut) {
    const double u = haut / 18;
    const std::string h = nb(a), l = nb(2 * a), g = nb(a + 2), gl = nb(2 * a + 4);
    const std::string v = nb(3 * u), d = nb(1.5 * u), t = nb(3 * u);
    return "<path class=\"" + std::string(classe) + "\" d=\"M" + nb(px) + " " + nb(py) +
           "v" + v + "l" + h + " " + d + "l-" + l + " " + t + "l" + l + " " + t + "l-" + l + " " +
           t + "l" + h + " " + d + "v" + v + "m-" + g + " 0h" + gl + "\"/>\n";
}

std::string cercle(const std::string& classe, double cx, double cy, double r) {
    return "<circle class=\"" + classe + "\" cx=\"" + nb(cx) + "\" cy=\"" + nb(cy) + "\" r=\"" +
           nb(r) + "\"/>\n";
}

// The step between the node numbers along the matrix: 1, 2, 5, 10, 20, 50 ... so that
// there are at most graduations_max of them.
int64_t pas_graduation(int64_t n) {
    for (int64_t p = 1;; p *= 10)
        for (const int64_t f : {1, 2, 5})
            if (n / (p * f) <= graduations_max) return p * f;
}

// Where the parts of this picture stand and how large its strokes are, from the plate's
// extent and its number of triangles.
struct Page {
    Echelle m;             // the plate to the page
    double pw, ph;         // the plate's width and height on the page
    double trait, police, rayon;  // triangle outline, numbers, node marks
    double haut_r;         // a spring's height
    double demi_ressort;   // a spring's half-width
    double XM, YM;         // top left corner of the matrix
    double titre_m;        // top of the matrix's title
    double Yl;             // first line of the legend
    double hauteur;        // the page's height
};

Page mettre_en_page(const Examen& e, int lignes) {
    Page g{};
    // The plate's scale: the larger of its extents fills its box, the aspect stays true. A
    // plate more than three times wider than tall goes above the matrix, across the page.
    const long double w = e.hx - e.bx, h = e.hy - e.by;
    const bool dessus = w > 0 && w > 3 * h;
    const double bl = dessus ? larg_dessus : larg_p, bh = haut_p;
    long double f = 1;
    if (w > 0 && h > 0) f = bl / w < bh / h ? bl / w : bh / h;
    else if (w > 0) f = bl / w;
    else if (h > 0) f = bh / h;
    g.m = Echelle{e.bx, e.hy, f};
    g.pw = page(w * f);
    g.ph = page(h * f);
    // A triangle's typical size on the page sets the line width, the numbers and the marks;
    // the springs are at most a quarter of the plate's height, so that a strip is not
    // drawn as a band of springs.
    const double taille = std::sqrt(borner(g.pw, 1, bl) * borner(g.ph, 1, bh) /
                                    static_cast<double>(nbelts > 0 ? nbelts : 1));
    g.trait = borner(taille / 40, 0.15, 0.8);
    g.police = borner(taille * 0.28, 4, 12);
    g.rayon = borner(taille * 0.2, 1.5, 4);
    g.haut_r = borner(g.ph / 4, 6, haut_ressort);
    g.demi_ressort = borner(taille * 0.3, 1, g.haut_r / 4);

    // The matrix beside the plate, or under it with its title.
    const double bas_plaque = Y0 + borner(g.ph, 0, bh) + g.haut_r;
    g.XM = dessus ? X0 + marge_m : X0 + larg_p + marge_m;
    g.titre_m = dessus ? bas_plaque + 24 : bord;
    g.YM = g.titre_m + haut_titre + haut_grad;
    const double haut_legende = 18.0 * lignes;
    g.Yl = (dessus ? g.YM : Y0) + (dessus ? cote_m : borner(g.ph, 0, bh) + g.haut_r) + 24;
    if (g.Yl < g.YM + cote_m + 24) g.Yl = g.YM + cote_m + 24;
    g.hauteur = g.Yl + haut_legende + bord;
    return g;
}

// The XML declaration, the page, its style, its background and the two panels' titles.
void ecrire_tete(const Page& g, const std::function<void()>& regles) {
    mettre("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + nb(largeur) + "\" height=\"" +
           nb(g.hauteur) + "\" viewBox=\"0 0 " + nb(largeur) + " " + nb(g.hauteur) + "\">\n"
           "<title>" + texte("kgvorn-dessin : maillage.msh et la matrice k") + "</title>\n");
    regles();
    mettre("<rect class=\"fond\" x=\"0\" y=\"0\" width=\"" + nb(largeur) + "\" height=\"" +
           nb(g.hauteur) + "\"/>\n");
    mettre("<text class=\"titre\" x=\"" + nb(X0) + "\" y=\"" + nb(bord + 14) + "\">" +
           texte("La plaque lue dans maillage.msh") + "</text>\n");
    mettre("<text class=\"titre\" x=\"" + nb(g.XM - marge_m) + "\" y=\"" + nb(g.titre_m + 14) +
           "\">" + texte("La matrice k, num\xE9rot\xE9" "e comme kg.vorn") + "</text>\n");
}

// The plate: its triangles, what the assembly reported on them, the springs, the marked
// nodes, and the numbers of triangles and nodes when there are few enough of them.
void dessiner_plaque(const Page& g) {
    const Echelle& m = g.m;
    mettre("<g id=\"plaque\">\n");
    for (int64_t j = 1; j <= nbelts; ++j)
        mettre("<polygon class=\"triangle\" points=\"" + point(m, elt[j][1]) + " " +
               point(m, elt[j][2]) + " " + point(m, elt[j][3]) + "\"/>\n");
    mettre("</g>\n<g id=\"signales\">\n");
    for (const Signale& sg : signales_elt)
        for (int64_t j = 1; j <= nbelts; ++j)
            if (elt_signale[j] & sg.drapeau)
                mettre("<polygon class=\"" + std::string(sg.classe) + "\" points=\"" +
                       point(m, elt[j][1]) + " " + point(m, elt[j][2]) + " " +
                       point(m, elt[j][3]) + "\"/>\n");
    for (int64_t j = 1; j <= nbelts; ++j)
        if (elt_signale[j] & elt_repete) {
            const uint64_t r = noeud_repete(static_cast<uint64_t>(j));
            mettre(cercle("repete", m.px(r), m.py(r), g.rayon * 2.5));
        }
    mettre("</g>\n<g id=\"ressorts\">\n");
    for (int64_t i = 1; i <= nbnds; ++i)
        if (a_ressort(static_cast<uint64_t>(i)))
            mettre(ressort("ressort", m.px(i), m.py(i), g.demi_ressort, g.haut_r));
    mettre("</g>\n<g id=\"noeuds\">\n");
    for (int64_t i = 1; i <= nbnds; ++i)
        for (const uint8_t marque : {nd_proche, nd_seul})
            if (nd_etat[i] & marque)
                mettre(cercle(marque == nd_seul ? "seul" : "proche", m.px(i), m.py(i),
                              marque == nd_seul ? g.rayon : g.rayon * 1.5));
    mettre("</g>\n<g id=\"numeros\">\n");
    if (nbelts <= numeros_max)
        for (int64_t j = 1; j <= nbelts; ++j) {
            const double cx = (m.px(elt[j][1]) + m.px(elt[j][2]) + m.px(elt[j][3])) / 3;
            const double cy = (m.py(elt[j][1]) + m.py(elt[j][2]) + m.py(elt[j][3])) / 3;
            mettre("<text class=\"num_triangle\" x=\"" + nb(cx) + "\" y=\"" +
                   nb(cy + g.police * 0.35) + "\">" + std::to_string(elt[j][0]) + "</text>\n");
        }
    if (nbnds <= numeros_max)
        for (int64_t i = 1; i <= nbnds; ++i)
            mettre("<text class=\"num_noeud\" x=\"" + nb(m.px(i) + 2) + "\" y=\"" +
                   nb(m.py(i) - 2) + "\">" + std::to_string(i) + "</text>\n");
    mettre("</g>\n");
}

// The plate's outline: the edges that belong to one triangle only, joined into lines node to
// node, so that its holes, its slits and a mesh in pieces show.
struct Bord {
    uint64_t aretes = 0;
    std::vector<uint64_t> noeuds;   // the lines one after the other, by their nodes
    std::vector<std::size_t> debut; // where each line starts in noeuds, and one past the last
    uint64_t fermees = 0, ouvertes = 0;
};

Bord trouver_bord() {
    const uint64_t n = static_cast<uint64_t>(nbnds);
    // Every edge of every triangle filed under its lower node: an edge filed there once is
    // on the outline. A triangle that names a node twice has one edge twice, and no other.
    // The other node in 32 bits, as k's columns are: the largest table here.
    std::vector<uint64_t> debut(n + 2, 0);
    std::vector<uint32_t> autre;
    const auto arete = [](int64_t j, int k) {
        const uint64_t a = elt[j][1 + k], b = elt[j][1 + (k + 1) % 3];
        return a < b ? std::make_pair(a, b) : std::make_pair(b, a);
    };
    for (int64_t j = 1; j <= nbelts; ++j)
        for (int k = 0; k < 3; ++k)
            if (const auto [a, b] = arete(j, k); a != b) ++debut[a + 1];
    for (uint64_t a = 1; a <= n + 1; ++a) debut[a] += debut[a - 1];
    autre.resize(debut[n + 1]);
    {
        std::vector<uint64_t> p(debut.begin(), debut.end() - 1);
        for (int64_t j = 1; j <= nbelts; ++j)
            for (int k = 0; k < 3; ++k)
                if (const auto [a, b] = arete(j, k); a != b)
                    autre[p[a]++] = static_cast<uint32_t>(b);
    }
    std::vector<std::pair<uint64_t, uint64_t>> aretes;
    std::vector<uint64_t> degre(n + 2, 0);  // outline edges at each node
    for (uint64_t a = 1; a <= n; ++a) {
        std::sort(autre.begin() + debut[a], autre.begin() + debut[a + 1]);
        for (uint64_t p = debut[a], q; p < debut[a + 1]; p = q) {
            for (q = p + 1; q < debut[a + 1] && autre[q] == autre[p];) ++q;
            if (q == p + 1) {
                aretes.emplace_back(a, autre[p]);
                ++degre[a];
                ++degre[autre[p]];
            }
        }
    }
    std::vector<uint32_t>().swap(autre);

    // The edges at each node, then the lines walked along them: first from the nodes where
    // an odd number of them meet (a line can only end there: at an edge of three triangles
    // or more), then round the loops that are left, each from its lowest node.
    std::fill(debut.begin(), debut.end(), 0);
    for (uint64_t a = 1; a <= n; ++a) debut[a + 1] = debut[a] + degre[a];
    std::vector<uint64_t> par_noeud(debut[n + 1]), suivant(debut.begin(), debut.end() - 1);
    for (uint64_t i = 0; i < aretes.size(); ++i) {
        par_noeud[suivant[aretes[i].first]++] = i;
        par_noeud[suivant[aretes[i].second]++] = i;
    }
    std::copy(debut.begin(), debut.end() - 1, suivant.begin());
    std::vector<bool> pris(aretes.size(), false);
    const auto reste = [&](uint64_t v) {
        while (suivant[v] < debut[v + 1] && pris[par_noeud[suivant[v]]]) ++suivant[v];
        return suivant[v] < debut[v + 1];
    };
    Bord b;
    b.aretes = aretes.size();
    for (int tour = 0; tour < 2; ++tour)
        for (uint64_t v = 1; v <= n; ++v)
            while ((tour == 1 || degre[v] % 2 == 1) && reste(v)) {
                b.debut.push_back(b.noeuds.size());
                b.noeuds.push_back(v);
                for (uint64_t u = v; reste(u);) {
                    const uint64_t i = par_noeud[suivant[u]];
                    pris[i] = true;
                    u = aretes[i].first == u ? aretes[i].second : aretes[i].first;
                    b.noeuds.push_back(u);
                }
                ++(b.noeuds.back() == v ? b.fermees : b.ouvertes);
            }
    b.debut.push_back(b.noeuds.size());
    return b;
}

// One mark of a kind in each square of pas_marque of the page, the first that falls there:
// where the things are, as many as the eye tells apart, in a file that stays small.
struct Marques {
    std::unordered_set<uint64_t> vues;
    bool nouvelle(double px, double py) {
        const auto c = [](double v) {
            return static_cast<uint64_t>(std::floor(v / pas_marque) + 1e6);  // v within 1e6
        };
        return vues.insert(c(px) * 4000000 + c(py)).second;
    }
};

// The large form's plate: the outline, the reported triangles as dots at their centres and a
// ring round a node named twice, the springs at least pas_ressort apart, the marked nodes.
// Returns the springs drawn.
uint64_t dessiner_bord(const Page& g, const Bord& b) {
    const Echelle& m = g.m;
    // Every line in one path filled even-odd, so that a hole is white: a line that does not
    // close is closed by the fill alone, across the edge of three triangles that ends it
    // (most often), and left open by the stroke. A point closer than pas_contour to the
    // last one kept is left out, and a loop that the page shows as a point is drawn once
    // in its square of the page.
    std::string lignes;
    Marques points;
    for (std::size_t l = 0; l + 1 < b.debut.size(); ++l) {
        const std::size_t d = b.debut[l], f = b.debut[l + 1];
        const bool fermee = b.noeuds[f - 1] == b.noeuds[d];
        double lx = m.px(b.noeuds[d]), ly = m.py(b.noeuds[d]);
        std::string t = "M" + nb(lx) + "," + nb(ly);
        std::size_t gardes = 1;
        for (std::size_t p = d + 1; p + (fermee ? 1 : 0) < f; ++p) {
            const double qx = m.px(b.noeuds[p]), qy = m.py(b.noeuds[p]);
            if (std::fabs(qx - lx) < pas_contour && std::fabs(qy - ly) < pas_contour && p + 1 < f)
                continue;
            t += " " + nb(qx) + "," + nb(qy);
            lx = qx;
            ly = qy;
            ++gardes;
        }
        if (!fermee) lignes += t + "\n";
        else if (gardes > 1) lignes += t + "Z\n";
        else if (points.nouvelle(lx, ly)) lignes += t + "h0.5v0.5h-0.5Z\n";
    }
    mettre("<g id=\"plaque\">\n");
    if (!lignes.empty()) mettre("<path class=\"contour\" d=\"" + lignes + "\"/>\n");

    mettre("</g>\n<g id=\"signales\">\n");
    for (const Signale& sg : signales_elt) {
        Marques vues;
        for (int64_t j = 1; j <= nbelts; ++j)
            if (elt_signale[j] & sg.drapeau) {
                const double cx = (m.px(elt[j][1]) + m.px(elt[j][2]) + m.px(elt[j][3])) / 3;
                const double cy = (m.py(elt[j][1]) + m.py(elt[j][2]) + m.py(elt[j][3])) / 3;
                if (vues.nouvelle(cx, cy))
                    mettre(cercle(sg.classe, cx, cy, sg.drapeau == elt_diagonale ? 3.5 : 2.5));
            }
    }
    Marques repetes;
    for (int64_t j = 1; j <= nbelts; ++j)
        if (elt_signale[j] & elt_repete) {
            const uint64_t r = noeud_repete(static_cast<uint64_t>(j));
            if (repetes.nouvelle(m.px(r), m.py(r))) mettre(cercle("repete", m.px(r), m.py(r), 5));
        }

    // The springs from left to right, each drawn at its node unless the last one drawn is
    // closer than pas_ressort.
    mettre("</g>\n<g id=\"ressorts\">\n");
    std::vector<std::pair<double, double>> r;
    for (int64_t i = 1; i <= nbnds; ++i)
        if (a_ressort(static_cast<uint64_t>(i))) r.emplace_back(m.px(i), m.py(i));
    std::sort(r.begin(), r.end());
    uint64_t dessines = 0;
    double dernier = 0;
    for (const auto& [px, py] : r)
        if (dessines == 0 || px >= dernier + pas_ressort) {
            dernier = px;
            ++dessines;
            mettre(ressort("ressort", px, py, std::min(3.0, g.haut_r / 4), g.haut_r));
        }

    mettre("</g>\n<g id=\"noeuds\">\n");
    for (const uint8_t marque : {nd_proche, nd_seul}) {
        Marques vues;
        for (int64_t i = 1; i <= nbnds; ++i)
            if ((nd_etat[i] & marque) && vues.nouvelle(m.px(i), m.py(i)))
                mettre(cercle(marque == nd_seul ? "seul" : "proche", m.px(i), m.py(i),
                              marque == nd_seul ? 2.5 : 3.5));
    }
    mettre("</g>\n");
    return dessines;
}

// The matrix: one cell a term, or par_case x par_case terms, drawn in cell units; the
// cells of a row that touch and are alike are one rectangle. The full form shows the kind
// of the terms in each cell, the large form how many there are, by decade.
void dessiner_matrice(const Page& g, const Motif& mt, bool grand) {
    const double unite = mt.cases > 0 ? cote_m / mt.cases : cote_m;
    mettre("<g id=\"matrice\" transform=\"translate(" + nb(g.XM) + " " + nb(g.YM) + ") scale(" +
           facteur(unite) + ")\" shape-rendering=\"crispEdges\">\n");
    if (nds_bord > 0) {
        const int64_t d = static_cast<int64_t>(ddl_noeuds()) / mt.par_case, n = mt.cases - d;
        mettre("<rect class=\"bande_ressort\" x=\"0\" y=\"" + std::to_string(d) + "\" width=\"" +
               std::to_string(mt.cases) + "\" height=\"" + std::to_string(n) + "\"/>\n");
        mettre("<rect class=\"bande_ressort\" x=\"" + std::to_string(d) + "\" y=\"0\" width=\"" +
               std::to_string(n) + "\" height=\"" + std::to_string(mt.cases) + "\"/>\n");
    }
    // 0 for an empty cell; in the large form -1 for a term inf or nan, else the decade.
    const auto genre = [&](int r, int c) {
        if (!grand) return static_cast<int>(cellule[r][c]);
        return cellule[r][c] == 3 ? -1 : compte[r][c] > 0 ? decade(compte[r][c]) : 0;
    };
    for (int r = 0; r < mt.cases; ++r)
        for (int c = 0; c < mt.cases;) {
            const int v = genre(r, c);
            int fin = c + 1;
            while (fin < mt.cases && genre(r, fin) == v) ++fin;
            const std::string classe = !grand ? classe_cellule[v]
                                       : v < 0 ? "terme_non_fini"
                                               : "densite_" + std::to_string(v);
            if (v != 0)
                mettre("<rect class=\"" + classe + "\" x=\"" + std::to_string(c) + "\" y=\"" +
                       std::to_string(r) + "\" width=\"" + std::to_string(fin - c) +
                       "\" height=\"1\"/>\n");
            c = fin;
        }
    mettre("</g>\n<rect class=\"cadre\" x=\"" + nb(g.XM) + "\" y=\"" + nb(g.YM) + "\" width=\"" +
           nb(cote_m) + "\" height=\"" + nb(cote_m) + "\"/>\n");
}

// Node numbers along the top and the left of the matrix, at the middle of a node's two
// rows (2 n - 1 and 2 n), every round step: where a user finds a node's rows.
void graduer(const Page& g, const Motif& mt) {
    mettre("<g id=\"graduations\">\n");
    const double unite = mt.cases > 0 ? cote_m / mt.cases : cote_m;
    const double par_ligne = unite / static_cast<double>(mt.par_case);
    const int64_t pas = pas_graduation(nbnds);
    for (int64_t i = pas; i <= nbnds; i += pas) {
        const double q = static_cast<double>(ddl_x(static_cast<uint64_t>(i))) * par_ligne;
        const std::string n = std::to_string(i);
        mettre("<path class=\"graduation\" d=\"M" + nb(g.XM + q) + " " + nb(g.YM - 4) + "v4M" +
               nb(g.XM - 4) + " " + nb(g.YM + q) + "h4\"/>\n");
        mettre("<text class=\"num_graduation\" x=\"" + nb(g.XM + q) + "\" y=\"" +
               nb(g.YM - 6) + "\" text-anchor=\"middle\">" + n + "</text>\n");
        mettre("<text class=\"num_graduation\" x=\"" + nb(g.XM - 6) + "\" y=\"" +
               nb(g.YM + q + 3) + "\" text-anchor=\"end\">" + n + "</text>\n");
    }
    mettre("</g>\n");
}

// What the large form thinned, for its legend: the outline found, the springs drawn.
struct Grand {
    int64_t seuil;
    const Bord* bord;
    uint64_t ressorts;
};

// The legend: a key and a count for each kind of thing, the extents, the matrix in words.
// In the large form, what was thinned and how, and the key of the shades.
void legender(const Page& g, const Examen& e, const Motif& mt, const Grand* gr) {
    int64_t signales[3] = {0, 0, 0};
    for (int64_t j = 1; j <= nbelts; ++j) {
        signales[0] += (elt_signale[j] & elt_repete) != 0;
        signales[1] += (elt_signale[j] & elt_aire_nulle) != 0;
        signales[2] += (elt_signale[j] & elt_diagonale) != 0;
    }
    mettre("<g id=\"legende\">\n");
    double yl = g.Yl;
    // The key of a line: a spring, a dot for what is a dot on the page, else a square.
    const auto cle = [&](const std::string& c, double x) {
        const bool rond = c == "cle_proche" || c == "cle_seul" || c == "cle_repete" ||
                          (gr != nullptr && (c == "cle_aire_nulle" || c == "cle_diagonale"));
        if (c == "cle_ressort") mettre(ressort("cle_ressort", x + 6, yl - 13, 3, haut_ressort));
        else if (rond) mettre(cercle(c, x + 6, yl - 4, 4));
        else mettre("<rect class=\"" + c + "\" x=\"" + nb(x) + "\" y=\"" + nb(yl - 10) +
                    "\" width=\"12\" height=\"12\"/>\n");
    };
    const auto ecrire_ligne = [&](double x, const std::string& t) {
        mettre("<text class=\"legende\" x=\"" + nb(x) + "\" y=\"" + nb(yl) + "\">" + texte(t) +
               "</text>\n");
    };
    const auto ligne = [&](const char* c, const std::string& t) {
        if (*c != 0) cle(c, X0 + 1);
        ecrire_ligne(X0 + (*c == 0 ? 0 : 22), t);
        yl += 18;
    };
    const std::string n = std::to_string(nbnds), b = std::to_string(nds_bord);
    ligne("", n + (nbnds > 1 ? " noeuds, " : " noeud, ") + std::to_string(nbelts) +
                  (nbelts > 1 ? " triangles" : " triangle") + " ; x de " + reel(e.bx) +
                  " \xE0 " + reel(e.hx) + ", y de " + reel(e.by) + " \xE0 " + reel(e.hy) +
                  " (vraies proportions)");
    if (gr == nullptr) {
        ligne("cle_triangle", "triangle (" + std::to_string(nbelts) + ")");
        ligne("cle_ressort", "ressort sous un noeud de y = 0 (" + b + ")");
    } else {
        const Bord& bd = *gr->bord;
        ligne("", "plus de " + std::to_string(gr->seuil) + " triangles ou de " +
                      std::to_string(2 * gr->seuil) +
                      " noeuds : la plaque par son bord, au plus une marque de chaque sorte par "
                      "carr\xE9 de " + nb(pas_marque) + " unit\xE9s, k par cases");
        // A count and its noun, plural past one as in the rest of the legend.
        const auto combien = [](uint64_t k, const char* un, const char* plusieurs) {
            return std::to_string(k) + " " + (k > 1 ? plusieurs : un);
        };
        ligne("cle_contour",
              "bord : " + combien(bd.aretes, "ar\xEAte", "ar\xEAtes") + " d'un seul triangle, en " +
                  combien(bd.fermees, "ligne ferm\xE9" "e", "lignes ferm\xE9" "es") +
                  (bd.ouvertes > 0 ? " et " + combien(bd.ouvertes, "ouverte", "ouvertes") +
                                         ", au bout d'ar\xEAtes de trois triangles ou plus"
                                   : std::string()));
        ligne("cle_ressort", "ressort sous un noeud de y = 0 (" + b + ") ; " +
                                 combien(gr->ressorts, "dessin\xE9", "dessin\xE9s") + ", \xE0 " +
                                 nb(pas_ressort) + " unit\xE9s au moins l'un de l'autre");
    }
    ligne("cle_proche", "noeud proche de y = 0 sans y \xEAtre, sans ressort (" +
                            std::to_string(e.proches) + ")");
    ligne("cle_seul", "noeud d'aucun triangle (" + std::to_string(e.seuls) + ")");
    ligne("cle_repete",
          "triangle signal\xE9 : noeud r\xE9p\xE9t\xE9, cercl\xE9 (" + std::to_string(signales[0]) +
              ")");
    ligne("cle_aire_nulle",
          "triangle signal\xE9 : surface nulle (" + std::to_string(signales[1]) + ")");
    ligne("cle_diagonale", "triangle signal\xE9 : diagonale k[i][i] <= 0 apr\xE8s lui (" +
                               std::to_string(signales[2]) + ")");
    const std::string termes = "terme non nul de k (" + std::to_string(mt.termes) + ")";
    const std::string termes_ressort = "terme non nul d'une ligne ou colonne de ressort (" +
                                       std::to_string(mt.termes_ressort) + ")";
    if (gr == nullptr) {
        ligne("cle_terme", termes);
        ligne("cle_terme_ressort", termes_ressort);
    } else {
        ligne("", termes + " ; " + termes_ressort);
        // The shades on one line: each decade's key and its bounds.
        const std::string titre = "termes non nuls dans une case :";
        ecrire_ligne(X0, titre);
        double x = X0 + 7.0 * static_cast<double>(titre.size());
        for (int d = 1; d <= mt.decades; ++d) {
            const std::string bas = d == 1 ? "1" : "1" + std::string(d - 1, '0');
            const std::string borne = bas + "-" + std::string(d, '9');
            cle("cle_densite_" + std::to_string(d), x);
            ecrire_ligne(x + 16, borne);
            x += 16 + 7.0 * static_cast<double>(borne.size()) + 14;
        }
        yl += 18;
    }
    ligne("cle_terme_non_fini", "terme inf ou nan de k (" + std::to_string(mt.non_finis) + ")");
    ligne("", "graduations de k : le num\xE9ro n d'un noeud, au milieu de ses lignes et colonnes "
              "2n - 1 (x) et 2n (y)");
    ligne("", "k d'ordre " + std::to_string(mt.ordre_k) + " = 2 x " + n + " noeuds + " + b +
                  " ressorts, les lignes de kg.vorn" +
                  (mt.par_case > 1 ? " ; une case = " + std::to_string(mt.par_case) + " x " +
                                         std::to_string(mt.par_case) + " termes"
                                   : std::string(" ; une case = un terme")));
    ligne("", "demi-largeur de bande " + std::to_string(mt.demi) +
                  " : les termes des noeuds sont \xE0 au plus " + std::to_string(mt.demi) +
                  " colonnes de la diagonale" +
                  (nds_bord > 0 ? ", ceux des ressorts \xE0 au plus " +
                                      std::to_string(mt.demi_ressort)
                                : std::string()));
    mettre("</g>\n");
}

}  // namespace

void dessiner(const Calcul& c) {
    const Examen& e = c.examen;
    const int64_t seuil = seuil_triangles();
    const bool grand = nbelts > seuil || nbnds > 2 * seuil;
    const Page g = mettre_en_page(e, grand ? 15 : 14);
    const Motif mt = remplir();
    ouvrir(s, "maillage.svg");
    if (!grand) {
        ecrire_tete(g, [&] { style(g.trait, g.police); });
        dessiner_plaque(g);
        dessiner_matrice(g, mt, false);
        graduer(g, mt);
        legender(g, e, mt, nullptr);
    } else {
        const Bord b = trouver_bord();
        ecrire_tete(g, [&] { style_grand(mt.decades); });
        const uint64_t ressorts = dessiner_bord(g, b);
        dessiner_matrice(g, mt, true);
        graduer(g, mt);
        const Grand gr{seuil, &b, ressorts};
        legender(g, e, mt, &gr);
    }
    mettre("</svg>\n");
    fermer(s);
}
