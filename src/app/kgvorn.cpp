// Plane-stress stiffness of a plate meshed with 3-node triangles. Reads "maillage.msh" (or
// the mesh file named on the command line); writes "maillage.vorn" and "kg.vorn" in the
// current folder, or in place of "kg.vorn" "kg.mtx" with --mtx and "kg.petsc" with --petsc
// (both with both), and reports in French. -h gives the usage.
#include <iostream>

#include "arguments.h"
#include "mesh.h"
#include "stiffness.h"

int main(int argc, char** argv) {
    preparer_signaux();
    preparer_console();
    bool mtx = false, petsc = false;
    const Programme p{
        "kgvorn",
        "Assemble la matrice de rigidit\xE9 k, en contraintes planes (ou d\xE9" "formations planes),\n"
        "d'une plaque maill\xE9" "e en triangles \xE0 3 noeuds, avec un ressort d'appui sous chaque\n"
        "noeud de y = 0. \xC9" "crit dans le dossier courant maillage.vorn (les triangles) et\n"
        "kg.vorn (la matrice, colonne par colonne), et un rapport en fran\xE7" "ais sur la sortie\n"
        "standard.\n",
        {
            {"--mtx", "\xE9" "crit kg.mtx (Matrix Market, pr\xE9" "cision compl\xE8te) au lieu de\n"
                      "kg.vorn, pour tout maillage que la m\xE9moire tient",
             &mtx},
            {"--petsc", "\xE9" "crit kg.petsc (le format binaire de PETSc, pour MatLoad) au\n"
                        "lieu de kg.vorn ; avec --mtx, \xE9" "crit kg.mtx et kg.petsc",
             &petsc},
        }};
    Calcul c{std::cout, std::cerr};
    c.maillage = lire_arguments(argc, argv, p, c.materiau);
    c.mtx = mtx;
    c.petsc = petsc;
    c.dense = !mtx && !petsc;
    if (mtx && petsc)
        commencer({"maillage.vorn", "kg.mtx", "kg.petsc"}, c.maillage);
    else
        commencer({"maillage.vorn", mtx ? "kg.mtx" : petsc ? "kg.petsc" : "kg.vorn"}, c.maillage);
    // The matrix file must fit where it goes: checked before maillage.vorn is written.
    lire_maillage(c, verifier_place_matrice);
    avertir(c);
    calc_kg(c);
    verifier_console();
    publier();
    return 0;
}
