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

// Static storage: the pages are zero until written, so a small mesh touches only the
// few rows it uses of the 3800 x 3800 table.
Table_k table_k;
uint32_t k_debut[ordre + 1];
uint32_t k_fin[ordre + 1];
uint32_t k_ressort[ordre + 1];
uint64_t nds_bord;
uint8_t elt_signale[nbrelts + 1];
