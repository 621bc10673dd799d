// Writes k to "kg.mtx", the Matrix Market coordinate format that sparse solvers read:
// the lower triangle of the symmetric matrix of order 2 nbnds + nds_bord, column by column,
// rows ascending, 1-based, only the entries that are not +0, each with the 21 significant
// digits that read back as its 80 bits. The last nds_bord columns of kg.vorn, all zero, lie
// beyond that order and are left out, as the comment line of the header says.
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "model.h"
#include "plumbing.h"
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
    // The rows are placed at once, and assembled on the threads meanwhile: their entries
    // from the diagonal on follow from the neighbours of each node (model.h), whose x and
    // y columns each holds, and from the spring that the y row of a node on y = 0 adds.
    if (etat_motif == motif_perime) tracer_motif_en_fond();
    const uint64_t lignes = nb_lignes_k, chiffres_i = chiffres(lignes);
    uint64_t termes = 0, octets = 0;
    // "i j v\n": the digits of i (no more than those of the order), of j, the value and
    // 3 bytes, for the n entries of row j from the diagonal on.
    const auto ligne = [&](uint64_t j, uint64_t n) {
        termes += n;
        octets += n * (chiffres_i + chiffres(j) + texte_max + 3);
    };
    for (uint64_t a = 1; a <= static_cast<uint64_t>(nbnds); ++a) {
        const uint32_t* const v = voisins + debut_voisins[a];
        const uint32_t* const f = voisins + debut_voisins[a + 1];
        const uint64_t apres = static_cast<uint64_t>(f - std::upper_bound(v, f, static_cast<uint32_t>(a)));
        ligne(ddl_x(a), 2 * apres + 2);
        ligne(ddl_y(a), 2 * apres + 1 + (a_ressort(a) ? 1 : 0));
    }
    for (uint64_t j = ddl_noeuds() + 1; j <= lignes; ++j) ligne(j, 1);
    return entete(maillage, lignes - ddl_noeuds(), termes).size() + octets;
}

namespace {

// Longest line: a row and a column of 10 digits, a value of reel_exact_max bytes, 3 more.
constexpr std::size_t ligne_max = 10 + 10 + reel_exact_max + 3;

// The pieces are runs of the stored entries of k, row after row (k_ligne, model.h): a row
// may begin in one piece and end in the next, so that no piece is larger than asked
// whatever the rows. Column j of the lower triangle is row j of k from its diagonal on (k
// is symmetric); an entry is written when it lies there, within the order `lignes` of the
// matrix written, and is not +0.

// The row that holds stored entry e.
uint64_t ligne_de(uint64_t e, uint64_t lignes) {
    return static_cast<uint64_t>(std::upper_bound(k_ligne + 1, k_ligne + lignes + 2, e) - k_ligne) - 1;
}

// The entries e0 ... e1 - 1 that are written.
uint64_t compter(uint64_t e0, uint64_t e1, uint64_t lignes) {
    uint64_t n = 0;
    for (uint64_t e = e0, j = ligne_de(e0, lignes); e < e1; ++e) {
        while (e >= k_ligne[j + 1]) ++j;
        n += k_col[e] >= j && k_col[e] <= lignes && !plus_zero(k_val[e]);
    }
    return n;
}

// The lines of the entries e0 ... e1 - 1 that are written, into t, which has room for
// ligne_max bytes for each; returns the bytes written.
std::size_t formater(char* t, uint64_t e0, uint64_t e1, uint64_t lignes) {
    char* p = t;
    char jt[24];  // " j ", for the row j at hand
    std::size_t nj = 0;
    uint64_t j = ligne_de(e0, lignes), fin = 0;  // fin: where row j ends, once jt holds it
    for (uint64_t e = e0; e < e1; ++e) {
        if (e >= fin) {
            while (e >= k_ligne[j + 1]) ++j;
            fin = k_ligne[j + 1];
            jt[0] = ' ';
            nj = 1 + static_cast<std::size_t>(entier_court(jt + 1, static_cast<uint32_t>(j)));
            jt[nj++] = ' ';
        }
        if (k_col[e] < j || k_col[e] > lignes || plus_zero(k_val[e])) continue;
        p += entier_court(p, k_col[e]);
        std::memcpy(p, jt, nj);
        p += nj;
        p += reel_exact(p, k_val[e]);
        *p++ = '\n';
    }
    return static_cast<std::size_t>(p - t);
}

// The text of the pieces goes through a ring of buffers, one block of nb_tampons x `par_tampon`
// bytes: piece q into buffer q % nb_tampons, once piece q - nb_tampons has been written. A
// fresh page costs the system more than the text written on it, so the ring is small, and
// kept from one file to the next (never freed; it grows to the largest piece asked for).
constexpr std::size_t nb_tampons = 32;
char* anneau;
std::size_t par_tampon;  // bytes of each buffer

// The work on one file, shared between the threads that format it, the one that writes it
// among them. Jobs are taken in order: first the count of every piece's lines (the header needs their
// sum before any piece is written; counting costs a tenth of formatting), then the text of
// every piece, piece q as soon as its buffer is free.
struct Atelier {
    uint64_t debut = 0, fin = 0;  // the stored entries of the rows written: debut ... fin - 1
    uint64_t par_piece = 1;       // piece q: from debut + q par_piece, par_piece of them at most
    uint64_t lignes = 0;          // the rows written
    std::size_t pieces = 0;
    std::size_t travaux = 0;      // 2 pieces: the counts, then the texts

