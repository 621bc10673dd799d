// Constant-strain triangles in plane stress, assembled into k held by its non-zeros; the
// support springs on y = 0; the check of the diagonal.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "model.h"
#include "plumbing.h"
#include "stiffness.h"

namespace {

// The triangles that name each node, in increasing order: those of node a are
// tri_de[p], p in debut_tri[a] ... debut_tri[a + 1] - 1; a triangle that names a node twice
// is listed once under it. Sized by the mesh, as the assembly of its rows takes them.
std::vector<uint64_t> debut_tri;
table<uint32_t> tri_de;

void lister_triangles() {
    const uint64_t n = static_cast<uint64_t>(nbnds);
    const uint64_t t = static_cast<uint64_t>(nbelts);
    const auto chaque = [](uint64_t i, auto f) {
        const uint64_t n1 = elt[i][1], n2 = elt[i][2], n3 = elt[i][3];
        f(n1);
        if (n2 != n1) f(n2);
        if (n3 != n1 && n3 != n2) f(n3);
    };
    debut_tri.assign(n + 2, 0);
    for (uint64_t i = 1; i <= t; ++i) chaque(i, [](uint64_t a) { ++debut_tri[a + 1]; });
    debut_tri[1] = 1;
    for (uint64_t a = 1; a <= n; ++a) debut_tri[a + 1] += debut_tri[a];
    tri_de.resize(debut_tri[n + 1]);
    // Placed at debut_tri[a], which then moves on to where a + 1 starts, and back after.
    for (uint64_t i = 1; i <= t; ++i)
        chaque(i, [i](uint64_t a) { tri_de[debut_tri[a]++] = static_cast<uint32_t>(i); });
    for (uint64_t a = n; a >= 1; --a) debut_tri[a + 1] = debut_tri[a];
    debut_tri[1] = 1;
}

// The nodes cut into `parts` shares, each with about as many triangle corners: share f is
// the nodes bornes[f] ... bornes[f + 1] - 1.
std::vector<uint64_t> partager(unsigned parts) {
    const uint64_t n = static_cast<uint64_t>(nbnds);
    const uint64_t total = debut_tri[n + 1] - 1;
    std::vector<uint64_t> bornes{1};
    for (uint64_t a = 1; a <= n && bornes.size() < parts; ++a)
        if ((debut_tri[a + 1] - 1) * parts >= total * bornes.size()) bornes.push_back(a + 1);
    while (bornes.size() <= parts) bornes.push_back(n + 1);
    return bornes;
}

// The shares worth cutting `travail` units of work into for the threads, each thread
// taking `par_fil` units at least: four a thread, so that one thread slowed or late to the
// round holds up a quarter of its share at most.
unsigned parts_utiles(uint64_t travail, uint64_t par_fil) {
    const unsigned fils = fils_utiles(travail, par_fil);
    return fils == 1 ? 1 : 4 * fils;
}

// The moduli of the assembly at hand, each multiplied by the thickness, and the material of
// the values in k: set by the step that starts an assembly, before any thread reads them.
Modules mt;
Materiau materiau_k;
void preparer_modules(const Materiau& m) {
    materiau_k = m;
    mt = modules(m);
    mt.G = mt.G * m.t;
    mt.H1 = mt.H1 * m.t;
    mt.H2 = mt.H2 * m.t;
}

// The local degrees of freedom of a triangle: ux1, uy1, ux2, uy2, ux3, uy3.
constexpr int ux1 = 0, uy1 = 1, ux2 = 2, uy2 = 3, ux3 = 4, uy3 = 5;

// A triangle's corners and their coordinate differences, named by node pair.
struct Triangle {
    uint64_t i, n1, n2, n3;
    long double x21, x32, x13, x31, y12, y21, y23, y31;
};

Triangle triangle(uint64_t i) {
    Triangle t;
    t.i = i;
    t.n1 = elt[i][1];
    t.n2 = elt[i][2];
    t.n3 = elt[i][3];
    t.x21 = x[t.n2] - x[t.n1];
    t.x32 = x[t.n3] - x[t.n2];
    t.x13 = x[t.n1] - x[t.n3];
    t.x31 = -t.x13;
    t.y12 = y[t.n1] - y[t.n2];
    t.y21 = -t.y12;
    t.y23 = y[t.n2] - y[t.n3];
    t.y31 = y[t.n3] - y[t.n1];
    return t;
}

bool repete(const Triangle& t) { return t.n1 == t.n2 || t.n1 == t.n3 || t.n2 == t.n3; }

// The area A. The doubled area is rounded to double before halving: A carries at most 53
// significant bits, and a doubled area beyond the double range makes A infinite.
long double aire(const Triangle& t) {
    const double D = static_cast<double>(t.y31 * t.x21 - t.x31 * t.y21);
    return std::fabs(static_cast<long double>(D)) * 0.5;
}

// Entry (l, c), l <= c in local order, of the triangle's 6 x 6 stiffness A B^T M B, with
// d = 4 A; products left to right.
[[gnu::always_inline]] inline long double terme(const Triangle& t, long double d, int l, int c) {
    const long double x21 = t.x21, x32 = t.x32, x13 = t.x13;
    const long double y12 = t.y12, y23 = t.y23, y31 = t.y31;
    const long double H1 = mt.H1, H2 = mt.H2, G = mt.G;
    switch (6 * l + c) {
        case 6 * ux1 + ux1: return (H1 * y23 * y23 + G * x32 * x32) / d;
        case 6 * ux1 + uy1: return (H2 * x32 * y23 + G * x32 * y23) / d;
        case 6 * ux1 + ux2: return (H1 * y31 * y23 + G * x32 * x13) / d;
        case 6 * ux1 + uy2: return (H2 * x13 * y23 + G * x32 * y31) / d;
        case 6 * ux1 + ux3: return (H1 * y12 * y23 + G * x32 * x21) / d;
        case 6 * ux1 + uy3: return (H2 * x21 * y23 + G * x32 * y12) / d;
        case 6 * uy1 + uy1: return (H1 * x32 * x32 + G * y23 * y23) / d;
        case 6 * uy1 + ux2: return (H2 * x32 * y31 + G * x13 * y23) / d;
        case 6 * uy1 + uy2: return (H1 * x32 * x13 + G * y31 * y23) / d;
        case 6 * uy1 + ux3: return (H2 * x32 * y12 + G * x21 * y23) / d;
        case 6 * uy1 + uy3: return (H1 * x32 * x21 + G * y12 * y23) / d;
        case 6 * ux2 + ux2: return (H1 * y31 * y31 + G * x13 * x13) / d;
        case 6 * ux2 + uy2: return (H2 * x13 * y31 + G * x13 * y31) / d;
        case 6 * ux2 + ux3: return (H1 * y12 * y31 + G * x13 * x21) / d;
        case 6 * ux2 + uy3: return (H2 * x21 * y31 + G * x13 * y12) / d;
        case 6 * uy2 + uy2: return (H1 * x13 * x13 + G * y31 * y31) / d;
        case 6 * uy2 + ux3: return (H2 * x13 * y12 + G * x21 * y31) / d;
        case 6 * uy2 + uy3: return (H1 * x13 * x21 + G * y12 * y31) / d;
        case 6 * ux3 + ux3: return (H1 * y12 * y12 + G * x21 * x21) / d;
        case 6 * ux3 + uy3: return (H2 * x21 * y12 + G * x21 * y12) / d;
        default: return (H1 * x21 * x21 + G * y12 * y12) / d;  // uy3, uy3
    }
}

// How a triangle goes into k, as it is written down: the 21 sums of the upper triangle in
// local order, each term added to the entry's value, then the 15 mirrors, which copy the
// accumulated value. k stays exactly symmetric after every triangle, even when two
// triangles list a pair of nodes in other orders, or a triangle repeats a node and two local
// entries are one entry of k.
//
// Each entry of k thus receives, from each triangle that reaches it, one term added to its
// value, in the order of the triangles. Only triangles that share a node reach a common
// entry: the rows of one node can be built by themselves, from that node's triangles taken
// in order, and the nodes are shared out between threads. The row of a node n at local place
// r and a column at local place q receive term (r, q), or (q, r) when q < r: its mirror.

// The 12 entries that a triangle whose three corners differ adds to the two rows of its
// corner at place `b` (0, 1 or 2); lx and ly are the rows, col[j] where corner j's columns
// start in them.
template <int b, int j, int u>
[[gnu::always_inline]] inline void ajouter_entrees(const Triangle& t, long double d, long double* lx,
                                                   long double* ly, const std::ptrdiff_t (&col)[3]) {
    constexpr int rx = 2 * b, ry = 2 * b + 1, q = 2 * j + u;
    long double& ex = lx[col[j] + u];
    long double& ey = ly[col[j] + u];
    ex = terme(t, d, q < rx ? q : rx, q < rx ? rx : q) + ex;
    ey = terme(t, d, q < ry ? q : ry, q < ry ? ry : q) + ey;
}

template <int b>
void ajouter_lignes(const Triangle& t, long double d, long double* lx, long double* ly,
                    const std::ptrdiff_t (&col)[3]) {
    ajouter_entrees<b, 0, 0>(t, d, lx, ly, col);
    ajouter_entrees<b, 0, 1>(t, d, lx, ly, col);
    ajouter_entrees<b, 1, 0>(t, d, lx, ly, col);
    ajouter_entrees<b, 1, 1>(t, d, lx, ly, col);
    ajouter_entrees<b, 2, 0>(t, d, lx, ly, col);
    ajouter_entrees<b, 2, 1>(t, d, lx, ly, col);
}

// A triangle that names a node twice, into the rows of its node `a`: its 21 sums and 15
// mirrors played on its own copy of the entries it reaches, two local entries on one node
// pair sharing one copy. An entry of another node's row that pairs with a's is started
// from its mirror in a's rows (equal to it, k being symmetric between triangles); the others
// reach a's entries only through their mirrors, and do not matter here.
void simuler(const Triangle& t, long double d, uint64_t a, long double* lx, long double* ly,
             const std::ptrdiff_t (&col)[3]) {
    const uint64_t nd[3] = {t.n1, t.n2, t.n3};
    uint64_t g[6];  // the degree of freedom of each local one
    for (int j = 0; j < 3; ++j) {
        g[2 * j] = ddl_x(nd[j]);
        g[2 * j + 1] = ddl_y(nd[j]);
    }
    const auto de_a = [&](uint64_t r) { return r == ddl_x(a) || r == ddl_y(a); };
    // The value in a's rows of entry (r, local column q), r one of a's degrees of freedom.
    const auto dans_a = [&](uint64_t r, int q) -> long double& {
        long double* const ligne = r == ddl_x(a) ? lx : ly;
        return ligne[col[q / 2] + q % 2];
    };
    int id[6][6];
    long double v[36];
    for (int p = 0; p < 6; ++p)
        for (int q = 0; q < 6; ++q) {
            int k = 6 * p + q;
            for (int m = 0; m < 6 * p + q; ++m)
                if (g[m / 6] == g[p] && g[m % 6] == g[q]) {
                    k = m;
                    break;
                }
            id[p][q] = k;
            if (k != 6 * p + q) continue;
            v[k] = de_a(g[p]) ? dans_a(g[p], q) : de_a(g[q]) ? dans_a(g[q], p) : 0;
        }
    for (int l = 0; l < 6; ++l)
        for (int c = l; c < 6; ++c) v[id[l][c]] = terme(t, d, l, c) + v[id[l][c]];
    for (int l = 1; l < 6; ++l)
        for (int c = 0; c < l; ++c) v[id[l][c]] = v[id[c][l]];
    for (int p = 0; p < 6; ++p)
        if (de_a(g[p]))
            for (int q = 0; q < 6; ++q) dans_a(g[p], q) = v[id[p][q]];
}

bool fini(const long double& v) { return (bits80(v).se & 0x7FFF) != 0x7FFF; }

// What the rows of one share of the nodes found: the triangles to report (a repeated node
// or a zero area, seen from their first corner; a diagonal entry <= 0 after them, from any
// corner), and the first triangle after which one of its entries is not finite (0: none).
struct Signale {
    uint64_t i;
    uint8_t marque;  // elt_repete, elt_aire_nulle, elt_diagonale (model.h)
};
struct Part {
    std::vector<Signale> signales;
    uint64_t non_fini = 0;
};

// The rows of nodes a0 ... a1 - 1, cleared, then each node's triangles added in order.
void assembler_noeuds(uint64_t a0, uint64_t a1, Part& part) {
    const uint32_t* const fin_part = tri_de.data() + debut_tri[a1];
    for (uint64_t a = a0; a < a1; ++a) {
        const uint64_t px = k_ligne[ddl_x(a)], py = k_ligne[ddl_y(a)];
        // The y row of a node on y = 0 also holds its spring's column: cleared too.
        for (uint64_t q = px; q < k_ligne[ddl_y(a) + 1]; ++q) k_val[q] = 0;
        long double* const lx = k_val.get() + px;
        long double* const ly = k_val.get() + py;
        // Both rows of a node list its neighbours in the same order, two columns each.
        const uint32_t* const v = voisins.get() + debut_voisins[a];
        const uint32_t* const f = voisins.get() + debut_voisins[a + 1];
        const auto colonne = [&](uint64_t n) { return 2 * (std::lower_bound(v, f, n) - v); };
        const std::ptrdiff_t ca = colonne(a);
        const uint32_t* const tri = tri_de.data() + debut_tri[a];
        const uint64_t nt = debut_tri[a + 1] - debut_tri[a];
        for (uint64_t p = 0; p < nt; ++p) {
            // The triangles ahead, those of the next nodes of the share too, are asked for
            // early: their corners eight triangles ahead, the corners' coordinates four
            // ahead (their corners asked for four triangles before).
            if (tri + p + 8 < fin_part) __builtin_prefetch(&elt[tri[p + 8]][1]);
            if (tri + p + 4 < fin_part)
                for (int j = 1; j <= 3; ++j) {
                    __builtin_prefetch(&x[elt[tri[p + 4]][j]]);
                    __builtin_prefetch(&y[elt[tri[p + 4]][j]]);
                }
            const uint64_t i = tri[p];
            const Triangle t = triangle(i);
            const long double A = aire(t), d = A * 4;
            const auto place = [&](uint64_t n) { return n == a ? ca : colonne(n); };
            const std::ptrdiff_t col[3] = {place(t.n1), place(t.n2), place(t.n3)};
            const bool r = repete(t);
            if (a == t.n1 && (r || A == 0))
                part.signales.push_back(Signale{i, static_cast<uint8_t>((r ? elt_repete : 0) |
                                                                        (A == 0 ? elt_aire_nulle : 0))});
            if (r)
                simuler(t, d, a, lx, ly, col);
            else if (a == t.n1)
                ajouter_lignes<0>(t, d, lx, ly, col);
            else if (a == t.n2)
                ajouter_lignes<1>(t, d, lx, ly, col);
            else
                ajouter_lignes<2>(t, d, lx, ly, col);
            // A NaN is not <= 0: it does not make a report.
            if (lx[ca] <= 0 || ly[ca + 1] <= 0) part.signales.push_back(Signale{i, elt_diagonale});
            if (part.non_fini == 0 || i < part.non_fini) {
                bool finis = true;
                for (int j = 0; j < 3; ++j)
                    for (int u = 0; u < 2; ++u)
                        finis = finis && fini(lx[col[j] + u]) && fini(ly[col[j] + u]);
                if (!finis) part.non_fini = i;
            }
        }
    }
}

// What the last assembly found, share by share, until it is reported.
std::vector<Part> parts_k;

// The springs' rows, which no triangle reaches, cleared; the rows of each share of nodes are
// cleared by the thread that builds them, and the memory they take is first touched where
// it is used.
void vider_ressorts() {
    for (uint64_t q = k_ligne[ddl_noeuds() + 1]; q < k_ligne[nb_lignes_k + 1]; ++q) k_val[q] = 0;
}

// The first triangle after whose assembly one of its entries of k is not finite (0: none).
uint64_t premier_non_fini;

// Reports a triangle that names a node twice.
void signaler_repete(std::ostream& rapport, const Triangle& t) {
    const uint64_t i = t.i, n1 = t.n1, n2 = t.n2, n3 = t.n3;
    if (n1 == n2)
        rapport << "ERREUR !!! l'elt " << i << " le nd " << n1 << " est " << n2;
    else if (n1 == n3)
        rapport << "ERREUR !!! l'elt " << i << " le nd " << n1 << " est " << n3;
    else
        rapport << "ERREUR !!! l'elt " << i << " le nd " << n2 << " est " << n3;
}

// Reports a triangle of zero area.
void signaler_aire(std::ostream& rapport, const Triangle& t) {
    rapport << "Probl\xE8me : la surface  A=0 pour l'\xE9l\xE9ment " << t.i
            << " d\xE9" "fini par les nds " << t.n1 << " " << t.n2 << " " << t.n3 << "\n";
}

// Reports a triangle after which one of its six diagonal entries is zero or negative.
void signaler_diagonale(std::ostream& rapport, const Triangle& t) {
    const uint64_t i = t.i, n1 = t.n1, n2 = t.n2, n3 = t.n3;
    const long double x21 = t.x21, x32 = t.x32, x13 = t.x13;
    const long double y12 = t.y12, y23 = t.y23, y31 = t.y31;
    rapport << "\nk[i][i] = 0 pour l'elt " << i << " compos\xE9 par les nds " << n1 << " " << n2
            << " " << n3 << "\n x12 =" << reel(-x21) << " x13 =" << reel(x13)
            << " x23 =" << reel(-x32) << "\n y12 =" << reel(y12) << " y13 =" << reel(-y31)
            << " y23=" << reel(y23);
}

}  // namespace

