// Feeds arbitrary bytes to the mesh reader: it must end on every input, stay inside its
// tables, and either read the mesh or say why not in a message that is safe to print. A
// mesh it reads is examined and assembled, as in the programs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>

#include "mesh.h"
#include "model.h"
#include "plumbing.h"
#include "stiffness.h"

namespace {
std::ostream rien(nullptr);  // the report and the warnings of the run
Calcul calcul{rien, rien};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Lecture l =
        charger_texte(calcul, std::string_view(reinterpret_cast<const char*>(data), size));
    if (l.erreur.empty()) {
        // A mesh that was read whole fits the tables it was read into, has a triangle, and
        // its triangles name only nodes that records defined.
        if (nbnds < 1 || x.size() != static_cast<std::size_t>(nbnds) + 1 || nbelts < 1 ||
            elt.size() != static_cast<std::size_t>(nbelts) + 1)
            std::abort();
        for (int64_t i = 1; i <= nbelts; ++i) {
            if (elt[i][0] != static_cast<uint64_t>(i)) std::abort();
            for (int c = 1; c <= 3; ++c)
                if (elt[i][c] < 1 || elt[i][c] > static_cast<uint64_t>(nbnds)) std::abort();
        }
        // Then the steps of the programs: the examination marked the nodes on y = 0, and each
        // gets a spring on a row of its own.
        construire_k(calcul);
        if (nds_bord != static_cast<uint64_t>(calcul.examen.bords)) std::abort();
        if (nb_lignes_k != 2 * static_cast<uint64_t>(nbnds) + nds_bord) std::abort();
    } else {
        if (l.erreur.find("maillage.msh") == std::string::npos) std::abort();
        // Nothing of the file reaches the terminal as a control byte.
        for (const char ch : l.erreur) {
            const unsigned char b = static_cast<unsigned char>(ch);
            if ((b < 0x20 && b != '\n') || (b >= 0x7F && b <= 0x9F)) std::abort();
        }
    }
    return 0;
}