    std::mutex m;                       // guards what follows
    std::condition_variable fait;       // a piece formatted, or counted
    std::condition_variable libere;     // a buffer free again
    std::size_t prochain = 0;           // next job
    std::size_t liberes = 0;            // pieces 0 ... liberes - 1 are written: their buffers free
    std::size_t comptes = 0;            // pieces counted
    uint64_t total = 0;                 // the lines of those
    std::size_t formee[nb_tampons] = {};     // piece q + 1 when buffer b holds its whole text
    std::size_t longueur[nb_tampons] = {};   // its bytes
};

// The first entry of piece q, and the first past it.
uint64_t premiere(const Atelier& a, std::size_t q) { return a.debut + q * a.par_piece; }
uint64_t derniere(const Atelier& a, std::size_t q) {
    return a.fin - premiere(a, q) > a.par_piece ? premiere(a, q) + a.par_piece : a.fin;
}

// Takes the next job (there is one) and does it; `l` holds a.m, and holds it again after.
void faire(Atelier& a, std::unique_lock<std::mutex>& l) {
    const std::size_t t = a.prochain++;
    if (t < a.pieces) {
        const std::size_t q = t;
        l.unlock();
        const uint64_t n = compter(premiere(a, q), derniere(a, q), a.lignes);
        l.lock();
        a.total += n;
        ++a.comptes;
        a.fait.notify_all();
        return;
    }
    const std::size_t q = t - a.pieces, b = q % nb_tampons;
    a.libere.wait(l, [&] { return q < a.liberes + nb_tampons; });
    l.unlock();
    // The buffer is this job's alone until the piece is written.
    const std::size_t longueur = formater(anneau + b * par_tampon, premiere(a, q), derniere(a, q), a.lignes);
    l.lock();
    a.longueur[b] = longueur;
    a.formee[b] = q + 1;
    a.fait.notify_all();
}

void ouvrier(Atelier& a) {
    std::unique_lock<std::mutex> l(a.m);
    while (a.prochain < a.travaux) faire(a, l);
}

void ecrire_pieces(Atelier& a, const char* maillage);

}  // namespace

