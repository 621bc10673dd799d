// The picture of a run, "maillage.svg": the plate as it was read, its springs and what the
// run reports on it, and the pattern of the matrix k in the numbering of "kg.vorn".
#pragma once

#include "model.h"
#include "plumbing.h"

// Writes "maillage.svg" from the tables of a run that has examined the mesh (c.examen,
// nd_etat), assembled k (elt_signale) and tied the springs: every triangle, or past 5,000
// triangles or 10,000 nodes the outline of the plate and the terms of k counted by cell
// (KGVORN_DESSIN_SEUIL in the environment, a number of triangles, moves that threshold for
// the tests). A write that fails ends the run with status 1 and leaves the file empty.
void dessiner(const Calcul& c);