namespace {

// Lays out the motif of k for the mesh in the tables. First each node's triangles; then,
// node by node on a few threads, its neighbours: itself and the corners of its triangles,
// sorted and without repeats, each node's at a place that holds as many as its triangles
// could give, then moved down together. Then the rows, two a node and one a spring, each
// with its columns in ascending order, placed here and filled node by node on the threads,
// each thread then assembling the triangles into the rows it has just laid out. Here the
// rows are placed; remplir fills and assembles share f of them.
void disposer() {
    const uint64_t n = static_cast<uint64_t>(nbnds);
    lister_triangles();
    const unsigned parts = parts_utiles(debut_tri[n + 1] - 1, 4096);
    const std::vector<uint64_t> bornes = partager(parts);
    debut_voisins.resize(n + 2);  // written whole below
    uint64_t* const debut = debut_voisins.data();
    // Node a's at provisoire(a), 1 + 2 per triangle from there; their count in debut[a + 1].
    voisins.reset(new uint32_t[n + 2 * (debut_tri[n + 1] - 1) + 1]);
    const auto provisoire = [](uint64_t a) { return voisins.get() + a + 2 * (debut_tri[a] - 1); };
    en_parallele(parts, [&](unsigned f) {
        for (uint64_t a = bornes[f]; a < bornes[f + 1]; ++a) {
            uint32_t* const v0 = provisoire(a);
            uint32_t* v = v0;
            *v++ = static_cast<uint32_t>(a);
            for (uint64_t p = debut_tri[a]; p < debut_tri[a + 1]; ++p)
                for (int c = 1; c <= 3; ++c)
                    if (elt[tri_de[p]][c] != a) *v++ = static_cast<uint32_t>(elt[tri_de[p]][c]);
            std::sort(v0, v);
            debut[a + 1] = static_cast<uint64_t>(std::unique(v0, v) - v0);
        }
    });
    debut[1] = 1;
    for (uint64_t a = 1; a <= n; ++a) {
        const uint64_t m = debut[a + 1];
        std::memmove(voisins.get() + debut[a], provisoire(a), m * sizeof(uint32_t));
        debut[a + 1] = debut[a] + m;
    }

    // The rows' places: a node's two rows, then the springs', one a node on y = 0.
    uint64_t ressorts = 0;
    for (uint64_t a = 1; a <= n; ++a) ressorts += a_ressort(a);
    nb_lignes_k = ddl_noeuds() + ressorts;
    k_ligne.resize(nb_lignes_k + 2);  // written whole below
    uint64_t p = 1;
    for (uint64_t a = 1; a <= n; ++a) {
        const uint64_t m = 2 * (debut[a + 1] - debut[a]);
        k_ligne[ddl_x(a)] = p;
        k_ligne[ddl_y(a)] = p + m;
        p += 2 * m + a_ressort(a);  // the y row ends with the spring's column
    }
    for (uint64_t r = ddl_noeuds() + 1; r <= nb_lignes_k; ++r, p += 2) k_ligne[r] = p;
    k_ligne[nb_lignes_k + 1] = p;
    k_col.reset(new uint32_t[p]);
    k_val.reset(new long double[p]);
    k_val[0] = 0;  // the +0 of every entry the motif leaves out
    // The springs' columns; the nodes' are written by remplir.
    for (uint64_t a = 1, r = ddl_noeuds(); a <= n; ++a) {
        if (!a_ressort(a)) continue;
        k_col[k_ligne[ddl_y(a) + 1] - 1] = static_cast<uint32_t>(++r);
        k_col[k_ligne[r]] = static_cast<uint32_t>(ddl_y(a));
        k_col[k_ligne[r] + 1] = static_cast<uint32_t>(r);
    }
}

void remplir(const std::vector<uint64_t>& bornes, unsigned f) {
    const uint64_t* const debut = debut_voisins.data();
    for (uint64_t a = bornes[f]; a < bornes[f + 1]; ++a)
        for (uint64_t r = ddl_x(a); r <= ddl_y(a); ++r) {
            uint32_t* c = k_col.get() + k_ligne[r];
            for (uint64_t v = debut[a]; v < debut[a + 1]; ++v) {
                *c++ = static_cast<uint32_t>(ddl_x(voisins[v]));
                *c++ = static_cast<uint32_t>(ddl_y(voisins[v]));
            }
        }
    assembler_noeuds(bornes[f], bornes[f + 1], parts_k[f]);
}

// The shares of an assembly, `nb_parts` of them (0: as many as are worth it), their reports
// cleared, and the springs' rows too.
std::vector<uint64_t> parts_assemblage(unsigned nb_parts) {
    if (nb_parts == 0) nb_parts = parts_utiles(debut_tri[nbnds + 1] - 1, 2048);
    parts_k.assign(nb_parts, Part{});
    vider_ressorts();
    return partager(nb_parts);
}

}  // namespace

