// The process-wide tables and the moduli computed at start-up, before main runs.
#include "model.h"

// 0.64 is the double nearest 0.64 widened; it equals 1 - nu exactly, so H1 = 2G / (1 - nu)
// = E / (1 - nu^2). Each operation is rounded to extended precision.
long double H1 = (G * 2) / 0.64;
long double H2 = H1 * nu;

long double x[nbrnds + 1];
long double y[nbrnds + 1];
int64_t nbnds;
uint64_t elt[nbrelts + 1][4];
int64_t nbelts;
uint8_t nd_etat[nbrnds + 1];

uint64_t debut_voisins[nbrnds + 2];
uint32_t voisins[nb_voisins_max + 1];
uint64_t k_ligne[ordre + 2];
uint32_t k_col[nb_k_max + 1];
long double k_val[nb_k_max + 1];
uint64_t nb_lignes_k;
uint8_t etat_motif;
uint64_t nds_bord;
uint8_t elt_signale[nbrelts + 1];
