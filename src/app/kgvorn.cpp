// Plane-stress stiffness of a plate meshed with 3-node triangles. Run from the folder that
// holds "maillage.msh"; writes "maillage.vorn" and "kg.vorn" there and reports in French.
// Arguments are ignored, with a warning.
#include "mesh.h"
#include "sortie.h"
#include "stiffness.h"

int main(int argc, char**) {
    avertir_arguments(argc);
    commencer({"maillage.vorn", "kg.vorn"});
    lire_maillage();
    avertir(examiner());
    calc_kg();
    verifier_console();
    publier();
    return 0;
}