void tracer_motif(const Materiau& m, unsigned nb_parts) {
    preparer_modules(m);
    disposer();
    const std::vector<uint64_t> bornes = parts_assemblage(nb_parts);
    en_parallele(static_cast<unsigned>(parts_k.size()), [&](unsigned f) { remplir(bornes, f); });
    etat_motif = motif_rempli;
}

void assembler(Calcul& c, unsigned nb_parts) {
    std::ostream& rapport = c.rapport;
    const Materiau& m = c.materiau;
    if (!par_defaut(m)) rapport << materiau_en_clair(m, false) << "\n";
    const Modules d = modules(m);
    rapport << "G  = " << reel(d.G) << "\nH1 = " << reel(d.H1) << "\nH2 = " << reel(d.H2);
    rapport << "\nInitialisation \xE0 0 de la matrice de rigidit\xE9 k";
    // The motif laid out for this mesh comes with its rows assembled; a motif that holds
    // values already reported (a second assembly of the same mesh), or those of another
    // material, is assembled again.
    if (etat_motif == motif_perime) tracer_motif(m, nb_parts);
    rapport << "             TERMIN\xC9" "E\n\n";
    rapport << "Remplissage et assemblage  de la mat de rigidit\xE9 k";
    if (etat_motif == motif_trace || !meme_materiau(m, materiau_k)) {
        preparer_modules(m);
        const std::vector<uint64_t> bornes = parts_assemblage(nb_parts);
        en_parallele(static_cast<unsigned>(parts_k.size()),
                     [&](unsigned f) { assembler_noeuds(bornes[f], bornes[f + 1], parts_k[f]); });
    }
    etat_motif = motif_trace;

    // What is reported, in the order of the triangles, is also kept by triangle for the
    // drawing of the plate.
    premier_non_fini = 0;
    const uint64_t nt = static_cast<uint64_t>(nbelts);
    elt_signale.assign(nt + 1, 0);
    std::vector<uint64_t> signales;
    for (const Part& p : parts_k) {
        if (p.non_fini != 0 && (premier_non_fini == 0 || p.non_fini < premier_non_fini))
            premier_non_fini = p.non_fini;
        for (const Signale& g : p.signales) {
            elt_signale[g.i] |= g.marque;
            signales.push_back(g.i);
        }
    }
    std::sort(signales.begin(), signales.end());
    signales.erase(std::unique(signales.begin(), signales.end()), signales.end());
    for (uint64_t i : signales) {
        const Triangle t = triangle(i);
        if (elt_signale[i] & elt_repete) signaler_repete(rapport, t);
        if (elt_signale[i] & elt_aire_nulle) signaler_aire(rapport, t);
        if (elt_signale[i] & elt_diagonale) signaler_diagonale(rapport, t);
    }
}

