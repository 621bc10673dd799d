// Plane-stress stiffness of a plate meshed with 3-node triangles. Reads "maillage.msh" (or
// the mesh file named on the command line); writes "maillage.vorn" and "kg.vorn" in the
// current folder, or "kg.mtx" in place of "kg.vorn" with --mtx, and reports in French. -h
// gives the usage.
#include "arguments.h"
#include "mesh.h"
#include "sortie.h"
#include "stiffness.h"

namespace {
const char* maillage = "maillage.msh";  // the mesh file the command line names
void verifier_place_mtx_du_maillage() { verifier_place_mtx(maillage); }
}  // namespace

int main(int argc, char** argv) {
    preparer_console();
    bool mtx = false;
    const Programme p{
        "kgvorn",
        "Assemble la matrice de rigidit\xE9 k, en contraintes planes, d'une plaque maill\xE9" "e en\n"
        "triangles \xE0 3 noeuds, avec un ressort d'appui sous chaque noeud de y = 0. \xC9" "crit dans\n"
        "le dossier courant maillage.vorn (les triangles) et kg.vorn (la matrice, colonne par\n"
        "colonne), et un rapport en fran\xE7" "ais sur la sortie standard.\n",
        {
            {"--mtx", "\xE9" "crit kg.mtx (Matrix Market, pr\xE9" "cision compl\xE8te) au lieu de kg.vorn",
             &mtx},
        }};
    maillage = lire_arguments(argc, argv, p);
    // The matrix file must fit where it goes: checked before maillage.vorn is written.
    lire_maillage(maillage, mtx ? verifier_place_mtx_du_maillage : verifier_place_kg);
    avertir(examiner());
    if (mtx)
        calc_kg_mtx(maillage);
    else
        calc_kg();
    verifier_console();
    return 0;
}
