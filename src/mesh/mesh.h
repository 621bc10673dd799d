// Reads the plate mesh "maillage.msh" (Gmsh 1.0 ASCII layout) into the node and triangle
// tables, prints its summary and writes the triangle list "maillage.vorn".
#pragma once

#include <string>
#include <string_view>

// What reading a mesh text came to.
struct Lecture {
    bool nbnds_lu = false;     // the node count was read (it is announced even if refused)
    bool trop_de_nds = false;  // the count exceeds nbrnds: the refusal of the console
    std::string erreur;        // why the text was refused, with file and line; empty if read
};

// Fills x, y, nbnds, elt and nbelts from the text of a mesh file. Never prints; stops at
// the first fault and says where it stood.
Lecture lire_msh(std::string_view texte);

// The mesh phase: reads "maillage.msh", reports the counts and the plate's extent, writes
// "maillage.vorn". Ends the run (status 1) on a file that cannot be read or is refused.
void lire_maillage();
