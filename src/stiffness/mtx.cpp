// Writes k to "kg.mtx", the Matrix Market coordinate format that sparse solvers read:
// the lower triangle of the symmetric matrix of order 2 nbnds + nds_bord, column by column,
// rows ascending, 1-based, only the entries that are not +0, each with the 21 significant
// digits that read back as its 80 bits. The last nds_bord columns of kg.vorn, all zero, lie
// beyond that order and are left out, as the comment line of the header says.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "model.h"
#include "plumbing.h"
#include "stiffness.h"

namespace {

// The header for `termes` entries, the tables holding the mesh and `b` springs: ASCII, the
// file name as given with any other byte shown as '?', and a line for the material when it
// is not the default.
std::string entete(const Calcul& c, uint64_t b, uint64_t termes) {
    const std::string o = std::to_string(ddl_noeuds() + b);
    const std::string r = std::to_string(b);
    return "%%MatrixMarket matrix coordinate real symmetric\n% kgvorn : " +
           propre(c.maillage, true) + ", " + std::to_string(nbnds) + " noeuds, " +
           std::to_string(nbelts) + " triangles, " + r + " ressorts ; ordre " + o + ", les " + r +
           " colonnes finales de kg.vorn (toutes nulles) sont omises\n" +
           (par_defaut(c.materiau) ? "" : "% " + materiau_en_clair(c.materiau, true) + "\n") + o +
           " " + o + " " + std::to_string(termes) + "\n";
}

// Digits of n >= 1.
uint64_t chiffres(uint64_t n) {
    uint64_t d = 1;
    for (uint64_t p = 10; n >= p && d < 20; p *= 10) ++d;
    return d;
}

}  // namespace

uint64_t taille_mtx_max(const Calcul& c) {
    // The longest text of a value: "-1.18973149535723176502e+4932" (the subnormals' exponent
    // -4951 is as long; inf and nan are shorter).
    constexpr uint64_t texte_max = 29;
    // The rows' entries from the diagonal on follow from the neighbours of each node
    // (model.h), whose x and y columns each holds, and from the spring that the y row of a
    // node on y = 0 adds: known once the motif is laid out.
    if (etat_motif == motif_perime) tracer_motif(c.materiau);
    const uint64_t lignes = nb_lignes_k, chiffres_i = chiffres(lignes);
    uint64_t termes = 0, octets = 0;
    // "i j v\n": the digits of i (no more than those of the order), of j, the value and
    // 3 bytes, for the n entries of row j from the diagonal on.
    const auto ligne = [&](uint64_t j, uint64_t n) {
        termes += n;
        octets += n * (chiffres_i + chiffres(j) + texte_max + 3);
    };
    for (uint64_t a = 1; a <= static_cast<uint64_t>(nbnds); ++a) {
        const uint32_t* const v = voisins.get() + debut_voisins[a];
        const uint32_t* const f = voisins.get() + debut_voisins[a + 1];
        const uint64_t apres = static_cast<uint64_t>(f - std::upper_bound(v, f, static_cast<uint32_t>(a)));
        ligne(ddl_x(a), 2 * apres + 2);
        ligne(ddl_y(a), 2 * apres + 1 + (a_ressort(a) ? 1 : 0));
    }
    for (uint64_t j = ddl_noeuds() + 1; j <= lignes; ++j) ligne(j, 1);
    return entete(c, lignes - ddl_noeuds(), termes).size() + octets;
}

