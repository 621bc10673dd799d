// The program with the plain way of writing kg.vorn, one stream insertion per piece and
// the matrix read column by column: the yardstick of the benchmark, not for use.
#include <fstream>

#include "mesh.h"
#include "model.h"
#include "stiffness.h"

namespace {

void ecrire_kg_simple() {
    std::ofstream f("kg.vorn");
    const uint64_t lignes = 2 * static_cast<uint64_t>(nbnds) + nds_bord;
    const uint64_t colonnes = 2 * (static_cast<uint64_t>(nbnds) + nds_bord);
    for (uint64_t j = 1; j <= colonnes; ++j) {
        for (uint64_t i = 1; i <= lignes; ++i) f << "k[" << i << "][" << j << "]= " << k[i][j] << "\n";
        f << "\n";
    }
}

}  // namespace

int main() {
    lire_maillage();
    assembler();
    lier_bord();
    verifier_diagonale();
    ecrire_kg_simple();
    return 0;
}
