// The program with the plain way of writing kg.vorn, one stream insertion per piece and
// the matrix read column by column: the yardstick of the benchmark, not for use.
#include <fstream>
#include <iostream>

#include "mesh.h"
#include "model.h"
#include "stiffness.h"

namespace {

void ecrire_kg_simple() {
    std::ofstream f("kg.vorn");
    const uint64_t lignes = ordre_k();
    const uint64_t colonnes = colonnes_kg();
    for (uint64_t j = 1; j <= colonnes; ++j) {
        for (uint64_t i = 1; i <= lignes; ++i) f << "k[" << i << "][" << j << "]= " << k[i][j] << "\n";
        f << "\n";
    }
}

}  // namespace

int main() {
    preparer_signaux();
    Calcul c{std::cout, std::cerr};
    lire_maillage(c);
    examiner(c);
    construire_k(c);
    verifier_diagonale(c);
    ecrire_kg_simple();
    publier();  // maillage.vorn, written by lire_maillage
    return 0;
}