namespace {

// Entry (p, q) of k, which the motif holds.
long double& tenue(uint64_t p, uint64_t q) { return k_val[place_k(p, q)]; }

}  // namespace

void lier_bord(Calcul& c) {
    const long double Kr = c.materiau.Kr;
    const uint64_t n = static_cast<uint64_t>(nbnds);
    uint64_t j = n;
    for (uint64_t i = 1; i <= n; ++i) {
        if (!a_ressort(i)) continue;
        ++j;
        const uint64_t s = ddl_ressort(j - n), d = ddl_y(i);
        tenue(s, s) = tenue(s, s) + Kr;
        tenue(s, d) = tenue(s, d) - Kr;
        tenue(d, s) = tenue(s, d);
        tenue(d, d) = tenue(d, d) + Kr;
    }
    nds_bord = j - n;
    c.rapport << "         TERMIN\xC9" "E\n";
    c.rapport << "nbre de nds du bord = " << nds_bord << "\n\n";
}

void verifier_diagonale(Calcul& c) {
    // The rows looked at in shares on the threads, the few to report gathered by share.
    const uint64_t lignes = ddl_noeuds();
    const unsigned parts = parts_utiles(lignes, 1 << 11);
    std::vector<std::vector<uint64_t>> signalees(parts);
    en_parallele(parts, [&](unsigned f) {
        for (uint64_t i = 1 + lignes * f / parts; i < 1 + lignes * (f + 1) / parts; ++i) {
            const long double v = k_val[place_k(i, i)];
            if (v <= 0) signalees[f].push_back(i);  // not a NaN
        }
    });
    for (const std::vector<uint64_t>& s : signalees)
        for (const uint64_t i : s)
            c.rapport << "erreur k[" << i << "][" << i << (k_val[place_k(i, i)] < 0 ? "] < 0\n" : "] = 0\n");
}

