// Plane-stress stiffness of a plate meshed with 3-node triangles. Reads "maillage.msh" (or
// the mesh file named on the command line); writes "maillage.vorn" and "kg.vorn" in the
// current folder, or "kg.mtx" in place of "kg.vorn" with --mtx, and reports in French. -h
// gives the usage.
#include <iostream>

#include "arguments.h"
#include "mesh.h"
#include "stiffness.h"

int main(int argc, char** argv) {
    preparer_signaux();
    preparer_console();
    bool mtx = false;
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
        }};
    Calcul c{std::cout, std::cerr};
    c.maillage = lire_arguments(argc, argv, p, c.materiau);
    c.mtx = mtx;
    c.dense = !mtx;
    commencer({"maillage.vorn", mtx ? "kg.mtx" : "kg.vorn"}, c.maillage);
    // The matrix file must fit where it goes: checked before maillage.vorn is written.
    lire_maillage(c, verifier_place_matrice);
    avertir(c);
    calc_kg(c);
    verifier_console();
    publier();
    return 0;
}
