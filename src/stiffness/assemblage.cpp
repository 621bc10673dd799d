// Constant-strain triangles in plane stress, assembled into k held by its non-zeros; the
// support springs on y = 0; the check of the diagonal.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "model.h"
#include "stiffness.h"

namespace {

// The reader refuses a mesh whose nodes and springs do not fit the tables of k: a spring
// beyond them, were a mesh to get past it, stops the run instead of being written outside.
void tenir(uint64_t ressorts) {
    if (static_cast<uint64_t>(nbnds) + ressorts > static_cast<uint64_t>(nbrnds))
        arreter("Erreur : les ressorts des noeuds de y = 0 d\xE9passent la table de k (" +
                std::to_string(ordre) + " lignes et colonnes)");
}

}  // namespace

// Lays out the motif of k for the mesh in the tables, every value +0. First each node's
// neighbours: itself and the two other corners of each of its triangles, counted, placed
// by node, then sorted and their repeats dropped in place. Then the rows, two a node and
// one a spring, each with its columns in ascending order.
void tracer_motif() {
    const uint64_t n = static_cast<uint64_t>(nbnds);
    const uint64_t t = static_cast<uint64_t>(nbelts);
    uint64_t* const debut = debut_voisins;
    // Node a's count, in debut[a + 1]: itself, and two for each of its triangles.
    debut[1] = 1;
    for (uint64_t a = 1; a <= n; ++a) debut[a + 1] = 1;
    for (uint64_t i = 1; i <= t; ++i)
        for (int c = 1; c <= 3; ++c) debut[elt[i][c] + 1] += 2;
    for (uint64_t a = 1; a <= n; ++a) debut[a + 1] += debut[a];
    // Placed at debut[a], which then moves to the end of node a's run: where a + 1 starts.
    for (uint64_t a = 1; a <= n; ++a) voisins[debut[a]++] = static_cast<uint32_t>(a);
    for (uint64_t i = 1; i <= t; ++i) {
        const uint32_t n1 = static_cast<uint32_t>(elt[i][1]), n2 = static_cast<uint32_t>(elt[i][2]),
                       n3 = static_cast<uint32_t>(elt[i][3]);
        voisins[debut[n1]++] = n2;
        voisins[debut[n1]++] = n3;
        voisins[debut[n2]++] = n1;
        voisins[debut[n2]++] = n3;
        voisins[debut[n3]++] = n1;
        voisins[debut[n3]++] = n2;
    }
    for (uint64_t a = n; a >= 1; --a) debut[a + 1] = debut[a];
    debut[1] = 1;
    // Each run sorted and its repeats dropped, moved down over the repeats of the runs before.
    uint64_t w = 1, lu = 1;
    for (uint64_t a = 1; a <= n; ++a) {
        const uint64_t fin = debut[a + 1];
        std::sort(voisins + lu, voisins + fin);
        debut[a] = w;
        for (uint64_t p = lu; p < fin; ++p)
            if (w == debut[a] || voisins[p] != voisins[w - 1]) voisins[w++] = voisins[p];
        lu = fin;
    }
    debut[n + 1] = w;

    uint64_t p = 1, s = ddl_noeuds();
    for (uint64_t a = 1; a <= n; ++a) {
        for (uint64_t r = ddl_x(a); r <= ddl_y(a); ++r) {
            k_ligne[r] = p;
            for (uint64_t v = debut[a]; v < debut[a + 1]; ++v) {
                k_col[p++] = static_cast<uint32_t>(ddl_x(voisins[v]));
                k_col[p++] = static_cast<uint32_t>(ddl_y(voisins[v]));
            }
        }
        if (a_ressort(a)) {
            tenir(++s - ddl_noeuds());
            k_col[p++] = static_cast<uint32_t>(s);
        }
    }
    for (uint64_t a = 1, r = ddl_noeuds(); a <= n; ++a) {
        if (!a_ressort(a)) continue;
        k_ligne[++r] = p;
        k_col[p++] = static_cast<uint32_t>(ddl_y(a));
        k_col[p++] = static_cast<uint32_t>(r);
    }
    nb_lignes_k = s;
    k_ligne[s + 1] = p;
    // Also what an earlier assembly in this process left.
    for (uint64_t q = 0; q < p; ++q) k_val[q] = 0;
    etat_motif = motif_vide;
}

