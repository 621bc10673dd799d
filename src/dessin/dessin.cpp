// The SVG picture of a run. The text is ASCII: the French letters of the legend are
// written as character references, so that the file reads the same in any viewer or
// editor whatever encoding it assumes. Coordinates are rounded to a tenth of a unit of a
// picture some 1200 units wide, and nothing in the file depends on the time or the
// machine: the same mesh gives the same bytes.
#include "dessin.h"

#include <cmath>
#include <cstdio>
#include <string>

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
};

// 0 empty, 1 a node term, 2 a spring term, 3 a term that is inf or nan: a cell shows the
// highest of its terms.
uint8_t cellule[cases_max][cases_max];
const char* const classe_cellule[] = {"", "terme", "terme_ressort", "terme_non_fini"};

Motif remplir() {
    Motif m{};
    const int64_t n2 = static_cast<int64_t>(ddl_noeuds());
    m.ordre_k = static_cast<int64_t>(ordre_k());
    m.par_case = (m.ordre_k + cases_max - 1) / cases_max;
    if (m.par_case == 0) m.par_case = 1;
    m.cases = static_cast<int>((m.ordre_k + m.par_case - 1) / m.par_case);
    const auto noter = [&](int64_t r, int64_t c, bool fini) {
        const bool ressort = r > n2 || c > n2;
        uint8_t& v = cellule[(r - 1) / m.par_case][(c - 1) / m.par_case];
        const uint8_t genre = !fini ? 3 : ressort ? 2 : 1;
        if (genre > v) v = genre;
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
    return m;
}

void style(double trait, double police) {
    mettre("<style>\n"
           ".fond { fill: #ffffff; }\n"
           ".titre { font: bold 15px sans-serif; fill: #222222; }\n"
           ".legende { font: 12px sans-serif; fill: #222222; }\n"
           ".triangle, .cle_triangle { fill: #cfe0f0; stroke: #4a6f94; stroke-width: " + nb(trait) +
           "; stroke-linejoin: round; }\n"
           ".repete, .cle_repete { fill: none; stroke: #8e24aa; }\n"
           ".aire_nulle, .cle_aire_nulle { fill: #e53935; stroke: #e53935; }\n"
           ".diagonale, .cle_diagonale { fill: #fbc02d; stroke: #c49000; }\n"
           ".repete, .aire_nulle, .cle_repete, .cle_aire_nulle, .cle_diagonale "
           "{ stroke-width: 2.5; }\n"
           ".diagonale { stroke-width: 5; }\n"
           ".repete, .aire_nulle, .diagonale, .cle_repete, .cle_aire_nulle, .cle_diagonale "
           "{ stroke-linejoin: round; }\n"
           ".ressort, .cle_ressort { fill: none; stroke: #2e7d32; stroke-width: 1.2; "
           "stroke-linejoin: round; }\n"
           ".proche, .cle_proche { fill: #ff7f00; stroke: #7a3d00; stroke-width: 0.8; }\n"
           ".seul, .cle_seul { fill: #00bcd4; stroke: #005f6b; stroke-width: 0.8; }\n"
           ".num_noeud { font: " + nb(police) + "px sans-serif; fill: #1a1a1a; }\n"
           ".num_triangle { font: " + nb(police) +
           "px sans-serif; fill: #4a6f94; text-anchor: middle; }\n"
           ".terme, .cle_terme { fill: #1f3b73; }\n"
           ".terme_ressort, .cle_terme_ressort { fill: #2e7d32; }\n"
           ".terme_non_fini, .cle_terme_non_fini { fill: #d81b60; }\n"
           ".graduation { stroke: #888888; stroke-width: 1; }\n"
           ".num_graduation { font: 9px sans-serif; fill: #555555; }\n"
           ".bande_ressort { fill: #dcefdc; }\n"
           ".cadre { fill: none; stroke: #888888; stroke-width: 1; }\n"
           "</style>\n");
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

Page mettre_en_page(const Examen& e) {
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
    const int lignes = 14;
    const double haut_legende = 18.0 * lignes;
    g.Yl = (dessus ? g.YM : Y0) + (dessus ? cote_m : borner(g.ph, 0, bh) + g.haut_r) + 24;
    if (g.Yl < g.YM + cote_m + 24) g.Yl = g.YM + cote_m + 24;
    g.hauteur = g.Yl + haut_legende + bord;
    return g;
}

// The XML declaration, the page, its style, its background and the two panels' titles.
void ecrire_tete(const Page& g) {
    mettre("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + nb(largeur) + "\" height=\"" +
           nb(g.hauteur) + "\" viewBox=\"0 0 " + nb(largeur) + " " + nb(g.hauteur) + "\">\n"
           "<title>" + texte("kgvorn-dessin : maillage.msh et la matrice k") + "</title>\n");
    style(g.trait, g.police);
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
            mettre("<circle class=\"repete\" cx=\"" + nb(m.px(r)) + "\" cy=\"" + nb(m.py(r)) +
                   "\" r=\"" + nb(g.rayon * 2.5) + "\"/>\n");
        }
    mettre("</g>\n<g id=\"ressorts\">\n");
    for (int64_t i = 1; i <= nbnds; ++i)
        if (a_ressort(static_cast<uint64_t>(i)))
            mettre(ressort("ressort", m.px(i), m.py(i), g.demi_ressort, g.haut_r));
    mettre("</g>\n<g id=\"noeuds\">\n");
    for (int64_t i = 1; i <= nbnds; ++i)
        for (const uint8_t marque : {nd_proche, nd_seul})
            if (nd_etat[i] & marque)
                mettre("<circle class=\"" + std::string(marque == nd_seul ? "seul" : "proche") +
                       "\" cx=\"" + nb(m.px(i)) + "\" cy=\"" + nb(m.py(i)) + "\" r=\"" +
                       nb(marque == nd_seul ? g.rayon : g.rayon * 1.5) + "\"/>\n");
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

// The matrix: one cell a term, or par_case x par_case terms, drawn in cell units; the
// cells of a row that touch and are alike are one rectangle.
void dessiner_matrice(const Page& g, const Motif& mt) {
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
    for (int r = 0; r < mt.cases; ++r)
        for (int c = 0; c < mt.cases;) {
            const uint8_t v = cellule[r][c];
            int fin = c + 1;
            while (fin < mt.cases && cellule[r][fin] == v) ++fin;
            if (v != 0)
                mettre("<rect class=\"" + std::string(classe_cellule[v]) + "\" x=\"" +
                       std::to_string(c) + "\" y=\"" + std::to_string(r) + "\" width=\"" +
                       std::to_string(fin - c) + "\" height=\"1\"/>\n");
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

// The legend: a key and a count for each kind of thing, the extents, the matrix in words.
void legender(const Page& g, const Examen& e, const Motif& mt) {
    int64_t signales[3] = {0, 0, 0};
    for (int64_t j = 1; j <= nbelts; ++j) {
        signales[0] += (elt_signale[j] & elt_repete) != 0;
        signales[1] += (elt_signale[j] & elt_aire_nulle) != 0;
        signales[2] += (elt_signale[j] & elt_diagonale) != 0;
    }
    mettre("<g id=\"legende\">\n");
    double yl = g.Yl;
    const auto ligne = [&](const char* cle, const std::string& t) {
        const std::string c(cle);
        if (c == "cle_ressort")
            mettre(ressort("cle_ressort", X0 + 7, yl - 13, 3, haut_ressort));
        else if (c == "cle_proche" || c == "cle_seul" || c == "cle_repete")
            mettre("<circle class=\"" + c + "\" cx=\"" + nb(X0 + 7) + "\" cy=\"" + nb(yl - 4) +
                   "\" r=\"4\"/>\n");
        else if (!c.empty())
            mettre("<rect class=\"" + c + "\" x=\"" + nb(X0 + 1) + "\" y=\"" + nb(yl - 10) +
                   "\" width=\"12\" height=\"12\"/>\n");
        mettre("<text class=\"legende\" x=\"" + nb(X0 + (c.empty() ? 0 : 22)) + "\" y=\"" +
               nb(yl) + "\">" + texte(t) + "</text>\n");
        yl += 18;
    };
    const std::string n = std::to_string(nbnds), b = std::to_string(nds_bord);
    ligne("", n + (nbnds > 1 ? " noeuds, " : " noeud, ") + std::to_string(nbelts) +
                  (nbelts > 1 ? " triangles" : " triangle") + " ; x de " + reel(e.bx) +
                  " \xE0 " + reel(e.hx) + ", y de " + reel(e.by) + " \xE0 " + reel(e.hy) +
                  " (vraies proportions)");
    ligne("cle_triangle", "triangle (" + std::to_string(nbelts) + ")");
    ligne("cle_ressort", "ressort sous un noeud de y = 0 (" + b + ")");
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
    ligne("cle_terme", "terme non nul de k (" + std::to_string(mt.termes) + ")");
    ligne("cle_terme_ressort", "terme non nul d'une ligne ou colonne de ressort (" +
                                   std::to_string(mt.termes_ressort) + ")");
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
    const Page g = mettre_en_page(e);
    const Motif mt = remplir();
    ouvrir(s, "maillage.svg");
    ecrire_tete(g);
    dessiner_plaque(g);
    dessiner_matrice(g, mt);
    graduer(g, mt);
    legender(g, e, mt);
    mettre("</svg>\n");
    fermer(s);
}
