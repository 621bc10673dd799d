// What a plate and its matrix are: the limit of kg.vorn, the material and the process-wide
// tables that the mesh phase fills and the stiffness phase consumes (indexed from 1; index 0
// exists and is never used), the numbering of k, the rule of the supports and the record of
// a run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384,
              "kgvorn needs the x87 80-bit extended long double");

#ifndef NBRNDS
#define NBRNDS 1900
#endif

// The tables are sized from the mesh as it is read: any mesh the memory holds is read and
// assembled. Only the dense kg.vorn, which grows with the square of the mesh, keeps a limit
// fixed at build time (the CMake cache variable NBRNDS): the nodes it is written for, nodes
// and springs together, its order being 2 nbrnds at most.
constexpr int32_t nbrnds = NBRNDS;       // the most nodes (and springs) kg.vorn is written for
constexpr int32_t ordre = 2 * nbrnds;    // the largest order of the kg.vorn written
// k's columns and the node numbers of its motif are 32-bit: 2 nodes + springs <= 3 nodes
// must stay below 2^32, and so must the triangles.
constexpr int64_t noeuds_max = 1431655765;   // (2^32 - 1) / 3
constexpr int64_t triangles_max = 4294967295;

// The plate's material, in SI units. The default is the program's own plate: E = 2e11 Pa,
// nu the double nearest 0.36, a thickness of 1 m, springs of 2e12 N/m, plane stress.
struct Materiau {
    long double E = 2e11L;               // Young's modulus (Pa)
    long double nu = 0.36;               // Poisson's ratio, a double widened (the default's)
    long double t = 1;                   // thickness (m)
    long double Kr = 2e12L;              // stiffness of each support spring (N/m)
    bool deformations_planes = false;    // plane strain in place of plane stress
};
bool meme_materiau(const Materiau& a, const Materiau& b);  // to the bit
bool par_defaut(const Materiau& m);      // the default material, to the bit

// The material matrix [[H1, H2, 0], [H2, H1, 0], [0, 0, G]] (Pa), each operation rounded to
// extended precision in this order:
//   G  = E / (2 (1 + nu))
//   plane stress:  H1 = (G 2) / (1 - nu),               H2 = H1 nu
//   plane strain:  c = (G 2) / (1 - 2 nu),  H1 = c (1 - nu),  H2 = c nu
// For the default material 1 - nu is the double nearest 0.64 exactly, and H1 = E / (1 -
// nu^2), H2 = nu E / (1 - nu^2) come out as they always have. The assembly multiplies each
// modulus by the thickness once (an exact product when t = 1) and forms every stiffness
// term from those products; the springs take Kr as it is.
struct Modules {
    long double G, H1, H2;
};
Modules modules(const Materiau& m);

// A table sized at run time whose entries are left as the memory has them until written: for
// the tables written whole before they are read, so that each page is touched once, by the
// step that fills it.
template <class T>
struct sans_zero : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = sans_zero<U>;
    };
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        if constexpr (sizeof...(A) == 0)
            ::new (static_cast<void*>(p)) U;
        else
            ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
template <class T>
using table = std::vector<T, sans_zero<T>>;

// Written by the mesh phase, each table sized for the mesh it holds.
extern table<long double> x;             // x coordinate, by node number 1 ... nbnds
extern table<long double> y;             // y coordinate, by node number 1 ... nbnds
extern int64_t nbnds;                    // node count announced by the mesh file
extern std::vector<std::array<uint32_t, 4>> elt;  // by triangle 1 ... nbelts: [running
                                                  //   index, node 1, node 2, node 3]
extern int64_t nbelts;                   // number of triangles stored

// Written by the examination of the mesh (examiner, mesh.h), after it is read.
constexpr uint8_t nd_seul = 1;           // the node belongs to no triangle
constexpr uint8_t nd_proche = 2;         // 0 < |y| <= 1e-9 x the plate's extent: no spring
constexpr uint8_t nd_bord = 4;           // y = 0: the node receives a support spring
extern table<uint8_t> nd_etat;           // the marks above, by node number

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
inline bool a_ressort(uint64_t n) { return (nd_etat[n] & nd_bord) != 0; }  // the mark read

// Written by the stiffness phase.
// The global stiffness matrix k[r][c], r and c in 1 ... 2 nbnds + nds_bord, symmetric, held
// by its non-zeros: row r keeps only the columns that the triangles and springs can reach,
// known from the mesh before the assembly (the motif). A node's two rows hold the same
// columns, both degrees of freedom of every node that shares a triangle with it (itself
// included), and the y row of a node on y = 0 also the column of its spring; a spring's row
// holds that node's y column and its own diagonal. Row r's entries are k_val[p], columns
// k_col[p], for p in k_ligne[r] ... k_ligne[r + 1] - 1, columns ascending; every other entry
// of k is +0, and k_val[0] is that +0 (place_k, stiffness.h, answers 0 for it).
// The tables are laid out for the mesh (tracer_motif, stiffness.h); k_col and k_val are left
// unfilled by the allocation, and the threads that lay out and assemble each row write them
// first, where their memory is touched.
extern table<uint64_t> debut_voisins;          // node a's neighbours are voisins[p], p in
extern std::unique_ptr<uint32_t[]> voisins;    //   debut_voisins[a] ... debut_voisins[a+1] - 1,
                                               //   ascending, a itself among them
extern table<uint64_t> k_ligne;                // where each row of k starts in k_val, k_col
extern std::unique_ptr<uint32_t[]> k_col;      // column of each stored entry
extern std::unique_ptr<long double[]> k_val;   // value of each stored entry; k_val[0] = +0
extern uint64_t nb_lignes_k;                   // rows held: 2 nbnds + the springs
// Whether the motif above holds for the mesh now in the tables: motif_perime when a mesh
// has been read since it was laid out; motif_rempli once it is laid out with the triangles
// assembled into it, their reports still to be printed (assembler, stiffness.h); motif_trace
// after that (its values are those an earlier assembly left: the assembly clears each row
// before it adds to it).
constexpr uint8_t motif_perime = 0, motif_trace = 1, motif_rempli = 2;
extern uint8_t etat_motif;
extern uint64_t nds_bord;                     // nodes that received a support spring
constexpr uint8_t elt_repete = 1;             // the triangle names a node twice
constexpr uint8_t elt_aire_nulle = 2;         // its area is zero
constexpr uint8_t elt_diagonale = 4;          // after it, one of its diagonals is <= 0
extern std::vector<uint8_t> elt_signale;      // what the assembly reported, by triangle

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
    bool mtx = false;    // kg.mtx in place of kg.vorn (kgvorn --mtx)
    bool petsc = false;  // kg.petsc in place of kg.vorn (kgvorn --petsc), kg.mtx too if mtx
    bool dense = true;   // the run writes kg.vorn: the mesh must fit its limit (nbrnds)
    Materiau materiau{};
    Examen examen{};
};