namespace {

// The triangle's 36 entries, by local degree of freedom ux1, uy1, ux2, uy2, ux3, uy3: two
// corners that are one node share their entries, as the dense table had them share cells.
constexpr int ux1 = 0, uy1 = 1, ux2 = 2, uy2 = 3, ux3 = 4, uy3 = 5;
long double* e[6][6];

void situer(const uint64_t (&nd)[3]) {
    for (int a = 0; a < 3; ++a) {
        const uint32_t* const v = voisins + debut_voisins[nd[a]];
        const uint32_t* const f = voisins + debut_voisins[nd[a] + 1];
        long double* const lx = k_val + k_ligne[ddl_x(nd[a])];
        long double* const ly = k_val + k_ligne[ddl_y(nd[a])];
        for (int b = 0; b < 3; ++b) {
            // Both rows of a node list its neighbours in the same order, two columns each.
            const std::ptrdiff_t c = 2 * (std::lower_bound(v, f, nd[b]) - v);
            e[2 * a][2 * b] = lx + c;
            e[2 * a][2 * b + 1] = lx + c + 1;
            e[2 * a + 1][2 * b] = ly + c;
            e[2 * a + 1][2 * b + 1] = ly + c + 1;
        }
    }
}

void ajouter(int p, int q, long double terme) { *e[p][q] = terme + *e[p][q]; }
void copier(int cible_l, int cible_c) { *e[cible_l][cible_c] = *e[cible_c][cible_l]; }

// Entry (p, q) of k, which the motif holds.
long double& tenue(uint64_t p, uint64_t q) { return k_val[place_k(p, q)]; }

// The first triangle after whose assembly one of its entries of k is not finite (0: none).
uint64_t premier_non_fini;

bool finies() {
    for (const auto& ligne : e)
        for (const long double* c : ligne)
            if (!std::isfinite(*c)) return false;
    return true;
}

// The motif of k for the mesh in the tables, every value +0: laid out once for each mesh
// read (the check of kg.mtx's size may have done it), its values cleared after an earlier
// assembly.
void preparer_k() {
    if (etat_motif == motif_perime)
        tracer_motif();
    else if (etat_motif == motif_rempli)
        for (uint64_t q = 0; q < k_ligne[nb_lignes_k + 1]; ++q) k_val[q] = 0;
    etat_motif = motif_rempli;
    premier_non_fini = 0;
}

// A mesh's node numbers jump about from one triangle to the next: the tables of the
// triangles ahead of triangle i are asked for early, in two steps (their nodes' entries in
// the tables, then the rows these lead to), so that the memory answers while triangle i is
// computed. The order of the additions is not changed.
void anticiper(uint64_t i, uint64_t nt) {
    if (i + 16 <= nt)
        for (int c = 1; c <= 3; ++c) {
            const uint64_t a = elt[i + 16][c];
            __builtin_prefetch(&x[a]);
            __builtin_prefetch(&y[a]);
            __builtin_prefetch(&debut_voisins[a]);
            __builtin_prefetch(&k_ligne[ddl_x(a)]);
        }
    if (i + 8 <= nt)
        for (int c = 1; c <= 3; ++c) {
            const uint64_t a = elt[i + 8][c];
            __builtin_prefetch(voisins + debut_voisins[a]);
            for (uint64_t r = ddl_x(a); r <= ddl_y(a); ++r)
                for (int b = 0; b < 12; b += 4) __builtin_prefetch(k_val + k_ligne[r] + b);
        }
}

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

// Reports a triangle that names a node twice; its mark, or 0.
uint8_t signaler_repete(std::ostream& rapport, const Triangle& t) {
    const uint64_t i = t.i, n1 = t.n1, n2 = t.n2, n3 = t.n3;
    if (n1 != n2 && n1 != n3 && n2 != n3) return 0;
    if (n1 == n2)
        rapport << "ERREUR !!! l'elt " << i << " le nd " << n1 << " est " << n2;
    else if (n1 == n3)
        rapport << "ERREUR !!! l'elt " << i << " le nd " << n1 << " est " << n3;
    else
        rapport << "ERREUR !!! l'elt " << i << " le nd " << n2 << " est " << n3;
    return elt_repete;
}

// The area A. The doubled area is rounded to double before halving: A carries at most 53
// significant bits, and a doubled area beyond the double range makes A infinite.
long double aire(const Triangle& t) {
    const double D = static_cast<double>(t.y31 * t.x21 - t.x31 * t.y21);
    return std::fabs(static_cast<long double>(D)) * 0.5;
}

// Reports a triangle of zero area; its mark, or 0.
uint8_t signaler_aire(std::ostream& rapport, const Triangle& t, long double A) {
    if (A != 0) return 0;
    rapport << "Probl\xE8me : la surface  A=0 pour l'\xE9l\xE9ment " << t.i
            << " d\xE9" "fini par les nds " << t.n1 << " " << t.n2 << " " << t.n3 << "\n";
    return elt_aire_nulle;
}

// Adds the triangle's 6 x 6 stiffness at the places situer found, d = 4 A.
void ajouter_triangle(const Triangle& t, long double d) {
    const long double x21 = t.x21, x32 = t.x32, x13 = t.x13;
    const long double y12 = t.y12, y23 = t.y23, y31 = t.y31;
    // The upper triangle, in local order, of A B^T M B; products left to right.
    ajouter(ux1, ux1, (H1 * y23 * y23 + G * x32 * x32) / d);
    ajouter(ux1, uy1, (H2 * x32 * y23 + G * x32 * y23) / d);
    ajouter(ux1, ux2, (H1 * y31 * y23 + G * x32 * x13) / d);
    ajouter(ux1, uy2, (H2 * x13 * y23 + G * x32 * y31) / d);
    ajouter(ux1, ux3, (H1 * y12 * y23 + G * x32 * x21) / d);
    ajouter(ux1, uy3, (H2 * x21 * y23 + G * x32 * y12) / d);
    ajouter(uy1, uy1, (H1 * x32 * x32 + G * y23 * y23) / d);
    ajouter(uy1, ux2, (H2 * x32 * y31 + G * x13 * y23) / d);
    ajouter(uy1, uy2, (H1 * x32 * x13 + G * y31 * y23) / d);
    ajouter(uy1, ux3, (H2 * x32 * y12 + G * x21 * y23) / d);
    ajouter(uy1, uy3, (H1 * x32 * x21 + G * y12 * y23) / d);
    ajouter(ux2, ux2, (H1 * y31 * y31 + G * x13 * x13) / d);
    ajouter(ux2, uy2, (H2 * x13 * y31 + G * x13 * y31) / d);
    ajouter(ux2, ux3, (H1 * y12 * y31 + G * x13 * x21) / d);
    ajouter(ux2, uy3, (H2 * x21 * y31 + G * x13 * y12) / d);
    ajouter(uy2, uy2, (H1 * x13 * x13 + G * y31 * y31) / d);
    ajouter(uy2, ux3, (H2 * x13 * y12 + G * x21 * y31) / d);
    ajouter(uy2, uy3, (H1 * x13 * x21 + G * y12 * y31) / d);
    ajouter(ux3, ux3, (H1 * y12 * y12 + G * x21 * x21) / d);
    ajouter(ux3, uy3, (H2 * x21 * y12 + G * x21 * y12) / d);
    ajouter(uy3, uy3, (H1 * x21 * x21 + G * y12 * y12) / d);

    // The mirrors come after all 21 sums and copy the accumulated value, so k stays
    // exactly symmetric even when two triangles list a pair of nodes in other orders,
    // or when a triangle repeats a node and two local entries share one cell.
    copier(uy1, ux1);
    copier(ux2, ux1);
    copier(ux2, uy1);
    copier(uy2, ux1);
    copier(uy2, uy1);
    copier(uy2, ux2);
    copier(ux3, ux1);
    copier(ux3, uy1);
    copier(ux3, ux2);
    copier(ux3, uy2);
    copier(uy3, ux1);
    copier(uy3, uy1);
    copier(uy3, ux2);
    copier(uy3, uy2);
    copier(uy3, ux3);
}

// Reports the triangle after which one of its six diagonal entries is zero or negative;
// its mark, or 0.
uint8_t verifier_triangle(std::ostream& rapport, const Triangle& t) {
    const uint64_t i = t.i, n1 = t.n1, n2 = t.n2, n3 = t.n3;
    const long double x21 = t.x21, x32 = t.x32, x13 = t.x13;
    const long double y12 = t.y12, y23 = t.y23, y31 = t.y31;
    // A NaN is not <= 0: it does not trigger the report.
    const long double e1 = *e[ux1][ux1], e2 = *e[uy1][uy1], e3 = *e[ux2][ux2];
    const long double e4 = *e[uy2][uy2], e5 = *e[ux3][ux3], e6 = *e[uy3][uy3];
    if (!(e1 <= 0 || e2 <= 0 || e3 <= 0 || e4 <= 0 || e5 <= 0 || e6 <= 0)) return 0;
    rapport << "\nk[i][i] = 0 pour l'elt " << i << " compos\xE9 par les nds " << n1 << " " << n2
            << " " << n3 << "\n x12 =" << reel(-x21) << " x13 =" << reel(x13)
            << " x23 =" << reel(-x32) << "\n y12 =" << reel(y12) << " y13 =" << reel(-y31)
            << " y23=" << reel(y23);
    return elt_diagonale;
}

}  // namespace

