// The lowest layer, what every other one uses: capacities, material constants and the
// process-wide tables that the mesh phase fills and the stiffness phase consumes (indexed
// from 1; index 0 exists and is never used), the numbering of k, the record of a run, numbers
// as text, the start and the end of a run, and the output files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <iosfwd>
#include <limits>
#include <string>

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

// Numbers as text (nombre.cpp).
// Longest text that reel or entier writes ("-1.18973e+4932" is 14 bytes).
constexpr int reel_max = 32;

// Writes v as `std::cout << v` prints a long double (general notation, 6 significant
// digits, "-0", "inf", "-nan"); returns the number of bytes written, no terminating NUL.
int reel(char* p, long double v);
std::string reel(long double v);

// Writes v in decimal; returns the number of bytes written.
int entier(char* p, uint64_t v);

// The start and the end of a run (fin.cpp).
// The start of a run, in main before anything else: a write to a pipe whose reader has gone,
// or past the file-size limit (ulimit -f), would end the process by a signal, with no
// message and half a file; ignored, such a write fails with EPIPE or EFBIG and the run ends
// the usual way, through arreter.
void preparer_signaux();

// Flushes standard output, prints message on standard error and ends the process with
// status 1. Every fatal condition of the run goes through here.
[[noreturn]] void arreter(const std::string& message);

// Ends the run the same way if the console report could not be written whole (standard
// output on a full disk, say), so that a script never takes a lost report for a finished run.
void verifier_console();

// The output files (sortie.cpp).
// An output file written through one large buffer, and by reference: `joindre` hands over
// bytes that stay where they are, to be passed to the system with the buffer's text in one
// gathered write. After `place`, at least `marge` bytes are free at `p`.
//
// A file is written under a temporary name beside the one it will bear (beside the file a
// symbolic link points to, so that the link stays a link), and only `publier`, once every
// output of the run is complete, renames them all into place: until then, and for good if
// the run fails or is interrupted, each output keeps its previous content whole. /dev/null
// is written to directly. A write, close or rename that fails ends the run
// with the file's name and the system's reason, and removes every temporary file.
constexpr std::size_t marge = 256;
extern char* const sortie_seuil;  // past it, `place` empties the buffer first
struct Sortie {
    int fd;
    const char* nom;
    char* p;
    uint64_t vidages;  // times the file was written to so far: bytes handed to `joindre`
                       // may change again once this has moved on
};

// The start of a run that reads the mesh file `maillage` and writes the outputs `noms` in
// the current folder: takes the folder's lock (a second run there is refused at once) and
// refuses, before anything is written, an output that may not be written, that is not a
// regular file or /dev/null, that is the mesh file itself, or where standard output or
// error already goes. From here on SIGINT, SIGTERM and SIGHUP (unless the run was started
// with them ignored) remove the temporary files, say so on standard error, and end the
// run by the same signal.
void commencer(std::initializer_list<const char*> noms, const char* maillage = "maillage.msh");
void ouvrir(Sortie& s, const char* nom);  // checks the output as `commencer` does
void ecrire(Sortie& s, const char* octets, std::size_t n);
void joindre(Sortie& s, const char* octets, std::size_t n);
void vider(Sortie& s);
inline char* place(Sortie& s) {
    if (s.p > sortie_seuil) vider(s);
    return s.p;
}
void fermer(Sortie& s);  // the file complete and closed: it waits for publier
// Renames every output that `fermer` completed into place, all or none.
void publier();
