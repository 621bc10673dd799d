// The command line and the console of both programs: the options, the material, the mesh
// file a user names, and the French text converted to UTF-8 where a terminal reads it so.
#pragma once

#include <vector>

#include "model.h"

// An option of one program beyond -h, --help and --version and the material's: its name,
// its line of the usage, and the flag it sets.
struct Option {
    const char* nom;
    const char* aide;
    bool* drapeau;
};

// What a program says of itself in its usage.
struct Programme {
    const char* nom;              // "kgvorn"
    const char* resume;           // what it reads and writes, lines ending with "\n"
    std::vector<Option> options;  // its own options, one line each
};

// Reads the command line. -h or --help prints the usage, --version the version and the
// limit of kg.vorn in this build; the run ends there with status 0 and no file is touched.
// The material options (--young E, --poisson NU, --epaisseur T, --ressort KR, each also as
// --young=E, and --deformations-planes) fill `m`; a value that is missing, not a number or
// out of its range ends the run with status 2 and one line on standard error. The first
// argument that does not start with '-' names the mesh file; every other argument is
// ignored with a warning that names it, and the option it most likely meant. Returns the
// mesh file to read, "maillage.msh" if none is named.
const char* lire_arguments(int argc, char** argv, const Programme& p, Materiau& m);

// Before anything is printed: standard output and standard error each convert the
// ISO-8859-1 text to UTF-8 when they are a terminal and the locale's character set is
// UTF-8. Files and pipes get the ISO-8859-1 bytes as always; the number format is not
// touched (LC_NUMERIC stays "C").
void preparer_console();
