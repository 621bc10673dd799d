// Plane-stress stiffness of a plate meshed with 3-node triangles. Reads "maillage.msh" (or
// the mesh file named on the command line); writes "maillage.vorn" and "kg.vorn" in the
// current folder and reports in French. -h gives the usage.
#include <iostream>

#include "arguments.h"
#include "mesh.h"
#include "stiffness.h"

int main(int argc, char** argv) {
    preparer_signaux();
    preparer_console();
    const Programme p{
        "kgvorn",
        "Assemble la matrice de rigidit\xE9 k, en contraintes planes, d'une plaque maill\xE9" "e en\n"
        "triangles \xE0 3 noeuds, avec un ressort d'appui sous chaque noeud de y = 0. \xC9" "crit dans\n"
        "le dossier courant maillage.vorn (les triangles) et kg.vorn (la matrice, colonne par\n"
        "colonne), et un rapport en fran\xE7" "ais sur la sortie standard.\n",
        {
            // The Matrix Market writer is wired here: its flag in place of nullptr.
            {"--mtx", "\xE9" "crit kg.mtx (Matrix Market, pr\xE9" "cision compl\xE8te) au lieu de kg.vorn",
             nullptr},
        }};
    Calcul c{std::cout, std::cerr, lire_arguments(argc, argv, p)};
    commencer({"maillage.vorn", "kg.vorn"}, c.maillage);
    lire_maillage(c);
    examiner(c);
    avertir(c);
    calc_kg(c);
    verifier_console();
    publier();
    return 0;
}
