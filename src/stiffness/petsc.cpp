// Writes k to "kg.petsc", the binary matrix file that PETSc's MatLoad reads, each rank
// taking its own rows: big-endian 32-bit integers and 64-bit doubles, the whole symmetric
// matrix of order 2 nbnds + nds_bord, row by row, every entry of its motif (model.h).
#include <cstdint>
#include <cstring>
#include <vector>

#include "model.h"
#include "plumbing.h"
#include "stiffness.h"

namespace {

constexpr uint32_t classe_matrice = 1211216;  // what PETSc's files of a matrix start with

char* entier32(char* p, uint64_t v) {
    const uint32_t b = __builtin_bswap32(static_cast<uint32_t>(v));
    std::memcpy(p, &b, 4);
    return p + 4;
}

// The double nearest v (the rounding of the x87 store), sign, infinities and NaN kept.
char* reel64(char* p, long double v) {
    const double d = static_cast<double>(v);
    uint64_t b;
    std::memcpy(&b, &d, 8);
    b = __builtin_bswap64(b);
    std::memcpy(p, &b, 8);
    return p + 8;
}

// The file cut into pieces of about `par_piece` bytes, each the whole rows r0 ... r1 - 1 of
// one of its three parts: the rows' lengths (after the header, in the first piece), their
// columns, their values.
struct Piece {
    int partie;  // 0, 1, 2: lengths, columns, values
    uint64_t r0, r1;
    std::size_t octets;
};

std::vector<Piece> decouper(uint64_t lignes, std::size_t par_piece) {
    std::vector<Piece> pieces;
    for (int partie = 0; partie < 3; ++partie) {
        Piece p{partie, 1, 1, partie == 0 ? std::size_t{16} : 0};
        for (uint64_t r = 1; r <= lignes; ++r) {
            p.octets += partie == 0 ? 4 : (partie == 1 ? 4 : 8) * ligne_de_k(r).n;
            p.r1 = r + 1;
            if (p.octets >= par_piece) {
                pieces.push_back(p);
                p = Piece{partie, r + 1, r + 1, 0};
            }
        }
        if (p.octets > 0) pieces.push_back(p);
    }
    return pieces;
}

void former(const Piece& p, char* t, uint64_t lignes, uint64_t termes) {
    if (p.partie == 0 && p.r0 == 1)
        for (const uint64_t v : {uint64_t{classe_matrice}, lignes, lignes, termes}) t = entier32(t, v);
    for (uint64_t r = p.r0; r < p.r1; ++r) {
        const LigneK l = ligne_de_k(r);
        if (p.partie == 0)
            t = entier32(t, l.n);
        else if (p.partie == 1)
            for (std::size_t q = 0; q < l.n; ++q) t = entier32(t, l.c[q] - 1);
        else
            for (std::size_t q = 0; q < l.n; ++q) t = reel64(t, l.v[q]);
    }
}

}  // namespace

TaillePetsc taille_petsc(const Calcul& c) {
    // The rows' places are known once the motif is laid out: the entries of each, before
    // its values.
    if (etat_motif == motif_perime) tracer_motif(c.materiau);
    TaillePetsc t{nb_lignes_k, 0, 0};
    for (uint64_t r = 1; r <= t.lignes; ++r) t.termes += ligne_de_k(r).n;
    t.octets = 16 + 4 * t.lignes + 12 * t.termes;
    return t;
}

void ecrire_petsc(std::size_t par_piece, int lot) {
    const uint64_t lignes = ordre_k();
    uint64_t termes = 0;
    for (uint64_t r = 1; r <= lignes; ++r) termes += ligne_de_k(r).n;
    const std::vector<Piece> pieces = decouper(lignes, par_piece < 1 ? 1 : par_piece);
    std::size_t plus_grande = 0;
    for (const Piece& p : pieces) plus_grande = p.octets > plus_grande ? p.octets : plus_grande;

    // Changing the values to doubles and the bytes' order costs about a third of writing
    // them: a round of pieces is formed on the threads while the round before is written.
    Sortie s;
    ouvrir(s, "kg.petsc");
    ecrire_par_tours(s, pieces.size(), plus_grande,
                     lot < 0 ? fils_max() : lot == 0 ? 1 : static_cast<unsigned>(lot),
                     [&](uint64_t q, char* p) {
                         former(pieces[q], p, lignes, termes);
                         return pieces[q].octets;
                     });
    fermer(s);
}
