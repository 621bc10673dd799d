// Output shared by both phases: numbers exactly as the default stream format prints them,
// a buffered output file that reports its own failures, and the one place where a run that
// cannot go on is ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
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
// gathered write. After `place`, at least `marge` bytes are free at `p`; a write that fails
// ends the run with the file's name and the system's reason, and leaves the file empty
// rather than half-written.
constexpr std::size_t marge = 256;
extern char* const sortie_seuil;  // past it, `place` empties the buffer first
struct Sortie {
    std::FILE* f;
    const char* nom;
    char* p;
    uint64_t vidages;  // times the file was written to so far: bytes handed to `joindre`
                       // may change again once this has moved on
};
void ouvrir(Sortie& s, const char* nom);
void ecrire(Sortie& s, const char* octets, std::size_t n);
void joindre(Sortie& s, const char* octets, std::size_t n);
void vider(Sortie& s);
inline char* place(Sortie& s) {
    if (s.p > sortie_seuil) vider(s);
    return s.p;
}
void fermer(Sortie& s);
