// The program with the plain way of building and writing kg.vorn: a dense table of its own,
// sized from the mesh and addressed by degree of freedom, and one stream insertion per
// piece, the matrix read column by column. The yardstick of the benchmark and the
// reference of the tests, kept apart from the program's own k; not for use.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "mesh.h"
#include "model.h"
#include "plumbing.h"
#include "reference.h"
#include "stiffness.h"

namespace {

uint64_t ordre_d;  // rows and columns of the dense table: 2 (nbnds + nds_bord)
long double* kd;   // kd[r * (ordre_d + 1) + c], r and c from 1

long double& kk(uint64_t r, uint64_t c) { return kd[r * (ordre_d + 1) + c]; }

// The triangles and the springs, into the dense table.
void assembler_dense() {
    const uint64_t n = static_cast<uint64_t>(nbnds);
    ordre_d = 2 * (n + nds_bord);
    kd = static_cast<long double*>(std::calloc((ordre_d + 1) * (ordre_d + 1), sizeof(long double)));
    if (kd == nullptr) {
        std::fputs("kgvorn_simple : pas de m\xE9moire pour la table dense\n", stderr);
        std::exit(1);
    }
    assembler_reference(kk);
}

void ecrire_kg_simple() {
    std::ofstream f("kg.vorn");
    const uint64_t lignes = ordre_k();
    const uint64_t colonnes = colonnes_kg();
    for (uint64_t j = 1; j <= colonnes; ++j) {
        for (uint64_t i = 1; i <= lignes; ++i) f << "k[" << i << "][" << j << "]= " << kk(i, j) << "\n";
        f << "\n";
    }
}

}  // namespace

int main() {
    preparer_signaux();
    // The console comes from the program's own steps; kg.vorn from the table above.
    Calcul c{std::cout, std::cerr};
    lire_maillage(c);
    construire_k(c);
    verifier_diagonale(c);
    assembler_dense();
    ecrire_kg_simple();
    publier();  // maillage.vorn, written by lire_maillage
    return 0;
}
