// Writes k to "kg.mtx", the Matrix Market coordinate format that sparse solvers read:
// the lower triangle of the symmetric matrix of order 2 nbnds + nds_bord, column by column,
// rows ascending, 1-based, only the entries that are not +0, each with the 21 significant
// digits that read back as its 80 bits. The last nds_bord columns of kg.vorn, all zero, lie
// beyond that order and are left out, as the comment line of the header says.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "model.h"
#include "stiffness.h"

namespace {

// The file name as given, in printable ASCII: any other byte shows as '?'.
std::string ascii(const char* nom) {
    std::string t;
    for (const char* c = nom; *c != '\0'; ++c) t += *c >= 0x20 && *c <= 0x7E ? *c : '?';
    return t;
}

// The header for `termes` entries, the tables holding the mesh and `b` springs.
std::string entete(const char* maillage, uint64_t b, uint64_t termes) {
    const std::string o = std::to_string(ddl_noeuds() + b);
    const std::string r = std::to_string(b);
    return "%%MatrixMarket matrix coordinate real symmetric\n% kgvorn : " + ascii(maillage) +
           ", " + std::to_string(nbnds) + " noeuds, " + std::to_string(nbelts) + " triangles, " +
           r + " ressorts ; ordre " + o + ", les " + r +
           " colonnes finales de kg.vorn (toutes nulles) sont omises\n" + o + " " + o + " " +
           std::to_string(termes) + "\n";
}

// Digits of n >= 1.
uint64_t chiffres(uint64_t n) {
    uint64_t d = 1;
    for (uint64_t p = 10; n >= p && d < 20; p *= 10) ++d;
    return d;
}

}  // namespace

uint64_t taille_mtx_max(const char* maillage) {
    // The longest text of a value: "-1.18973149535723176502e+4932" (the subnormals' exponent
    // -4951 is as long; inf and nan are shorter).
    constexpr uint64_t texte_max = 29;
    if (etat_motif == motif_perime) tracer_motif();
    const uint64_t lignes = nb_lignes_k;
    uint64_t termes = 0, octets = 0;
    for (uint64_t j = 1; j <= lignes; ++j) {
        const LigneK l = ligne_de_k(j);
        std::size_t a = 0;
        while (a < l.n && l.c[a] < j) ++a;
        termes += l.n - a;
        // "i j v\n": the digits of i, of j, the value and 3 bytes.
        octets += (l.n - a) * (chiffres(j) + texte_max + 3);
        for (; a < l.n; ++a) octets += chiffres(l.c[a]);
    }
    return entete(maillage, lignes - ddl_noeuds(), termes).size() + octets;
}

namespace {

// Longest line: a row and a column of 10 digits, a value of reel_exact_max bytes, 3 more.
constexpr std::size_t ligne_max = 10 + 10 + reel_exact_max + 3;

// The lines of columns j0 ... j1 - 1 of the lower triangle into t, which has room for
// ligne_max bytes for every stored entry of those rows; returns the bytes written.
std::size_t formater(char* t, uint64_t j0, uint64_t j1, uint64_t ordre_kg) {
    char* p = t;
    for (uint64_t j = j0; j < j1; ++j) {
        char jt[24];
        jt[0] = ' ';
        const std::size_t nj = 1 + static_cast<std::size_t>(entier_court(jt + 1, static_cast<uint32_t>(j)));
        jt[nj] = ' ';
        const LigneK l = ligne_de_k(j);
        for (std::size_t a = 0; a < l.n; ++a) {
            if (l.c[a] < j || l.c[a] > ordre_kg || plus_zero(l.v[a])) continue;
            p += entier_court(p, l.c[a]);
            std::memcpy(p, jt, nj + 1);  // " j "
            p += nj + 1;
            p += reel_exact(p, l.v[a]);
            *p++ = '\n';
        }
    }
    return static_cast<std::size_t>(p - t);
}

// Runs f(0) ... f(n - 1), f(0) here and the others each on a thread of its own (here too
// when the system has no thread to give).
template <class F>
void en_parallele(unsigned n, F f) {
    std::vector<std::thread> fils;
    for (unsigned i = 1; i < n; ++i) {
        try {
            fils.emplace_back(f, i);
        } catch (const std::system_error&) {
            f(i);
        }
    }
    f(0);
    for (std::thread& t : fils) t.join();
}

}  // namespace

void ecrire_mtx(const char* maillage, uint64_t par_piece) {
    const uint64_t ordre_kg = ordre_k();

    // The 21-digit text of the values is most of the work: the columns are cut into pieces
    // of about `par_piece` stored entries, formatted a few at a time on as many threads, and
    // written in order; the memory this takes does not grow with the mesh.
    const unsigned cpus = std::thread::hardware_concurrency();
    unsigned fils = cpus == 0 ? 1 : cpus < 8 ? cpus : 8;
    std::vector<uint64_t> coupes{1};  // first column of each piece; ordre_kg + 1 closes them
    for (uint64_t j = 1, dans = 0; j <= ordre_kg; ++j) {
        dans += ligne_de_k(j).n;
        if (dans >= par_piece && j < ordre_kg) {
            coupes.push_back(j + 1);
            dans = 0;
        }
    }
    coupes.push_back(ordre_kg + 1);
    const std::size_t pieces = coupes.size() - 1;
    if (fils > pieces) fils = static_cast<unsigned>(pieces);

    // Column j of the lower triangle is row j of k from its diagonal on (k is symmetric).
    std::vector<uint64_t> termes(fils, 0);
    en_parallele(fils, [&](unsigned f) {
        for (std::size_t q = f; q < pieces; q += fils)
            for (uint64_t j = coupes[q]; j < coupes[q + 1]; ++j) {
                const LigneK l = ligne_de_k(j);
                for (std::size_t a = 0; a < l.n; ++a)
                    termes[f] += l.c[a] >= j && l.c[a] <= ordre_kg && !plus_zero(l.v[a]);
            }
    });
    uint64_t total = 0;
    for (uint64_t t : termes) total += t;

    Sortie s;
    ouvrir(s, "kg.mtx");
    const std::string tete = entete(maillage, nds_bord, total);
    ecrire(s, tete.data(), tete.size());
    std::vector<std::unique_ptr<char[]>> textes(fils);  // left unfilled: written before read
    std::vector<std::size_t> places(fils, 0), longueurs(fils);
    for (std::size_t q0 = 0; q0 < pieces; q0 += fils) {
        const unsigned tour = static_cast<unsigned>(pieces - q0 < fils ? pieces - q0 : fils);
        en_parallele(tour, [&](unsigned f) {
            const uint64_t j0 = coupes[q0 + f], j1 = coupes[q0 + f + 1];
            uint64_t stockes = 0;
            for (uint64_t j = j0; j < j1; ++j) stockes += ligne_de_k(j).n;
            const std::size_t besoin = static_cast<std::size_t>(stockes) * ligne_max;
            if (places[f] < besoin) {
                textes[f].reset(new char[besoin]);
                places[f] = besoin;
            }
            longueurs[f] = formater(textes[f].get(), j0, j1, ordre_kg);
        });
        for (unsigned f = 0; f < tour; ++f) ecrire(s, textes[f].get(), longueurs[f]);
    }
    fermer(s);
}

