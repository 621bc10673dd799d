// Feeds arbitrary bytes to the mesh reader: it must end on every input, stay inside its
// tables, and either read the mesh or say why not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "mesh.h"
#include "model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const Lecture l = lire_msh(std::string_view(reinterpret_cast<const char*>(data), size));
    if (l.erreur.empty()) {
        // A mesh that was read whole fits the tables it was read into.
        if (nbnds < 0 || nbnds > nbrnds || nbelts < 0 || nbelts > nbrelts) std::abort();
        for (int64_t i = 1; i <= nbelts; ++i)
            for (int c = 1; c <= 3; ++c)
                if (elt[i][c] < 1 || elt[i][c] > static_cast<uint64_t>(nbrnds)) std::abort();
    } else if (l.erreur.find("maillage.msh") == std::string_view::npos) {
        std::abort();
    }
    return 0;
}
