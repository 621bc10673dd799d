// The lowest layer, what every other one uses: capacities, material constants and the
// process-wide tables that the mesh phase fills and the stiffness phase consumes (indexed
// from 1; index 0 exists and is never used), the numbering of k, the record of a run, numbers
// as text, the start and the end of a run, and the output files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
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
// Each triangle adds at most 3 pairs of nodes, each pair 4 entries in either node's rows;
// each node 4 on its own diagonal block, each spring 3: the tables are sized for that, and
// a run touches only the entries of its mesh.
constexpr uint64_t nb_voisins_max = 6 * uint64_t(nbrelts) + uint64_t(nbrnds);
constexpr uint64_t nb_k_max = 24 * uint64_t(nbrelts) + 7 * uint64_t(nbrnds);
extern uint64_t debut_voisins[nbrnds + 2];     // node a's neighbours are voisins[p], p in
extern uint32_t voisins[nb_voisins_max + 1];   //   debut_voisins[a] ... debut_voisins[a+1] - 1,
                                               //   ascending, a itself among them
extern uint64_t k_ligne[ordre + 2];            // where each row of k starts in k_val, k_col
extern uint32_t k_col[nb_k_max + 1];           // column of each stored entry
extern long double k_val[nb_k_max + 1];        // value of each stored entry; k_val[0] = +0
extern uint64_t nb_lignes_k;                   // rows held: 2 nbnds + the springs
// Whether the motif above holds for the mesh now in the tables: motif_perime when a mesh
// has been read since it was laid out; motif_rempli once it is laid out with the triangles
// assembled into it, their reports still to be printed (assembler, stiffness.h); motif_trace
// after that (its values are those an earlier assembly left: the assembly clears each row
// before it adds to it).
// motif_en_fond while the threads assemble the rows, the calling thread gone on to other
// work (tracer_motif_en_fond, stiffness.h).
constexpr uint8_t motif_perime = 0, motif_trace = 1, motif_rempli = 2, motif_en_fond = 3;
extern uint8_t etat_motif;
extern uint64_t nds_bord;                     // nodes that received a support spring
constexpr uint8_t elt_repete = 1;             // the triangle names a node twice
constexpr uint8_t elt_aire_nulle = 2;         // its area is zero
constexpr uint8_t elt_diagonale = 4;          // after it, one of its diagonals is <= 0
extern uint8_t elt_signale[nbrelts + 1];      // what the assembly reported, by triangle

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
    Examen examen{};
};

// Numbers as text (nombre.cpp).
// The 80 significant bits of an x87 value (the rest of its 16 bytes is padding): the
// significand, and the sign with the exponent.
struct Bits80 {
    uint64_t m;
    uint16_t se;
};
inline Bits80 bits80(const long double& v) {
    Bits80 b;
    std::memcpy(&b.m, &v, 8);
    std::memcpy(&b.se, reinterpret_cast<const char*>(&v) + 8, 2);
    return b;
}
// +0, all 80 bits clear: the one value the matrix files leave unwritten (-0 has its sign
// bit set, and is written).
inline bool plus_zero(const long double& v) {
    const Bits80 b = bits80(v);
    return (b.m | b.se) == 0;
}

// Longest text that reel or entier writes ("-1.18973e+4932" is 14 bytes).
constexpr int reel_max = 32;

// Writes v as `std::cout << v` prints a long double (general notation, 6 significant
// digits, "-0", "inf", "-nan"); returns the number of bytes written, no terminating NUL.
int reel(char* p, long double v);
std::string reel(long double v);

// Writes v in decimal; returns the number of bytes written.
int entier(char* p, uint64_t v);

// Numbers with every digit they need to be read back as the same 80 bits (exact.cpp).
// Longest text that reel_exact writes ("-1.18973149535723176502e+4932" is 29 bytes).
constexpr int reel_exact_max = 32;

// Writes v as printf("%.20Le") does: 21 significant digits, correctly rounded, which is
// enough for strtold to give back the same 80 bits ("-0.00000000000000000000e+00" for -0);
// but "inf", "-inf", and "nan" for every NaN whatever its sign. Returns the number of bytes
// written, no terminating NUL.
int reel_exact(char* p, long double v);

// Writes v in decimal, two digits at a time; returns the number of bytes written.
int entier_court(char* p, uint32_t v);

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

// Work shared out between threads (equipe.cpp).
// Runs f(0), ..., f(n - 1) at once and returns when all are done: f(0) on the calling thread,
// each of the others on whichever thread takes it first, the caller too once f(0) is done.
// The threads, as many as the processors allow (8 at most with the caller), are kept from
// one call to the next; the first call that needs them starts them, each with every signal
// blocked, and they take calls as they come (started earlier, in the background, they
// slowed the reading of the mesh more than they spared). Where the system gives no thread,
// the calls run here in turn. For one thread of the run at a time; f must not call it again.
void en_parallele(unsigned n, const std::function<void(unsigned)>& f);
// The threads worth sharing `travail` units of work out between, each taking `par_fil` at
// least: from 1 to 8, and no more than the processors.
unsigned fils_utiles(uint64_t travail, uint64_t par_fil);
// Starts f(0), ..., f(n - 1) on the threads and returns at once, the calling thread going on
// with its own work; finir_fond makes the calls left on the calling thread and returns once
// all are done (at once when no such round goes on). While one does, en_parallele makes its
// calls in turn on the calling thread. A run that stops (arreter) waits for it first, and so
// does the reading of a mesh: the round's calls may use any of the tables.
void en_fond(unsigned n, std::function<void(unsigned)> f);
void finir_fond();
