// Constant-strain triangles in plane stress, assembled into the dense matrix k; the
// support springs on y = 0; the check of the diagonal.
#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>

#include "model.h"
#include "stiffness.h"

namespace {

// Row r may now be non-zero in columns bas ... haut. The cells that join the band are
// written (with the zero they hold) before anything reads them: a first read of an
// untouched page of the table would map it once for reading and fault again on the write.
void marquer(uint64_t r, uint64_t bas, uint64_t haut) {
    const uint32_t b = static_cast<uint32_t>(bas), h = static_cast<uint32_t>(haut);
    if (k_fin[r] == 0) {
        for (uint32_t c = b; c <= h; ++c) k[r][c] = 0;
        k_debut[r] = b;
        k_fin[r] = h;
        return;
    }
    for (uint32_t c = b; c < k_debut[r]; ++c) k[r][c] = 0;
    for (uint32_t c = k_fin[r] + 1; c <= h; ++c) k[r][c] = 0;
    if (b < k_debut[r]) k_debut[r] = b;
    if (h > k_fin[r]) k_fin[r] = h;
}

void ajouter(uint64_t p, uint64_t q, long double terme) { k[p][q] = terme + k[p][q]; }
void copier(uint64_t cible_l, uint64_t cible_c) { k[cible_l][cible_c] = k[cible_c][cible_l]; }

// The table is zero when the program starts; only what an earlier assembly in this
// process wrote needs clearing, and a small mesh never touches the rest of the table.
void vider_k() {
    for (int32_t r = 1; r <= ordre; ++r) {
        if (k_fin[r] == 0) continue;
        for (uint32_t c = k_debut[r]; c <= k_fin[r]; ++c) k[r][c] = 0;
        k[r][k_ressort[r]] = 0;
        k_debut[r] = k_fin[r] = k_ressort[r] = 0;
    }
}

// The first triangle after whose assembly one of its cells of k is not finite (0: none).
uint64_t premier_non_fini;

bool finies(const uint64_t (&dl)[6]) {
    for (uint64_t a : dl)
        for (uint64_t b : dl)
            if (!std::isfinite(k[a][b])) return false;
    return true;
}

}  // namespace

void assembler(Calcul& c) {
    std::ostream& rapport = c.rapport;
    rapport << "G  = " << reel(G) << "\nH1 = " << reel(H1) << "\nH2 = " << reel(H2);
    rapport << "\nInitialisation \xE0 0 de la matrice de rigidit\xE9 k";
    vider_k();
    premier_non_fini = 0;
    rapport << "             TERMIN\xC9" "E\n\n";
    rapport << "Remplissage et assemblage  de la mat de rigidit\xE9 k";

    for (uint64_t i = 1; i <= static_cast<uint64_t>(nbelts); ++i) {
        const uint64_t n1 = elt[i][1], n2 = elt[i][2], n3 = elt[i][3];
        const long double x21 = x[n2] - x[n1];
        const long double x32 = x[n3] - x[n2];
        const long double x13 = x[n1] - x[n3];
        const long double x31 = -x13;
        const long double y12 = y[n1] - y[n2];
        const long double y21 = -y12;
        const long double y23 = y[n2] - y[n3];
        const long double y31 = y[n3] - y[n1];

        // What is reported is also kept, by triangle, for the drawing of the plate.
        uint8_t signale = 0;
        if (n1 == n2 || n1 == n3 || n2 == n3) {
            signale = elt_repete;
            if (n1 == n2)
                rapport << "ERREUR !!! l'elt " << i << " le nd " << n1 << " est " << n2;
            else if (n1 == n3)
                rapport << "ERREUR !!! l'elt " << i << " le nd " << n1 << " est " << n3;
            else
                rapport << "ERREUR !!! l'elt " << i << " le nd " << n2 << " est " << n3;
        }

        // The doubled area is rounded to double before halving: A carries at most 53
        // significant bits, and a doubled area beyond the double range makes A infinite.
        const double D = static_cast<double>(y31 * x21 - x31 * y21);
        const long double A = std::fabs(static_cast<long double>(D)) * 0.5;
        if (A == 0) {
            signale |= elt_aire_nulle;
            rapport << "Probl\xE8me : la surface  A=0 pour l'\xE9l\xE9ment " << i
                      << " d\xE9" "fini par les nds " << n1 << " " << n2 << " " << n3 << "\n";
        }

        const uint64_t ux1 = ddl_x(n1), uy1 = ddl_y(n1);
        const uint64_t ux2 = ddl_x(n2), uy2 = ddl_y(n2);
        const uint64_t ux3 = ddl_x(n3), uy3 = ddl_y(n3);
        const long double d = A * 4;

        const uint64_t bas = ddl_x(n1 < n2 ? (n1 < n3 ? n1 : n3) : (n2 < n3 ? n2 : n3));
        const uint64_t haut = ddl_y(n1 > n2 ? (n1 > n3 ? n1 : n3) : (n2 > n3 ? n2 : n3));
        for (uint64_t r : {ux1, uy1, ux2, uy2, ux3, uy3}) marquer(r, bas, haut);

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

        // A NaN is not <= 0: it does not trigger the report.
        const long double e1 = k[ux1][ux1], e2 = k[uy1][uy1], e3 = k[ux2][ux2];
        const long double e4 = k[uy2][uy2], e5 = k[ux3][ux3], e6 = k[uy3][uy3];
        if (e1 <= 0 || e2 <= 0 || e3 <= 0 || e4 <= 0 || e5 <= 0 || e6 <= 0) {
            signale |= elt_diagonale;
            rapport << "\nk[i][i] = 0 pour l'elt " << i << " compos\xE9 par les nds " << n1 << " "
                      << n2 << " " << n3 << "\n x12 =" << reel(-x21) << " x13 =" << reel(x13)
                      << " x23 =" << reel(-x32) << "\n y12 =" << reel(y12)
                      << " y13 =" << reel(-y31) << " y23=" << reel(y23);
        }
        elt_signale[i] = signale;
        if (premier_non_fini == 0 && !finies({ux1, uy1, ux2, uy2, ux3, uy3})) premier_non_fini = i;
    }
}

