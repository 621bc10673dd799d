// Builds the global plane-stress stiffness matrix k from the triangle table, ties every
// node on y = 0 to a support spring, checks the diagonal and writes k to "kg.vorn".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model.h"
#include "plumbing.h"

// The stiffness phase, reporting into c.rapport and c.avis: k built, its diagonal checked
// and its terms that are not finite warned about, then kg.vorn written, or in its place
// kg.mtx when c.mtx and kg.petsc when c.petsc (both when both).
void calc_kg(Calcul& c);
// k built from a mesh that was read and examined (mesh.h): assembler, then lier_bord. The
// first part of calc_kg, and all of it that kgvorn-dessin, the bench and the tests take.
void construire_k(Calcul& c);

// Lays out the motif of k (model.h) for the mesh in the tables, the springs where the
// examination marked their nodes, and lists each node's triangles; then assembles the
// triangles into it, as assembler does, in `parts` shares (0: as assembler takes them),
// keeping what is to be reported for assembler: the first step of assembler (which does
// not do it again for the same mesh). The rows are built where their layout has just been
// written.
void tracer_motif(const Materiau& m, unsigned parts = 0);
// Prints the moduli, clears k and adds the 6 x 6 stiffness of every triangle, reporting
// repeated nodes, zero areas and non-positive diagonals without stopping. The rows are built
// node by node, the nodes cut into `parts` shares that the threads take in turn (0: four
// for each thread that helps, up to 8 threads); no byte depends on it.
void assembler(Calcul& c, unsigned parts = 0);
// The material in one line: "mat\xE9riau : E = 2.1e+11 Pa, nu = 0.3, t = 0.01 m, Kr = 2e+12 N/m,
// contraintes planes", the console's when a run's material is not the default; `ascii`: the
// same words without accents and every number to its last bit, for kg.mtx's header.
std::string materiau_en_clair(const Materiau& m, bool ascii);
// Gives every node that the examination marked nd_bord (model.h) a spring on a degree of
// freedom of its own; sets nds_bord.
void lier_bord(Calcul& c);
// Reports every node degree of freedom whose diagonal entry is zero or negative.
void verifier_diagonale(Calcul& c);
// The warning into c.avis when k holds entries that are not finite (inf or nan): how many,
// the first one kg.vorn lists, the first triangle that gave one and why (a zero area, or
// coordinates so large that their products overflow). Nothing when k is finite.
void avertir_non_finis(const Calcul& c);
// Writes k to "kg.vorn", column by column. k is symmetric by construction (every mirror
// copy and every spring coupling copies the stored value), so column j is read as row j
// (ligne_de_k, below): its stored entries only.
void ecrire_kg();
// Writes k to "kg.mtx" (Matrix Market, coordinate, real symmetric): its lower triangle, 1-based,
// column by column, only the entries that are not +0, each to its last bit (21 digits, inf,
// -inf, nan). The header's comment lines name c's mesh file and, if it is not the default,
// its material. The text is made in pieces of `par_piece` stored entries of k, `lot` of
// them at a time on the threads (-1: 32), and written while the next ones are made; the
// bytes depend on neither.
void ecrire_mtx(const Calcul& c, uint64_t par_piece = uint64_t{1} << 11, int lot = -1);

// What kg.vorn would take, known from the mesh tables before the matrix is assembled: every
// line's length follows from nbnds and the springs (the nodes the examination marked on
// y = 0), but for the text of the values, between 1 and 14 bytes; at most 36 per triangle
// and 4 per spring are not +0.
struct TailleKg {
    uint64_t zeros;  // the size if every value were "0": no smaller
    uint64_t max;    // every possibly non-zero value at 14 bytes: no larger
};
TailleKg taille_kg();
// Ends the run (status 1) before anything is written when kg.vorn, at its largest, cannot
// fit in the free space of the file system that is to hold it, beside the earlier one.
void verifier_place_kg();

// What kg.mtx would take at most, known from the mesh tables before the matrix is written:
// the lower triangle of the motif (laid out here, the triangles assembled into it with c's
// material) with every entry a value of the longest text, 29 bytes, and a row number of as
// many digits as the order of k, under the header ecrire_mtx writes for c.
uint64_t taille_mtx_max(const Calcul& c);
// The same end of the run as verifier_place_kg, for kg.mtx.
void verifier_place_mtx(const Calcul& c);
// The check of the matrix files the run writes: kg.mtx when c.mtx, kg.petsc when c.petsc
// (and then both together when they go to one file system), kg.vorn when neither.
void verifier_place_matrice(const Calcul& c);

// Row r of k (1 ... 2 nbnds + nds_bord) as the assembly left it: the n columns that may be
// non-zero, in ascending order, and their values; every other entry of the row is +0. k is
// symmetric, so row r is also column r. Points into k's own tables (model.h), valid until
// the next assembly; a row beyond them has n = 0.
struct LigneK {
    const uint32_t* c;
    const long double* v;
    std::size_t n;
};
LigneK ligne_de_k(uint64_t r);

// The writer of kg.vorn on any table of `lignes` rows (at most 2 nbrnds) and `colonnes`
// columns, held by its columns: colonne_de(j) gives column j's stored entries, rows
// ascending; every other entry is +0. ecrire_kg is this on k; the tests give it a table of
// a few rows and column numbers of five digits, whose k would take a kg.vorn of 1.2 GB.
void ecrire_kg(uint64_t lignes, uint64_t colonnes, LigneK (*colonne_de)(uint64_t));

// Where entry (p, q) of k stands in k_val (model.h): 0, the +0 of every entry that the
// motif leaves out, when row p does not hold column q.
uint64_t place_k(uint64_t p, uint64_t q);

// kg.petsc (petsc.cpp), for PETSc's MatLoad: the whole symmetric matrix of order
// 2 nbnds + nds_bord, big-endian, the class id 1211216, the rows, the columns and the
// stored entries of k as 32-bit integers, then each row's length, the 0-based columns of
// every row (ascending), and the values, each the double nearest its 80 bits. Every entry of
// the motif is written, +0 ones too: the file's layout follows from the mesh alone. The
// file is made in pieces of about `par_piece` bytes, `lot` of them at a time on the threads
// (-1: one for each thread a round may have), and written while the next ones are made; the
// bytes depend on neither.
void ecrire_petsc(std::size_t par_piece = std::size_t{1} << 19, int lot = -1);
// What kg.petsc holds, known from the motif before the matrix is written (laid out here, the
// triangles assembled into it with c's material, when the mesh has none yet): its rows and
// entries, and the file's size, exact.
struct TaillePetsc {
    uint64_t lignes, termes, octets;
};
TaillePetsc taille_petsc(const Calcul& c);
// Ends the run (status 1) before anything is written when k has more entries than the
// 32-bit integers of kg.petsc count (`termes_max`, 2^31 - 1 as PETSc's are signed), or when
// kg.petsc cannot fit in the free space where it goes, as verifier_place_kg.
void verifier_place_petsc(const Calcul& c, uint64_t termes_max = 2147483647);
