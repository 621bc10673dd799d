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
#include "sortie.h"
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

// Where things stand on the page.
constexpr double bord = 20;                   // margin around everything
constexpr double larg_p = 640, haut_p = 480;  // the largest the plate is drawn
constexpr double haut_titre = 28;             // a panel's title above it
constexpr double haut_ressort = 18;           // a spring symbol below its node
constexpr double X0 = bord, Y0 = bord + haut_titre;  // top left corner of the plate
constexpr double cote_m = 480;                       // the matrix square
constexpr double XM = X0 + larg_p + 40, YM = Y0;     // its top left corner
constexpr double largeur = XM + cote_m + bord;
constexpr int cases_max = 240;                // cells of the matrix picture on each side
constexpr int numeros_max = 200;              // numbers are written up to this many items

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

const char* classe_signale(uint8_t t) {
    if (t & elt_repete) return "repete";
    if (t & elt_aire_nulle) return "aire_nulle";
    return "diagonale";
}

// What the matrix picture shows, counted while its cells are filled.
struct Motif {
    int64_t ordre_k;       // 2 n + b, the rows of kg.vorn
    int64_t par_case;      // rows and columns of k in one cell
    int cases;             // cells on each side
    uint64_t termes, termes_ressort;
    uint64_t demi;         // half-bandwidth of the nodes' block
    uint64_t demi_ressort; // farthest spring coupling from the diagonal
};

uint8_t cellule[cases_max][cases_max];  // 0 empty, 1 a node term, 2 a spring term

Motif remplir() {
    Motif m{};
    const int64_t n2 = 2 * nbnds;
    m.ordre_k = n2 + static_cast<int64_t>(nds_bord);
    m.par_case = (m.ordre_k + cases_max - 1) / cases_max;
    if (m.par_case == 0) m.par_case = 1;
    m.cases = static_cast<int>((m.ordre_k + m.par_case - 1) / m.par_case);
    const auto noter = [&](int64_t r, int64_t c) {
        const bool ressort = r > n2 || c > n2;
        uint8_t& v = cellule[(r - 1) / m.par_case][(c - 1) / m.par_case];
        const uint8_t genre = ressort ? 2 : 1;
        if (genre > v) v = genre;
        ++(ressort ? m.termes_ressort : m.termes);
        const uint64_t ecart = static_cast<uint64_t>(r > c ? r - c : c - r);
        if (!ressort) {
            if (ecart > m.demi) m.demi = ecart;
        } else if (r != c && ecart > m.demi_ressort) {
            m.demi_ressort = ecart;
        }
    };
    for (int64_t r = 1; r <= m.ordre_k; ++r) {
        const LigneK l = ligne_de_k(static_cast<uint64_t>(r));
        for (std::size_t q = 0; q < l.n; ++q)
            if (l.c[q] <= m.ordre_k && l.v[q] != 0) noter(r, l.c[q]);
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
           ".repete, .cle_repete { fill: #8e24aa; stroke: #8e24aa; }\n"
           ".aire_nulle, .cle_aire_nulle { fill: #e53935; stroke: #e53935; }\n"
           ".diagonale, .cle_diagonale { fill: #fbc02d; stroke: #c49000; }\n"
           ".repete, .aire_nulle, .diagonale, .cle_repete, .cle_aire_nulle, .cle_diagonale "
           "{ stroke-width: 2.5; stroke-linejoin: round; }\n"
           ".ressort, .cle_ressort { fill: none; stroke: #2e7d32; stroke-width: 1.2; "
           "stroke-linejoin: round; }\n"
           ".proche, .cle_proche { fill: #ff7f00; stroke: #7a3d00; stroke-width: 0.8; }\n"
           ".seul, .cle_seul { fill: #00bcd4; stroke: #005f6b; stroke-width: 0.8; }\n"
           ".num_noeud { font: " + nb(police) + "px sans-serif; fill: #1a1a1a; }\n"
           ".num_triangle { font: " + nb(police) +
           "px sans-serif; fill: #4a6f94; text-anchor: middle; }\n"
           ".terme, .cle_terme { fill: #1f3b73; }\n"
           ".terme_ressort, .cle_terme_ressort { fill: #2e7d32; }\n"
           ".bande_ressort { fill: #dcefdc; }\n"
           ".cadre { fill: none; stroke: #888888; stroke-width: 1; }\n"
           "</style>\n");
}