void avertir_non_finis(const Calcul& c) {
    if (premier_non_fini == 0) return;
    // Counted and found as kg.vorn lists them: column by column (row j is column j).
    const uint64_t lignes = ordre_k();
    uint64_t n = 0, pi = 0, pj = 0;
    long double pv = 0;
    for (uint64_t j = 1; j <= lignes; ++j) {
        const LigneK l = ligne_de_k(j);
        for (std::size_t q = 0; q < l.n; ++q)
            if (!std::isfinite(l.v[q]) && n++ == 0) {
                pi = l.c[q];
                pj = j;
                pv = l.v[q];
            }
    }
    const uint64_t t = premier_non_fini;
    const uint64_t n1 = elt[t][1], n2 = elt[t][2], n3 = elt[t][3];
    std::string cause;
    if ((elt_signale[t] & (elt_repete | elt_aire_nulle)) != 0) {
        cause = "sa surface est nulle";
    } else {
        long double g = 0;
        for (uint64_t nd : {n1, n2, n3})
            for (long double v : {x[nd], y[nd]}) g = std::fabs(v) > g ? std::fabs(v) : g;
        cause = "des coordonn\xE9" "es de cette grandeur (jusqu'\xE0 " + reel(g) +
                ") font d\xE9" "border les produits";
    }
    c.rapport.flush();
    c.avis << "Attention : " << n
           << (n > 1 ? " termes de k ne sont pas finis" : " terme de k n'est pas fini")
           << " (inf ou nan), le premier k[" << pi << "][" << pj << "]= " << reel(pv)
           << " ; le triangle " << t << " (nds " << n1 << " " << n2 << " " << n3
           << ") en donne : " << cause << "\n";
    c.avis.flush();
}

