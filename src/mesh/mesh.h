// Reads the plate mesh "maillage.msh" (Gmsh 1.0 ASCII layout) into the node and triangle
// tables, prints its summary and writes the triangle list "maillage.vorn".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model.h"
#include "plumbing.h"

// What reading a mesh text came to.
struct Lecture {
    bool nbnds_lu = false;     // the node count was read (it is announced even if refused)
    bool trop_de_nds = false;  // the count exceeds the limit: the refusal of the console
    bool capacite = false;     // refused because kg.vorn is not written for so large a mesh
    int64_t bords = 0;         // the nodes on y = 0 among those read
    std::string erreur;        // why the text was refused, with file and line; empty if read
    uint64_t ignores = 0;      // surface elements skipped that are not 3-node triangles,
    std::string ignores_liste; //   and which: "4 quadrangles (type 3)"
    uint64_t elts_annonces = 0;  // the element count that follows "$ELM"
    uint64_t elts_lus = 0;       // the element records read up to "$ENDELM"
};

// Fills x, y, nbnds, elt and nbelts from the text of a mesh file, sizing them for it. Never
// prints; stops at the first fault and says where it stood, naming the file `nom`. `limite`,
// if not 0, is the most nodes (and nodes and springs together) that the run's matrix file is
// written for: kg.vorn's nbrnds.
Lecture lire_msh(std::string_view texte, const char* nom = "maillage.msh", int64_t limite = 0);

// A real written as the reader takes one in a mesh file (decimal or exponent form, "1",
// "1.5", ".5", "2.1e11", the whole token), finite and, unless its digits are all zero, not
// zero in a long double; correctly rounded. False, v untouched, for anything else.
bool lire_nombre(std::string_view tok, long double& v);

// The mesh phase: reads and examines the mesh file c.maillage ("maillage.msh" unless the
// command line names another), reports the counts and the plate's extent into c.rapport,
// writes "maillage.vorn" in the current folder. Ends the run (status 1) on a file that
// cannot be read or is refused. `avant_liste`, if given, runs between the report and
// maillage.vorn: a check that may still end the run with no output touched.
void lire_maillage(Calcul& c, void (*avant_liste)(const Calcul&) = nullptr);

// The first step of lire_maillage on its own: reads the mesh file into the tables, examines
// it and reports its node count, with the same refusals and the reading's warnings; writes
// nothing.
void charger_maillage(Calcul& c);

// The mesh of a text in the tables, read (lire_msh) and, if read, examined, as
// charger_maillage leaves the mesh of a file but with no report, refusal or warning: what the
// bench, the fuzz target and the tests start from.
Lecture charger_texte(Calcul& c, std::string_view texte);

// The examination of a mesh that was read (the last step of charger_maillage, and the step
// after lire_msh): fills nd_etat (model.h), the marks that the motif of k, the springs and
// the drawing read, and c.examen.
void examiner(Calcul& c);

// Warnings into c.avis, one line each, that leave the run and its status alone: no node on
// y = 0, nodes close to it but not on it, nodes in no triangle. Nothing for a clean mesh.
void avertir(const Calcul& c);
// The warnings into c.avis of a mesh read whole: surface elements that were not all 3-node
// triangles; an element count announced after "$ELM" that is not the number of records read
// (a line missing before the element records, the first record then taken as the count).
void avertir_lecture(const Calcul& c, const Lecture& l);
