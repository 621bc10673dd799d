// The whole state of a run: capacities, material constants, and the process-wide tables
// that the mesh phase fills and the stiffness phase consumes. Tables are indexed from 1;
// index 0 exists and is never used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <limits>

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "kgvorn needs the x87 80-bit extended long double");

#ifndef NBRNDS
#define NBRNDS 1900
#endif
#ifndef NBRELTS
#define NBRELTS 1700
#endif

// Capacities, fixed at build time (CMake cache variables NBRNDS and NBRELTS).
constexpr int32_t nbrnds = NBRNDS;       // highest node number the tables hold
constexpr int64_t nbrelts = NBRELTS;     // highest triangle index the triangle table holds
constexpr int32_t ordre = 2 * nbrnds;    // highest row and column index of k

// Material, plane stress, unit thickness. nu is the double nearest 0.36 widened.
constexpr long double E = 2e11L;                         // Young's modulus
constexpr long double nu = 0.36;                         // Poisson ratio
constexpr long double G = E / (2.0L * (1.0L + nu));      // shear modulus
extern long double H1;                                   // E / (1 - nu^2), set at start-up
extern long double H2;                                   // nu E / (1 - nu^2), set at start-up
constexpr long double Kr = 2e12L;                        // stiffness of a support spring

// Written by the mesh phase.
extern long double x[nbrnds + 1];        // x coordinate, by node number
extern long double y[nbrnds + 1];        // y coordinate, by node number
extern int64_t nbnds;                    // node count announced by the mesh file
extern uint64_t elt[nbrelts + 1][4];     // [running index, node 1, node 2, node 3]
extern int64_t nbelts;                   // number of triangles stored

// Written by the examination of the mesh (examiner, mesh.h), after it is read.
constexpr uint8_t nd_seul = 1;           // the node belongs to no triangle
constexpr uint8_t nd_proche = 2;         // 0 < |y| <= 1e-9 x the plate's extent: no spring
constexpr uint8_t nd_bord = 4;           // y = 0: the node receives a support spring
extern uint8_t nd_etat[nbrnds + 1];      // the marks above, by node number

// The rule of the supports and the numbering of the degrees of freedom, for every part of
// the program that needs them. A node whose y is exactly 0 (+0 or -0) gets a support
// spring; the examination marks it nd_bord, and the steps after it read that mark. Node n
// has the degrees of freedom 2n - 1 (x) and 2n (y); the s-th node on y = 0, in increasing
// node number, ties its 2n to the spring's own degree of freedom 2 nbnds + s. k has
// 2 nbnds + springs rows, and kg.vorn 2 (nbnds + springs) columns.
inline bool sur_bord(long double yn) { return yn == 0; }
constexpr uint64_t ddl_x(uint64_t n) { return 2 * n - 1; }
constexpr uint64_t ddl_y(uint64_t n) { return 2 * n; }
inline uint64_t ddl_ressort(uint64_t s) { return 2 * static_cast<uint64_t>(nbnds) + s; }

// Written by the stiffness phase.
// The global stiffness matrix k[r][c], r and c in 1 ... ordre, symmetric. Its rows are
// padded so that every diagonal entry k[r][r] stands in the middle of a memory page: the
// band of a mesh numbered with care (up to 64 nodes either side) then lies in one page a
// row, and a run touches one page for each row it uses.
// The table, 16 x (ordre + 1) x ligne_k bytes (233 MB at the default capacity, 58 GB at
// 30,000 nodes), is reserved once at start-up as address space that costs nothing until a
// page of it is written, and is zero everywhere else; if the system refuses the address
// space, the run ends there with a message and status 1.
constexpr int32_t ligne_k = ordre + 1 + (255 - (ordre + 1) % 256 + 256) % 256;
constexpr std::size_t octets_k = 2048 + sizeof(long double) * (ordre + 1) * std::size_t{ligne_k};
extern long double (*const k)[ligne_k];      // rows 0 ... ordre of ligne_k entries
extern uint32_t k_debut[ordre + 1];           // row r of k is zero outside the columns
extern uint32_t k_fin[ordre + 1];             //   k_debut[r] ... k_fin[r] (0 ... 0: all zero)
extern uint32_t k_ressort[ordre + 1];         //   and column k_ressort[r], the coupling of a
                                              //   support spring (0: none)
extern uint64_t nds_bord;                     // nodes that received a support spring
constexpr uint8_t elt_repete = 1;             // the triangle names a node twice
constexpr uint8_t elt_aire_nulle = 2;         // its area is zero
constexpr uint8_t elt_diagonale = 4;          // after it, one of its diagonals is <= 0
extern uint8_t elt_signale[nbrelts + 1];      // what the assembly reported, by triangle

static_assert((ligne_k + 1) * sizeof(long double) % 4096 == 0, "diagonals one page apart");

inline uint64_t ddl_noeuds() { return ddl_y(static_cast<uint64_t>(nbnds)); }  // 1 ... 2 nbnds
inline uint64_t ordre_k() { return ddl_ressort(nds_bord); }  // rows of k, springs included
inline uint64_t colonnes_kg() { return 2 * (static_cast<uint64_t>(nbnds) + nds_bord); }

// What a mesh that was read says about itself, found once by the examination (examiner,
// mesh.h) and shared by the warnings and the drawing.
struct Examen {
    long double bx, hx, by, hy;  // smallest and largest x and y of the nodes
    long double proche;          // 1e-9 x the larger of hx - bx and hy - by
    int64_t seuls;               // nodes in no triangle
    int64_t proches;             // nodes with 0 < |y| <= proche
    int64_t bords;               // nodes with y = 0
};

// One run, handed from step to step: where its report and its warnings go, the mesh file it
// reads, and what the examination found. The tables above hold the mesh and k themselves.
// The console report goes to standard output in kgvorn, nowhere in kgvorn-dessin (a stream
// without a buffer), into a string in the tests; the warnings go to standard error.
struct Calcul {
    std::ostream& rapport;
    std::ostream& avis;
    const char* maillage = "maillage.msh";
    Examen examen{};
};