// A spring under the point (px, py), a zigzag of half-width a and a ground line.
std::string ressort(const char* classe, double px, double py, double a) {
    const std::string h = nb(a), l = nb(2 * a), g = nb(a + 2), gl = nb(2 * a + 4);
    return "<path class=\"" + std::string(classe) + "\" d=\"M" + nb(px) + " " + nb(py) +
           "v3l" + h + " 1.5l-" + l + " 3l" + l + " 3l-" + l + " 3l" + h + " 1.5v3m-" + g +
           " 0h" + gl + "\"/>\n";
}

}  // namespace

void dessiner(const Examen& e) {
    // The plate's scale: the larger of its extents fills its box, the aspect stays true.
    const long double w = e.hx - e.bx, h = e.hy - e.by;
    long double f = 1;
    if (w > 0 && h > 0) f = larg_p / w < haut_p / h ? larg_p / w : haut_p / h;
    else if (w > 0) f = larg_p / w;
    else if (h > 0) f = haut_p / h;
    const Echelle m{e.bx, e.hy, f};
    const double pw = page(w * f), ph = page(h * f);
    // A triangle's typical size on the page sets the line width, the numbers and the marks.
    const double taille = std::sqrt(borner(pw, 1, larg_p) * borner(ph, 1, haut_p) /
                                    static_cast<double>(nbelts > 0 ? nbelts : 1));
    const double trait = borner(taille / 40, 0.15, 0.8);
    const double police = borner(taille * 0.28, 4, 12);
    const double rayon = borner(taille * 0.2, 1.5, 4);
    const double demi_ressort = borner(taille * 0.3, 1.5, 4);

    const Motif mt = remplir();
    int64_t signales[3] = {0, 0, 0};
    for (int64_t j = 1; j <= nbelts; ++j) {
        signales[0] += (elt_signale[j] & elt_repete) != 0;
        signales[1] += (elt_signale[j] & elt_aire_nulle) != 0;
        signales[2] += (elt_signale[j] & elt_diagonale) != 0;
    }

    const int lignes = 12;
    const double haut_legende = 18.0 * lignes;
    double Yl = Y0 + borner(ph, 0, haut_p) + haut_ressort + 24;
    if (Yl < YM + cote_m + 24) Yl = YM + cote_m + 24;
    const double hauteur = Yl + haut_legende + bord;

    ouvrir(s, "maillage.svg");
    mettre("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + nb(largeur) + "\" height=\"" +
           nb(hauteur) + "\" viewBox=\"0 0 " + nb(largeur) + " " + nb(hauteur) + "\">\n"
           "<title>" + texte("kgvorn-dessin : maillage.msh et la matrice k") + "</title>\n");
    style(trait, police);
    mettre("<rect class=\"fond\" x=\"0\" y=\"0\" width=\"" + nb(largeur) + "\" height=\"" +
           nb(hauteur) + "\"/>\n");
    mettre("<text class=\"titre\" x=\"" + nb(X0) + "\" y=\"" + nb(bord + 14) + "\">" +
           texte("La plaque lue dans maillage.msh") + "</text>\n");
    mettre("<text class=\"titre\" x=\"" + nb(XM) + "\" y=\"" + nb(bord + 14) + "\">" +
           texte("La matrice k, num\xE9rot\xE9" "e comme kg.vorn") + "</text>\n");

    mettre("<g id=\"plaque\">\n");
    for (int64_t j = 1; j <= nbelts; ++j)
        mettre("<polygon class=\"triangle\" points=\"" + point(m, elt[j][1]) + " " +
               point(m, elt[j][2]) + " " + point(m, elt[j][3]) + "\"/>\n");
    mettre("</g>\n<g id=\"signales\">\n");
    for (int64_t j = 1; j <= nbelts; ++j)
        if (elt_signale[j] != 0)
            mettre("<polygon class=\"" + std::string(classe_signale(elt_signale[j])) +
                   "\" points=\"" + point(m, elt[j][1]) + " " + point(m, elt[j][2]) + " " +
                   point(m, elt[j][3]) + "\"/>\n");
    mettre("</g>\n<g id=\"ressorts\">\n");
    for (int64_t i = 1; i <= nbnds; ++i)
        if (nd_etat[i] & nd_bord) mettre(ressort("ressort", m.px(i), m.py(i), demi_ressort));
    mettre("</g>\n<g id=\"noeuds\">\n");
    for (int64_t i = 1; i <= nbnds; ++i)
        for (const uint8_t marque : {nd_proche, nd_seul})
            if (nd_etat[i] & marque)
                mettre("<circle class=\"" + std::string(marque == nd_seul ? "seul" : "proche") +
                       "\" cx=\"" + nb(m.px(i)) + "\" cy=\"" + nb(m.py(i)) + "\" r=\"" +
                       nb(marque == nd_seul ? rayon : rayon * 1.5) + "\"/>\n");
    mettre("</g>\n<g id=\"numeros\">\n");
    if (nbelts <= numeros_max)
        for (int64_t j = 1; j <= nbelts; ++j) {
            const double cx = (m.px(elt[j][1]) + m.px(elt[j][2]) + m.px(elt[j][3])) / 3;
            const double cy = (m.py(elt[j][1]) + m.py(elt[j][2]) + m.py(elt[j][3])) / 3;
            mettre("<text class=\"num_triangle\" x=\"" + nb(cx) + "\" y=\"" +
                   nb(cy + police * 0.35) + "\">" + std::to_string(elt[j][0]) + "</text>\n");
        }
    if (nbnds <= numeros_max)
        for (int64_t i = 1; i <= nbnds; ++i)
            mettre("<text class=\"num_noeud\" x=\"" + nb(m.px(i) + 2) + "\" y=\"" +
                   nb(m.py(i) - 2) + "\">" + std::to_string(i) + "</text>\n");
    mettre("</g>\n");

    // The matrix: one cell a term, or par_case x par_case terms, drawn in cell units; the
    // cells of a row that touch and are alike are one rectangle.
    const double unite = mt.cases > 0 ? cote_m / mt.cases : cote_m;
    mettre("<g id=\"matrice\" transform=\"translate(" + nb(XM) + " " + nb(YM) + ") scale(" +
           facteur(unite) + ")\" shape-rendering=\"crispEdges\">\n");
    if (nds_bord > 0) {
        const int64_t d = 2 * nbnds / mt.par_case, n = mt.cases - d;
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
                mettre("<rect class=\"" + std::string(v == 2 ? "terme_ressort" : "terme") +
                       "\" x=\"" + std::to_string(c) + "\" y=\"" + std::to_string(r) +
                       "\" width=\"" + std::to_string(fin - c) + "\" height=\"1\"/>\n");
            c = fin;
        }
    mettre("</g>\n<rect class=\"cadre\" x=\"" + nb(XM) + "\" y=\"" + nb(YM) + "\" width=\"" +
           nb(cote_m) + "\" height=\"" + nb(cote_m) + "\"/>\n");

    // The legend: a key and a count for each kind of thing, the extents, the matrix in words.
    mettre("<g id=\"legende\">\n");
    double yl = Yl;
    const auto ligne = [&](const char* cle, const std::string& t) {
        const std::string c(cle);
        if (c == "cle_ressort")
            mettre(ressort("cle_ressort", X0 + 7, yl - 13, 3));
        else if (c == "cle_proche" || c == "cle_seul")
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
          "triangle signal\xE9 : noeud r\xE9p\xE9t\xE9 (" + std::to_string(signales[0]) + ")");
    ligne("cle_aire_nulle",
          "triangle signal\xE9 : surface nulle (" + std::to_string(signales[1]) + ")");
    ligne("cle_diagonale", "triangle signal\xE9 : diagonale k[i][i] <= 0 apr\xE8s lui (" +
                               std::to_string(signales[2]) + ")");
    ligne("cle_terme", "terme non nul de k (" + std::to_string(mt.termes) + ")");
    ligne("cle_terme_ressort", "terme non nul d'une ligne ou colonne de ressort (" +
                                   std::to_string(mt.termes_ressort) + ")");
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
    mettre("</g>\n</svg>\n");
    fermer(s);
}