void ecrire_mtx(const char* maillage, uint64_t par_piece, int nb_fils) {
    attendre_k();
    const uint64_t ordre_kg = ordre_k();

    // The 21-digit text of the values is most of the work: the stored entries are cut into
    // pieces of `par_piece`, formatted by a few threads while this one writes the pieces
    // before, in order, straight from their buffers; the memory this takes does not grow
    // with the mesh.
    Atelier a;
    a.lignes = ordre_kg < nb_lignes_k ? ordre_kg : nb_lignes_k;
    if (a.lignes > 0) {
        a.debut = k_ligne[1];
        a.fin = k_ligne[a.lignes + 1];
    }
    a.par_piece = par_piece < 1 ? 1 : par_piece;
    const uint64_t entrees = a.fin - a.debut;
    const std::size_t pieces = entrees == 0 ? 1 : static_cast<std::size_t>((entrees - 1) / a.par_piece + 1);
    a.pieces = pieces;
    a.travaux = 2 * pieces;
    // Room for a piece, in whole cache lines (two buffers never share one).
    const uint64_t plus_grande = entrees < a.par_piece ? entrees : a.par_piece;
    const std::size_t besoin = (static_cast<std::size_t>(plus_grande) * ligne_max + 64) / 64 * 64;
    if (besoin > par_tampon) {
        delete[] anneau;
        anneau = new char[nb_tampons * besoin];  // left unfilled: written before read
        par_tampon = besoin;
    }

    // The threads the run keeps (en_parallele, model.h), as many as are worth having for the
    // pieces, or as asked; the calling thread writes the file and formats with them.
    unsigned fils = nb_fils < 0 ? fils_utiles(pieces, 1) : static_cast<unsigned>(nb_fils) + 1;
    if (fils > pieces) fils = static_cast<unsigned>(pieces);
    // A write that fails ends the process (arreter) from the calling thread with the others
    // still at work: they only read k and the number tables, format into their buffers and
    // take jobs from `a`, and none of that goes away before they do (`a` lives on the
    // calling thread's stack, which the end of the process does not unwind).
    en_parallele(fils, [&](unsigned f) {
        if (f == 0)
            ecrire_pieces(a, maillage);
        else
            ouvrier(a);
    });
}

namespace {

// Writes the file: the header once every piece is counted, then the pieces in order, each
// once formatted, straight from its buffer.
void ecrire_pieces(Atelier& a, const char* maillage) {
    const std::size_t pieces = a.pieces;
    Sortie s;
    ouvrir(s, "kg.mtx");

    // The pieces joined to the file and not written yet hold their buffers: this thread
    // writes them before it sleeps or formats into one of their buffers, and when they hold
    // a quarter of the buffers (a few hundred kB).
    uint64_t tenu[nb_tampons];  // s.vidages when the piece of buffer b was joined
    std::size_t joints = 0;
    auto liberer = [&] {  // a.m held
        const std::size_t avant = a.liberes;
        while (a.liberes < joints && tenu[a.liberes % nb_tampons] < s.vidages) ++a.liberes;
        if (a.liberes != avant) a.libere.notify_all();
    };
    auto vider_tenus = [&](std::unique_lock<std::mutex>& l) {
        if (joints == a.liberes) return;
        l.unlock();
        vider(s);
        l.lock();
        liberer();
    };
    // Until `pret`, this thread takes the next job itself rather than sleep, when it can:
    // a sleeping thread may be woken long after the piece it waits for is done (the system
    // puts it back on the processor of the thread that woke it). It sleeps only when the
    // next job waits for a buffer that a piece not yet joined holds, or when none is left,
    // and writes what it holds first. l holds a.m.
    auto attendre = [&](std::unique_lock<std::mutex>& l, auto pret) {
        while (!pret()) {
            if (a.prochain < a.travaux) {
                const std::size_t t = a.prochain;
                if (t < a.pieces || t - a.pieces < a.liberes + nb_tampons) {
                    faire(a, l);
                    continue;
                }
                if (t - a.pieces < joints + nb_tampons) {  // its buffer's piece is joined
                    vider_tenus(l);
                    continue;
                }
            }
            vider_tenus(l);
            if (!pret()) a.fait.wait(l);
        }
    };

    // The counts first, this thread taking its share.
    std::unique_lock<std::mutex> l(a.m);
    attendre(l, [&] { return a.comptes == pieces; });
    const uint64_t total = a.total;
    l.unlock();
    const std::string tete = entete(maillage, nds_bord, total);
    ecrire(s, tete.data(), tete.size());
    for (std::size_t q = 0; q < pieces; ++q) {
        const std::size_t b = q % nb_tampons;
        l.lock();
        attendre(l, [&] { return a.formee[b] == q + 1; });
        const std::size_t n = a.longueur[b];
        l.unlock();
        joindre(s, anneau + b * par_tampon, n);
        tenu[b] = s.vidages;  // the bytes are written once s.vidages has moved past it
        ++joints;
        if (joints - a.liberes >= nb_tampons / 4) vider(s);
        l.lock();
        liberer();
        l.unlock();
    }
    fermer(s);
}

}  // namespace
