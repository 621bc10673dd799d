// The command line of both programs: help, version, the mesh file, and the warning for the
// rest.
#include "arguments.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "mesh.h"
#include "model.h"
#include "plumbing.h"

#ifndef KGVORN_VERSION
#define KGVORN_VERSION "?"
#endif

namespace {

void ligne_option(const char* nom, const char* aide) {
    std::string n = "  " + std::string(nom);
    n.resize(n.size() < 16 ? 16 : n.size() + 2, ' ');
    std::cout << n << aide << "\n";
}

[[noreturn]] void aide(const Programme& p) {
    std::cout << "Usage : " << p.nom << " [OPTION]... [MAILLAGE]\n" << p.resume
              << "\nMAILLAGE est un fichier Gmsh 1.0 ASCII (gmsh -2 -format msh1 plaque.geo -o "
                 "maillage.msh) ;\npar d\xE9" "faut maillage.msh, lu dans le dossier courant.\n"
                 "\nOptions :\n";
    ligne_option("-h, --help", "affiche cette aide");
    ligne_option("--version", "affiche la version et les capacit\xE9s de cette construction");
    for (const Option& o : p.options) ligne_option(o.nom, o.aide);
    std::cout << "\nDocumentation : man " << p.nom
              << ", et le README.md des sources (install\xE9 sous share/doc/kgvorn/).\n";
    verifier_console();
    std::exit(0);
}

[[noreturn]] void version(const Programme& p) {
    std::cout << p.nom << " " KGVORN_VERSION "\ncapacit\xE9s de cette construction : NBRNDS = "
              << nbrnds << " (noeuds, k d'ordre au plus " << ordre << "), NBRELTS = " << nbrelts
              << " (triangles)\n";
    verifier_console();
    std::exit(0);
}

}  // namespace

const char* lire_arguments(int argc, char** argv, const Programme& p) {
    bool h = false, v = false;
    const char* maillage = nullptr;
    int ignores = 0;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        bool* drapeau = nullptr;
        for (const Option& o : p.options)
            if (o.drapeau != nullptr && std::strcmp(a, o.nom) == 0) drapeau = o.drapeau;
        if (std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0)
            h = true;
        else if (std::strcmp(a, "--version") == 0)
            v = true;
        else if (drapeau != nullptr)
            *drapeau = true;
        else if (a[0] != '-' && a[0] != '\0' && maillage == nullptr)
            maillage = a;
        else
            ++ignores;
    }
    if (h) aide(p);
    if (v) version(p);
    avertir_arguments(ignores, maillage);
    return maillage != nullptr ? maillage : "maillage.msh";
}
