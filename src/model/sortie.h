// Output shared by both phases: numbers exactly as the default stream format prints them,
// a buffered output file that reports its own failures, and the one place where a run that
// cannot go on is ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

// Longest text that reel or entier writes ("-1.18973e+4932" is 14 bytes).
constexpr int reel_max = 32;

// Writes v as `std::cout << v` prints a long double (general notation, 6 significant
// digits, "-0", "inf", "-nan"); returns the number of bytes written, no terminating NUL.
int reel(char* p, long double v);
std::string reel(long double v);

// Writes v in decimal; returns the number of bytes written.
int entier(char* p, uint64_t v);

// Flushes standard output, prints message on standard error and ends the process with
// status 1. Every fatal condition of the run goes through here.
[[noreturn]] void arreter(const std::string& message);

// Ends the run the same way if the console report could not be written whole (standard
// output on a full disk, say), so that a script never takes a lost report for a finished run.
void verifier_console();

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
