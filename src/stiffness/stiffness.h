// Builds the global plane-stress stiffness matrix k from the triangle table, ties every
// node on y = 0 to a support spring, checks the diagonal and writes k to "kg.vorn".
#pragma once

#include <cstddef>
#include <cstdint>

// The stiffness phase: the steps below, in order.
void calc_kg();

// Prints the moduli, clears k and adds the 6 x 6 stiffness of every triangle, reporting
// repeated nodes, zero areas and non-positive diagonals without stopping.
void assembler();
// Gives every node with y exactly 0 a spring on a degree of freedom of its own; sets nds_bord.
void lier_bord();
// Reports every node degree of freedom whose diagonal entry is zero or negative.
void verifier_diagonale();
// The warning on standard error when k holds entries that are not finite (inf or nan): how
// many, the first one kg.vorn lists, the first triangle that gave one and why (a zero area,
// or coordinates so large that their products overflow). Nothing when k is finite.
void avertir_non_finis();
// Writes k to "kg.vorn", column by column.
void ecrire_kg();

// Row r of k (1 ... 2 nbnds + nds_bord) as the assembly left it: the n columns that may be
// non-zero, in ascending order, and their values; every other entry of the row is +0. k is
// symmetric, so row r is also column r. Valid until the next call.
struct LigneK {
    const uint32_t* c;
    const long double* v;
    std::size_t n;
};
LigneK ligne_de_k(uint64_t r);
