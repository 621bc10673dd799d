// The run's plumbing, beneath the model: numbers as text exactly as the stream format
// prints them, the start and the end of a run, the output files with their temporaries,
// lock and signals, and work shared out between threads. Nothing here knows of a plate.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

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

// Text (texte.cpp).
// A piece of a file, or a file's name, as it may safely be shown on a terminal: cut after 40
// bytes ("..." then), control bytes (ASCII and ISO-8859-1) replaced by '?'. Every piece of
// text from outside that a message quotes goes through here. `ascii`: whole, and every
// byte that is not printable ASCII replaced (a name in kg.mtx's header).
std::string propre(std::string_view tok, bool ascii = false);
// "a", "a et b", "a, b et c".
std::string enumerer(const std::vector<std::string>& termes);
// A number of bytes: "54,8 Mo (54779142 octets)", in powers of 1000; "512 octets" below 1 ko.
std::string quantite(uint64_t octets);

// The start and the end of a run (fin.cpp).
// The start of a run, in main before anything else: a write to a pipe whose reader has gone,
// or past the file-size limit (ulimit -f), would end the process by a signal, with no
// message and half a file; ignored, such a write fails with EPIPE or EFBIG and the run ends
// the usual way, through arreter. A table that the memory cannot hold ends it there too.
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
// Writes `pieces` pieces of text to s, in order: `par_tour` of them at a time made on the
// threads (en_parallele), piece q by faire(q, p), which puts at most `taille` bytes at p and
// returns how many, then handed to the system straight from where they were made by the
// calling thread while the threads make the next round. The buffers, one block kept from
// one call to the next (it grows to the largest asked for, and is never freed: a fresh page
// costs more than the text written on it), take 2 x par_tour x taille bytes whatever the
// number of pieces.
void ecrire_par_tours(Sortie& s, uint64_t pieces, std::size_t taille, unsigned par_tour,
                      const std::function<std::size_t(uint64_t, char*)>& faire);
// Where a write to `nom` lands: the path that its symbolic links lead to, followed link by
// link (40 at most); that path need not exist. False, with err set, if they cannot be
// followed. Every part of the program that asks where an output goes asks this.
bool resoudre(const char* nom, char (&cible)[PATH_MAX], int& err);
// The folder of the path `p`: "." for a bare name, "/" for a name at the root.
std::string dossier_de(const char* p);

// Work shared out between threads (equipe.cpp).
// Runs f(0), ..., f(n - 1) and returns when all are done: f(0) on the calling thread, each
// of the others on whichever thread takes it first, the caller too once f(0) is done. The
// threads are started by the first call that needs them, each with every signal blocked,
// and kept for the run. For one thread of the run at a time; f must not call it again.
void en_parallele(unsigned n, const std::function<void(unsigned)>& f);
// The threads a round may have, the caller included: KGVORN_THREADS if it is set to a whole
// number from 1 (1: the calling thread alone, no other is started), otherwise the
// processors the process may run on, 8 at most.
unsigned fils_max();
// The threads worth sharing `travail` units of work out between, each taking `par_fil` at
// least: from 1 to fils_max().
unsigned fils_utiles(uint64_t travail, uint64_t par_fil);