namespace {

// Longest line: a row and a column of 10 digits, a value of reel_exact_max bytes, 3 more.
constexpr std::size_t ligne_max = 10 + 10 + reel_exact_max + 3;

// The pieces are runs of the stored entries of k, row after row (k_ligne, model.h): a row
// may begin in one piece and end in the next, so that no piece is larger than asked
// whatever the rows. Column j of the lower triangle is row j of k from its diagonal on (k
// is symmetric); an entry is written when it lies there, within the order `lignes` of the
// matrix written, and is not +0.

// The row that holds stored entry e.
uint64_t ligne_de(uint64_t e, uint64_t lignes) {
    return static_cast<uint64_t>(std::upper_bound(k_ligne.begin() + 1, k_ligne.begin() + lignes + 2, e) - k_ligne.begin()) - 1;
}

// The entries e0 ... e1 - 1 that are written.
uint64_t compter(uint64_t e0, uint64_t e1, uint64_t lignes) {
    uint64_t n = 0;
    for (uint64_t e = e0, j = ligne_de(e0, lignes); e < e1; ++e) {
        while (e >= k_ligne[j + 1]) ++j;
        n += k_col[e] >= j && k_col[e] <= lignes && !plus_zero(k_val[e]);
    }
    return n;
}

// The lines of the entries e0 ... e1 - 1 that are written, into t, which has room for
// ligne_max bytes for each; returns the bytes written.
std::size_t formater(char* t, uint64_t e0, uint64_t e1, uint64_t lignes) {
    char* p = t;
    char jt[24];  // " j ", for the row j at hand
    std::size_t nj = 0;
    uint64_t j = ligne_de(e0, lignes), fin = 0;  // fin: where row j ends, once jt holds it
    for (uint64_t e = e0; e < e1; ++e) {
        if (e >= fin) {
            while (e >= k_ligne[j + 1]) ++j;
            fin = k_ligne[j + 1];
            jt[0] = ' ';
            nj = 1 + static_cast<std::size_t>(entier(jt + 1, j));
            jt[nj++] = ' ';
        }
        if (k_col[e] < j || k_col[e] > lignes || plus_zero(k_val[e])) continue;
        p += entier(p, k_col[e]);
        std::memcpy(p, jt, nj);
        p += nj;
        p += reel_exact(p, k_val[e]);
        *p++ = '\n';
    }
    return static_cast<std::size_t>(p - t);
}

// The pieces formatted at a time, at most.
constexpr int nb_tampons = 32;

}  // namespace

void ecrire_mtx(const Calcul& c, uint64_t par_piece, int lot) {
    const uint64_t ordre_kg = ordre_k();

    // The 21-digit text of the values is most of the work: the stored entries are cut into
    // pieces of `par_piece`, a round of pieces formatted on the threads while the round
    // before is written in order straight from its buffers; the memory this takes does not
    // grow with the mesh.
    const uint64_t lignes = ordre_kg < nb_lignes_k ? ordre_kg : nb_lignes_k;
    const uint64_t debut = lignes > 0 ? k_ligne[1] : 0, fin = lignes > 0 ? k_ligne[lignes + 1] : 0;
    if (par_piece < 1) par_piece = 1;
    const uint64_t entrees = fin - debut;
    const uint64_t pieces = entrees == 0 ? 1 : (entrees - 1) / par_piece + 1;
    const auto premiere = [&](uint64_t q) { return debut + q * par_piece; };
    const auto derniere = [&](uint64_t q) {
        return fin - premiere(q) > par_piece ? premiere(q) + par_piece : fin;
    };
    const uint64_t plus_grande = entrees < par_piece ? entrees : par_piece;

    // The header gives the number of entries written: every piece counted first, on the
    // threads (counting costs a tenth of formatting).
    std::vector<uint64_t> comptes(pieces);
    en_parallele(static_cast<unsigned>(pieces), [&](unsigned q) {
        comptes[q] = compter(premiere(q), derniere(q), lignes);
    });
    uint64_t total = 0;
    for (const uint64_t n : comptes) total += n;

    Sortie s;
    ouvrir(s, "kg.mtx");
    const std::string tete = entete(c, nds_bord, total);
    ecrire(s, tete.data(), tete.size());
    ecrire_par_tours(s, pieces, static_cast<std::size_t>(plus_grande) * ligne_max,
                     lot < 0 || lot > nb_tampons ? nb_tampons : lot == 0 ? 1 : static_cast<unsigned>(lot),
                     [&](uint64_t q, char* p) { return formater(p, premiere(q), derniere(q), lignes); });
    fermer(s);
}
