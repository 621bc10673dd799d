// Plane-stress stiffness of a plate meshed with 3-node triangles. Run from the folder that
// holds "maillage.msh"; writes "maillage.vorn" and "kg.vorn" there and reports in French.
// With "--mtx", writes "kg.mtx" in place of "kg.vorn". Other arguments are ignored, with a
// warning.
#include <cstring>

#include "mesh.h"
#include "sortie.h"
#include "stiffness.h"

int main(int argc, char** argv) {
    int mtx = 0;
    for (int i = 1; i < argc; ++i) mtx += std::strcmp(argv[i], "--mtx") == 0;
    avertir_arguments(argc - mtx);
    // kg.vorn must fit where it goes: checked before maillage.vorn is written.
    lire_maillage(mtx != 0 ? nullptr : verifier_place_kg);
    avertir(examiner());
    if (mtx != 0)
        calc_kg_mtx("maillage.msh");
    else
        calc_kg();
    verifier_console();
    return 0;
}
