// Writes a benchmark mesh to standard output: maillages pleine|plaque|bande > maillage.msh
#include <cstdio>
#include <cstring>
#include <string>

#include "maillages.h"

int main(int argc, char** argv) {
    std::string t;
    if (argc == 2 && std::strcmp(argv[1], "pleine") == 0) t = maillage_pleine();
    else if (argc == 2 && std::strcmp(argv[1], "plaque") == 0) t = maillage_plaque();
    else if (argc == 2 && std::strcmp(argv[1], "bande") == 0) t = maillage_bande();
    else {
        std::fprintf(stderr, "usage: maillages pleine|plaque|bande > maillage.msh\n");
        return 2;
    }
    std::fwrite(t.data(), 1, t.size(), stdout);
    return 0;
}