void assembler(Calcul& c) {
    std::ostream& rapport = c.rapport;
    rapport << "G  = " << reel(G) << "\nH1 = " << reel(H1) << "\nH2 = " << reel(H2);
    rapport << "\nInitialisation \xE0 0 de la matrice de rigidit\xE9 k";
    preparer_k();
    rapport << "             TERMIN\xC9" "E\n\n";
    rapport << "Remplissage et assemblage  de la mat de rigidit\xE9 k";
    const uint64_t nt = static_cast<uint64_t>(nbelts);
    for (uint64_t i = 1; i <= nt; ++i) {
        anticiper(i, nt);
        const Triangle t = triangle(i);
        // What is reported is also kept, by triangle, for the drawing of the plate.
        uint8_t signale = signaler_repete(rapport, t);
        const long double A = aire(t);
        signale |= signaler_aire(rapport, t, A);
        situer({t.n1, t.n2, t.n3});
        ajouter_triangle(t, A * 4);
        signale |= verifier_triangle(rapport, t);
        elt_signale[i] = signale;
        if (premier_non_fini == 0 && !finies()) premier_non_fini = i;
    }
}

void lier_bord(Calcul& c) {
    const uint64_t n = static_cast<uint64_t>(nbnds);
    uint64_t j = n;
    for (uint64_t i = 1; i <= n; ++i) {
        if (!a_ressort(i)) continue;
        ++j;
        tenir(j - n);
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
    for (uint64_t i = 1; i <= ddl_noeuds(); ++i) {
        const long double v = k_val[place_k(i, i)];
        if (v < 0)
            c.rapport << "erreur k[" << i << "][" << i << "] < 0\n";
        else if (v == 0)
            c.rapport << "erreur k[" << i << "][" << i << "] = 0\n";
    }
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

void construire_k(Calcul& c) {
    assembler(c);
    lier_bord(c);
}

void calc_kg(Calcul& c) {
    construire_k(c);
    verifier_diagonale(c);
    avertir_non_finis(c);
    if (c.mtx)
        ecrire_mtx(c.maillage);
    else
        ecrire_kg();
}

LigneK ligne_de_k(uint64_t r) {
    if (r == 0 || r > nb_lignes_k) return LigneK{k_col, k_val, 0};
    const uint64_t p = k_ligne[r];
    return LigneK{k_col + p, k_val + p, k_ligne[r + 1] - p};
}

uint64_t place_k(uint64_t p, uint64_t q) {
    const LigneK l = ligne_de_k(p);
    const uint32_t* const c = std::lower_bound(l.c, l.c + l.n, q);
    return c != l.c + l.n && *c == q ? static_cast<uint64_t>(c - k_col) : 0;
}
