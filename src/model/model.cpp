// The process-wide tables, sized by the mesh phase, and the moduli of a material.
#include <cstring>

#include "model.h"

// The 80 bits of a value (the rest of its 16 bytes is padding).
bool memes_bits(const long double& a, const long double& b) { return std::memcmp(&a, &b, 10) == 0; }

bool meme_materiau(const Materiau& a, const Materiau& b) {
    return memes_bits(a.E, b.E) && memes_bits(a.nu, b.nu) && memes_bits(a.t, b.t) &&
           memes_bits(a.Kr, b.Kr) && a.deformations_planes == b.deformations_planes;
}

bool par_defaut(const Materiau& m) { return meme_materiau(m, Materiau{}); }

Modules modules(const Materiau& m) {
    Modules r;
    r.G = m.E / (2.0L * (1.0L + m.nu));
    if (m.deformations_planes) {
        const long double c = (r.G * 2) / (1.0L - 2.0L * m.nu);
        r.H1 = c * (1.0L - m.nu);
        r.H2 = c * m.nu;
    } else {
        r.H1 = (r.G * 2) / (1.0L - m.nu);
        r.H2 = r.H1 * m.nu;
    }
    return r;
}

table<long double> x;
table<long double> y;
int64_t nbnds;
std::vector<std::array<uint32_t, 4>> elt;
int64_t nbelts;
table<uint8_t> nd_etat;

table<uint64_t> debut_voisins;
std::unique_ptr<uint32_t[]> voisins;
table<uint64_t> k_ligne;
std::unique_ptr<uint32_t[]> k_col;
std::unique_ptr<long double[]> k_val;
uint64_t nb_lignes_k;
uint8_t etat_motif;
uint64_t nds_bord;
std::vector<uint8_t> elt_signale;
