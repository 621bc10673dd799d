// Draws what a run understands of "maillage.msh" (or the mesh file named on the command
// line): the plate, its springs, what the run reports and the pattern of k, in
// "maillage.svg" in the current folder. Reads with the same
// reader, refuses and warns as kgvorn does, and computes k the same way, but writes neither
// "maillage.vorn" nor "kg.vorn"; its only line on standard output says what it wrote.
#include <iostream>
#include <string>

#include "arguments.h"
#include "dessin.h"
#include "mesh.h"
#include "model.h"
#include "plumbing.h"
#include "stiffness.h"

int main(int argc, char** argv) {
    preparer_signaux();
    preparer_console();
    const Programme p{
        "kgvorn-dessin",
        "Dessine dans maillage.svg (dossier courant) la plaque lue, ses ressorts, ce que le\n"
        "calcul de kgvorn y signale et la forme de la matrice k ; n'\xE9" "crit ni maillage.vorn\n"
        "ni kg.vorn.\n",
        {}};
    // The calculation's report is kgvorn's to print: here it goes nowhere.
    std::ostream rien(nullptr);
    Calcul c{rien, std::cerr};
    c.maillage = lire_arguments(argc, argv, p, c.materiau);
    c.dense = false;  // it draws any mesh the memory holds
    commencer({"maillage.svg"}, c.maillage);
    charger_maillage(c);
    avertir(c);
    construire_k(c);
    avertir_non_finis(c);
    dessiner(c);
    const auto compte = [](uint64_t n, const char* nom) {
        return std::to_string(n) + " " + nom + (n > 1 ? "s" : "");
    };
    std::cout << "maillage.svg \xE9" "crit : " << compte(nbnds, "noeud") << ", "
              << compte(nbelts, "triangle") << ", " << compte(nds_bord, "ressort")
              << ", matrice k d'ordre " << ordre_k() << "\n";
    // Its line printed whole before the picture takes its place, as kgvorn's report.
    verifier_console();
    publier();
    return 0;
}