void lier_bord(Calcul& c) {
    const uint64_t n = static_cast<uint64_t>(nbnds);
    uint64_t j = n;
    for (uint64_t i = 1; i <= n; ++i) {
        if ((nd_etat[i] & nd_bord) == 0) continue;
        ++j;
        // The reader refuses a mesh whose nodes and springs do not fit the table.
        if (j > static_cast<uint64_t>(nbrnds))
            arreter("Erreur : les ressorts des noeuds de y = 0 d\xE9passent la table de k (" +
                    std::to_string(ordre) + " lignes)");
        const uint64_t s = ddl_ressort(j - n), d = ddl_y(i);
        // The coupling (s, d) lies far from both bands: it is kept apart from them.
        marquer(s, s, s);
        marquer(d, d, d);
        k_ressort[s] = static_cast<uint32_t>(d);
        k_ressort[d] = static_cast<uint32_t>(s);
        k[s][s] = k[s][s] + Kr;
        k[s][d] = k[s][d] - Kr;
        k[d][s] = k[s][d];
        k[d][d] = k[d][d] + Kr;
    }
    nds_bord = j - n;
    c.rapport << "         TERMIN\xC9" "E\n";
    c.rapport << "nbre de nds du bord = " << nds_bord << "\n\n";
}

void verifier_diagonale(Calcul& c) {
    for (uint64_t i = 1; i <= ddl_noeuds(); ++i) {
        if (k[i][i] < 0)
            c.rapport << "erreur k[" << i << "][" << i << "] < 0\n";
        else if (k[i][i] == 0)
            c.rapport << "erreur k[" << i << "][" << i << "] = 0\n";
    }
}

void avertir_non_finis(const Calcul& c) {
    if (premier_non_fini == 0) return;
    // Counted and found as kg.vorn lists them: column by column (row j is column j).
    const uint64_t lignes = ordre_k();
    uint64_t n = 0, pi = 0, pj = 0;
    for (uint64_t j = 1; j <= lignes; ++j) {
        const LigneK l = ligne_de_k(j);
        for (std::size_t q = 0; q < l.n; ++q)
            if (!std::isfinite(l.v[q]) && n++ == 0) {
                pi = l.c[q];
                pj = j;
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
           << " (inf ou nan), le premier k[" << pi << "][" << pj << "]= " << reel(k[pj][pi])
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
    ecrire_kg();
}

LigneK ligne_de_k(uint64_t r) {
    static uint32_t c[ordre + 2];
    static long double v[ordre + 2];
    std::size_t n = 0;
    const auto prendre = [&](uint32_t q) {
        c[n] = q;
        v[n++] = k[r][q];
    };
    const uint32_t ressort = k_ressort[r];
    if (ressort != 0 && (k_fin[r] == 0 || ressort < k_debut[r])) prendre(ressort);
    if (k_fin[r] != 0)
        for (uint32_t q = k_debut[r]; q <= k_fin[r]; ++q) prendre(q);
    if (ressort != 0 && k_fin[r] != 0 && ressort > k_fin[r]) prendre(ressort);
    return LigneK{c, v, n};
}