std::string materiau_en_clair(const Materiau& m, bool ascii) {
    const auto v = [ascii](long double x) {
        char t[reel_exact_max];
        return ascii ? std::string(t, static_cast<std::size_t>(reel_exact(t, x))) : reel(x);
    };
    return std::string(ascii ? "materiau" : "mat\xE9riau") + " : E = " + v(m.E) + " Pa, nu = " +
           v(m.nu) + ", t = " + v(m.t) + " m, Kr = " + v(m.Kr) + " N/m, " +
           (!m.deformations_planes ? "contraintes planes"
            : ascii                ? "deformations planes"
                                   : "d\xE9" "formations planes");
}

void construire_k(Calcul& c) {
    assembler(c);
    lier_bord(c);
}

void calc_kg(Calcul& c) {
    construire_k(c);
    verifier_diagonale(c);
    avertir_non_finis(c);
    if (c.mtx) ecrire_mtx(c);
    if (c.petsc) ecrire_petsc();
    if (!c.mtx && !c.petsc) ecrire_kg();
}

LigneK ligne_de_k(uint64_t r) {
    if (r == 0 || r > nb_lignes_k) return LigneK{k_col.get(), k_val.get(), 0};
    const uint64_t p = k_ligne[r];
    return LigneK{k_col.get() + p, k_val.get() + p, k_ligne[r + 1] - p};
}

uint64_t place_k(uint64_t p, uint64_t q) {
    const LigneK l = ligne_de_k(p);
    const uint32_t* const c = std::lower_bound(l.c, l.c + l.n, q);
    return c != l.c + l.n && *c == q ? static_cast<uint64_t>(c - k_col.get()) : 0;
}
