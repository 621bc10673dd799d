// The command line and the console of both programs: the options, the mesh file a user
// names, and the French text converted to UTF-8 where a terminal reads it so.
#pragma once

#include <vector>

// An option of one program beyond -h, --help and --version: its name, its line of the
// usage, and the flag it sets. A null flag lists the option in the usage without
// recognising it yet: given, it is ignored with the other unknown arguments.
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
// capacities of this build; the run ends there with status 0 and no file is touched. The
// first argument that does not start with '-' names the mesh file; every other argument is
// ignored with a warning. Returns the mesh file to read, "maillage.msh" if none is named.
const char* lire_arguments(int argc, char** argv, const Programme& p);

// Before anything is printed: standard output and standard error each convert the
// ISO-8859-1 text to UTF-8 when they are a terminal and the locale's character set is
// UTF-8. Files and pipes get the ISO-8859-1 bytes as always; the number format is not
// touched (LC_NUMERIC stays "C").
void preparer_console();
