// The two benchmark meshes, as the text of a "maillage.msh" in the Gmsh 1.0 layout:
//   pleine   every table at its limit: a strip one cell wide and 850 cells high (1,700
//            triangles, 1,702 nodes, 2 of them on y = 0) and 196 nodes in no triangle,
//            so that nodes plus springs make 1,900: kg.vorn of 3,800 blocks of 3,798 lines
//   plaque   a square plate of 30 x 30 nodes and 1,682 triangles, 30 nodes on y = 0
//   bande    a strip one cell wide and 2,449 cells high: 4,900 nodes, 4,898 triangles, 2
//            nodes on y = 0, for a build with -DNBRNDS=5100: kg.vorn of
//            9,804 blocks of 9,802 lines (1.6 GB)
#pragma once

#include <cstdio>
#include <string>

inline std::string grille(int nx, int ny, double pas, int isoles) {
    std::string t;
    char l[96];
    const auto ajouter = [&](int n) { t.append(l, static_cast<std::size_t>(n)); };
    const int n = nx * ny;
    ajouter(std::snprintf(l, sizeof l, "$NOD\n%d\n", n + isoles));
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            ajouter(std::snprintf(l, sizeof l, "%d %.17g %.17g 0\n", j * nx + i + 1, i * pas, j * pas));
    for (int m = 1; m <= isoles; ++m)
        ajouter(std::snprintf(l, sizeof l, "%d %d %d 0\n", n + m, 10 + m, 7 + m));
    ajouter(std::snprintf(l, sizeof l, "$ENDNOD\n$ELM\n%d\n1 15 1 1 1 1\n",
                          2 * (nx - 1) * (ny - 1) + 1));
    int e = 2;
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const int a = j * nx + i + 1, b = a + 1, c = a + nx + 1, d = a + nx;
            ajouter(std::snprintf(l, sizeof l, "%d 2 1 1 3 %d %d %d\n", e++, a, b, c));
            ajouter(std::snprintf(l, sizeof l, "%d 2 1 1 3 %d %d %d\n", e++, a, c, d));
        }
    return t + "$ENDELM\n";
}

inline std::string maillage_pleine() { return grille(2, 851, 0.01, 196); }
inline std::string maillage_plaque() { return grille(30, 30, 1.0 / 29, 0); }
inline std::string maillage_bande() { return grille(2, 2450, 0.01, 0); }
