// Writes one of the two benchmark meshes to standard output, in the Gmsh 1.0 layout:
//   pleine   every table at its limit: a strip one cell wide and 850 cells high (1,700
//            triangles, 1,702 nodes, 2 of them on y = 0) and 196 nodes in no triangle,
//            so that nodes plus springs make 1,900: kg.vorn of 3,800 blocks of 3,798 lines
//   plaque   a square plate of 30 x 30 nodes and 1,682 triangles, 30 nodes on y = 0
#include <cstdio>
#include <cstring>

namespace {

void carre_de_noeuds(int nx, int ny, double pas, int isoles) {
    const int n = nx * ny;
    std::printf("$NOD\n%d\n", n + isoles);
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            std::printf("%d %.17g %.17g 0\n", j * nx + i + 1, i * pas, j * pas);
    for (int m = 1; m <= isoles; ++m) std::printf("%d %d %d 0\n", n + m, 10 + m, 7 + m);
    std::printf("$ENDNOD\n$ELM\n%d\n", 2 * (nx - 1) * (ny - 1) + 1);
    int e = 1;
    std::printf("%d 15 1 1 1 1\n", e++);
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const int a = j * nx + i + 1, b = a + 1, c = a + nx + 1, d = a + nx;
            std::printf("%d 2 1 1 3 %d %d %d\n", e++, a, b, c);
            std::printf("%d 2 1 1 3 %d %d %d\n", e++, a, c, d);
        }
    std::printf("$ENDELM\n");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "pleine") == 0) {
        carre_de_noeuds(2, 851, 0.01, 196);
    } else if (argc == 2 && std::strcmp(argv[1], "plaque") == 0) {
        carre_de_noeuds(30, 30, 1.0 / 29, 0);
    } else {
        std::fprintf(stderr, "usage: maillages pleine|plaque > maillage.msh\n");
        return 2;
    }
    return 0;
}
