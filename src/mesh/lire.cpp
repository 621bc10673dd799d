// The reader of the Gmsh 1.0 ASCII layout as this program uses it: a keyword, the node
// count and the node records; three skipped lines; the element count and the element
// records up to "$ENDELM", of which only the 3-node triangles (type 2) are kept. What the
// matrix could not hold right is refused: nodes not numbered 1 ... n, a mesh with no triangle.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "mesh.h"
#include "model.h"
#include "plumbing.h"

namespace {

// White space: the blank and the control characters \t \n \v \f \r (9 ... 13).
bool blanc(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t'; }
bool chiffre(char c) { return c >= '0' && c <= '9'; }

std::string nombre(int64_t v) { return std::to_string(v); }

// The text being read, the position reached, and the start of the last token taken, which
// is where an error is said to stand.
struct Curseur {
    std::string_view t;
    std::size_t pos = 0;
    std::size_t debut = 0;
};

// Next token: a run of characters up to white space (blanks and line ends alike). Empty at
// the end of the text.
std::string_view mot(Curseur& c) {
    while (c.pos < c.t.size() && blanc(c.t[c.pos])) ++c.pos;
    c.debut = c.pos;
    while (c.pos < c.t.size() && !blanc(c.t[c.pos])) ++c.pos;
    return c.t.substr(c.debut, c.pos - c.debut);
}

// Skips up to and including the next line end, whatever the line's length.
void sauter_ligne(Curseur& c) {
    const std::size_t n = c.t.find('\n', c.pos);
    c.pos = n == std::string_view::npos ? c.t.size() : n + 1;
}

// The token between guillemets, or the end of the file.
std::string montrer(std::string_view tok) {
    return tok.empty() ? "la fin du fichier" : "\xAB " + propre(tok) + " \xBB";
}

// Each reading below takes the text from the start of a token to the end of the whole text,
// and reads the token: the run of bytes up to white space or the end. It returns the token's
// length if the whole token is what it reads, 0 if not.
std::size_t jusqu_au_blanc(std::string_view t, std::size_t i) {
    return i == t.size() || blanc(t[i]) ? i : 0;
}

// The 8 bytes from p, the first in the lowest byte.
uint64_t huit_octets(const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}
constexpr uint64_t octets(uint8_t b) { return 0x0101010101010101u * b; }

constexpr uint64_t puissances_dix[9] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                        100000000};

// The bytes of w that are not digits, as their high bits.
uint64_t non_chiffres(uint64_t w) {
    const uint64_t bas = w & octets(0x7F);  // no carry between bytes from here on
    const uint64_t sous_30 = ~(bas + octets(0x50)), des_3a = bas + octets(0x46);
    return (w | sous_30 | des_3a) & octets(0x80);
}

// The number written by the n digits (1 ... 8) at the start of w.
uint64_t valeur_chiffres(uint64_t w, int n) {
    // The digits move to the top bytes, zeros come in below: 8 digits with leading zeros.
    // A byte below '0' after them borrows only from the bytes after it.
    w = (w - octets('0')) << (8 * (8 - n));
    w = (w * 10 + (w >> 8)) & 0x00FF00FF00FF00FFu;
    w = (w * 100 + (w >> 16)) & 0x0000FFFF0000FFFFu;
    return (w * 10000 + (w >> 32)) & 0xFFFFFFFFu;
}

// Decimal integer, optionally with a plus sign: the whole of the reading below, byte by byte.
std::size_t lire_naturel_long(std::string_view t, uint64_t& v) {
    const std::size_t d = !t.empty() && t[0] == '+' ? 1 : 0;
    std::size_t i = d;
    uint64_t r = 0;
    for (; i < t.size() && chiffre(t[i]); ++i) {
        const uint64_t c = static_cast<uint64_t>(t[i] - '0');
        // Fewer than 19 digits read cannot overflow.
        if (i - d >= 19 && r > (UINT64_MAX - c) / 10) return 0;
        r = r * 10 + c;
    }
    if (i == d || jusqu_au_blanc(t, i) == 0) return 0;
    v = r;
    return i;
}

// Decimal integer, optionally with a plus sign. Most tokens are short numbers: up to 7
// digits and the byte after them are taken at once.
inline std::size_t lire_naturel(std::string_view t, uint64_t& v) {
    if (t.size() >= 8) {
        const uint64_t w = huit_octets(t.data());
        const uint64_t autres = non_chiffres(w);
        if (autres != 0) {
            const int n = __builtin_ctzll(autres) / 8;
            if (n != 0 && blanc(t[static_cast<std::size_t>(n)])) {
                v = valeur_chiffres(w, n);
                return static_cast<std::size_t>(n);
            }
        }
    }
    return lire_naturel_long(t, v);
}

// The same for a field that is read and dropped: a leading minus wraps modulo 2^64, as the
// stream extraction of an unsigned does.
std::size_t lire_modulo(std::string_view t, uint64_t& v) {
    if (t.empty() || t[0] != '-') return lire_naturel(t, v);
    uint64_t r = 0;
    if (t.size() < 2 || t[1] == '+') return 0;
    const std::size_t n = lire_naturel(t.substr(1), r);
    if (n == 0) return 0;
    v = uint64_t{0} - r;
    return n + 1;
}

std::size_t lire_relatif(std::string_view t, int64_t& v) {
    const bool moins = !t.empty() && t[0] == '-';
    const std::size_t s = !t.empty() && (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (s < t.size() && (t[s] == '-' || t[s] == '+')) return 0;
    uint64_t r = 0;
    const std::size_t n = lire_naturel(t.substr(s), r);
    if (n == 0 || r > (moins ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1)) return 0;
    v = moins ? static_cast<int64_t>(uint64_t{0} - r) : static_cast<int64_t>(r);
    return s + n;
}

// The powers of ten that a long double holds exactly: 10^n = 2^n 5^n, and 5^27 < 2^64.
constexpr long double dix[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,
                               1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L,
                               1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L,
                               1e24L, 1e25L, 1e26L, 1e27L};
constexpr int dix_max = 27;

// Decimal or exponent form, as the stream extraction of a real accepts it: optional sign,
// digits with an optional decimal point, optional exponent. The whole token must be one
// (its length is left in `lu`), and it must fit a long double: neither infinite nor,
// unless its digits are all zero, zero.
//
// The value is the one strtold gives, correctly rounded. When the significant digits form
// an integer n of at most 19 digits (n < 2^64, exact in a long double) and the value is
// n x 10^e with |e| <= 27 (10^|e| exact as well), that is one multiplication or division of
// two exact long doubles, which rounds once, as strtold does: the numbers Gmsh writes (16
// or 17 digits, exponents within a few tens) take that way. Every other text goes through
// strtold.
enum class Reel { lu, illisible, hors_portee };
Reel lire_reel(std::string_view tok, std::size_t& lu, long double& v) {
    std::size_t i = 0;
    const std::size_t n = tok.size();
    std::size_t chiffres = 0, fraction = 0;  // digits in all, and after the point
    uint64_t m = 0;           // the significant digits, while there are at most 19 of them
    std::size_t signif = 0;   // digits from the first non-zero one
    const bool moins = n != 0 && tok[0] == '-';
    if (i < n && (tok[i] == '+' || tok[i] == '-')) ++i;
    // The run of digits at i, eight at a time where the text allows it; returns its end.
    const auto prendre = [&](std::size_t i) {
        if (signif == 0)
            while (i < n && tok[i] == '0') ++i;
        while (i + 8 <= n) {
            const uint64_t w = huit_octets(tok.data() + i);
            const uint64_t autres = non_chiffres(w);
            const int k = autres == 0 ? 8 : __builtin_ctzll(autres) / 8;
            if (k == 0) return i;
            if (signif + static_cast<std::size_t>(k) <= 19)
                m = m * puissances_dix[k] + valeur_chiffres(w, k);
            signif += static_cast<std::size_t>(k);
            i += static_cast<std::size_t>(k);
            if (k < 8) return i;
        }
        for (; i < n && chiffre(tok[i]); ++i)
            if (++signif <= 19) m = m * 10 + static_cast<uint64_t>(tok[i] - '0');
        return i;
    };
    std::size_t j = prendre(i);
    chiffres += j - i;
    i = j;
    if (i < n && tok[i] == '.') {
        j = prendre(++i);
        chiffres += j - i;
        fraction = j - i;
        i = j;
    }
    if (chiffres == 0) return Reel::illisible;
    // The written exponent, counted while it stays below a bound past which only strtold
    // decides.
    constexpr int64_t borne = 100000;
    int64_t e = 0;
    if (i < n && (tok[i] == 'e' || tok[i] == 'E')) {
        ++i;
        const bool e_moins = i < n && tok[i] == '-';
        if (i < n && (tok[i] == '+' || tok[i] == '-')) ++i;
        std::size_t ne = 0;
        for (; i < n && chiffre(tok[i]); ++i, ++ne)
            if (e < borne) e = e * 10 + (tok[i] - '0');
        if (ne == 0) return Reel::illisible;
        if (e_moins) e = -e;
    }
    lu = jusqu_au_blanc(tok, i);
    if (lu == 0) return Reel::illisible;
    if (signif == 0) {  // all zero: zero with the sign written, whatever the exponent
        v = moins ? -0.0L : 0.0L;
        return Reel::lu;
    }
    if (signif <= 19 && e > -borne && e < borne && fraction < static_cast<std::size_t>(borne)) {
        const int64_t p = e - static_cast<int64_t>(fraction);
        if (p >= -dix_max && p <= dix_max) {
            long double a = static_cast<long double>(m);
            if (moins) a = -a;
            v = p >= 0 ? a * dix[p] : a / dix[-p];
            return Reel::lu;
        }
    }
    const std::string s(tok.substr(0, lu));
    v = std::strtold(s.c_str(), nullptr);
    return std::isinf(v) || v == 0 ? Reel::hors_portee : Reel::lu;
}

// The Gmsh element types by number, as the no-triangle refusal names them: the noun, whose
// plural takes an s, and what follows it.
struct Genre {
    const char* nom;
    const char* suite;
};
constexpr Genre genres[] = {
    {nullptr, nullptr},
    {"segment", ""},
    {"triangle", ""},
    {"quadrangle", ""},
    {"t\xE9tra\xE8" "dre", ""},
    {"hexa\xE8" "dre", ""},
    {"prisme", ""},
    {"pyramide", ""},
    {"segment", " \xE0 3 noeuds"},
    {"triangle", " \xE0 6 noeuds"},
    {"quadrangle", " \xE0 9 noeuds"},
    {"t\xE9tra\xE8" "dre", " \xE0 10 noeuds"},
    {"hexa\xE8" "dre", " \xE0 27 noeuds"},
    {"prisme", " \xE0 18 noeuds"},
    {"pyramide", " \xE0 14 noeuds"},
    {"point", ""},
    {"quadrangle", " \xE0 8 noeuds"},
    {"hexa\xE8" "dre", " \xE0 20 noeuds"},
    {"prisme", " \xE0 15 noeuds"},
    {"pyramide", " \xE0 13 noeuds"},
    {"triangle", " \xE0 9 noeuds"},
    {"triangle", " \xE0 10 noeuds"},
    {"triangle", " \xE0 12 noeuds"},
    {"triangle", " \xE0 15 noeuds"},
    {"triangle", " \xE0 15 noeuds"},
    {"triangle", " \xE0 21 noeuds"},
};
constexpr uint64_t nb_genres = sizeof genres / sizeof genres[0];
// Element records counted by type, for types 0 ... types_comptes - 1; the others together.
constexpr uint64_t types_comptes = 32;
// The surface elements other than the 3-node triangle, and among them the triangles of
// higher order ("gmsh -order 2" writes type 9).
constexpr uint64_t surfaces[] = {3, 9, 10, 16, 20, 21, 22, 23, 24, 25};
bool ordre_eleve(uint64_t t) { return t == 9 || (t >= 20 && t <= 25); }

// "4 segments (type 1)", "1 \xE9l\xE9ment de type 25".
std::string compte(uint64_t n, uint64_t type) {
    const std::string s = n > 1 ? "s" : "";
    if (type >= 1 && type < nb_genres)
        return std::to_string(n) + " " + genres[type].nom + s + genres[type].suite + " (type " +
               std::to_string(type) + ")";
    return std::to_string(n) + " \xE9l\xE9ment" + s + " de type " + std::to_string(type);
}

// Where each node's record stands in the text (offset + 1), 0 until it is read.
std::vector<std::size_t> place_nd;

// The reading itself. Each step that can fail sets the message and returns false. The
// messages name the file read, `nom`.
struct Lecteur {
    Curseur c;
    Lecture& l;
    std::string nom;
    int64_t limite;  // the most nodes that the run's matrix file is written for; 0: any

    std::size_t ligne(std::size_t pos) const {
        std::size_t n = 1;
        for (std::size_t i = 0; i < pos && i < c.t.size(); ++i) n += c.t[i] == '\n';
        return n;
    }
    // A refusal that stands on a line, and one that concerns the whole file.
    bool refuser(const std::string& quoi) {
        return refuser_fichier(", ligne " + std::to_string(ligne(c.debut)) + " : " + quoi);
    }
    bool refuser_fichier(const std::string& quoi) {
        l.erreur = "Erreur dans " + nom + quoi;
        return false;
    }
    bool attendu(const std::string& quoi, std::string_view tok) {
        return refuser(quoi + " attendu, trouv\xE9 " + montrer(tok));
    }
    // What node numbers must be: " (le fichier annonce 4 noeuds)".
    std::string annonce() const {
        return " (le fichier annonce " + nombre(nbnds) + (nbnds > 1 ? " noeuds)" : " noeud)");
    }

    // The text from the next token to the end; where the token starts is where an error
    // stands.
    std::string_view suite() {
        while (c.pos < c.t.size() && blanc(c.t[c.pos])) ++c.pos;
        c.debut = c.pos;
        return c.t.substr(c.pos);
    }
    // The token that a reading refused, for its message.
    std::string_view jeton() {
        c.pos = c.debut;
        return mot(c);
    }

    // Each reading takes what it reads as a callable that names it ("x du noeud 5"): the
    // name is made only when a message needs it. What is read is stored only if it is read.
    // An integer read by `lire` (lire_naturel, lire_modulo or lire_relatif).
    template <class Entier, class Quoi>
    bool entier(std::size_t (*lire)(std::string_view, Entier&), Quoi quoi, Entier& v) {
        Entier r = 0;
        const std::size_t n = lire(suite(), r);
        if (n == 0) return attendu(quoi(), jeton());
        c.pos += n;
        v = r;
        return true;
    }
    template <class Quoi>
    bool naturel(Quoi quoi, uint64_t& v) { return entier(lire_naturel, quoi, v); }
    template <class Quoi>
    bool champ(Quoi quoi, uint64_t& v) { return entier(lire_modulo, quoi, v); }
    template <class Quoi>
    bool relatif(Quoi quoi, int64_t& v) { return entier(lire_relatif, quoi, v); }
    template <class Quoi>
    bool reel(Quoi quoi, long double& v) {
        std::size_t n = 0;
        long double r = 0;
        const Reel lu = lire_reel(suite(), n, r);
        if (lu == Reel::lu) {
            c.pos += n;
            v = r;
            return true;
        }
        const std::string_view tok = jeton();
        if (lu == Reel::illisible) return attendu("nombre r\xE9" "el (" + quoi() + ")", tok);
        return refuser(quoi() + " hors de port\xE9" "e d'un long double : " + montrer(tok));
    }
    // A corner of a triangle: a node that a record defined, 1 ... nbnds.
    template <class Quoi>
    bool noeud(Quoi quoi, uint64_t& v) {
        uint64_t r = 0;
        const std::size_t n = lire_naturel(suite(), r);
        if (n == 0) return attendu("num\xE9ro de noeud (" + quoi() + ")", jeton());
        c.pos += n;
        v = r;
        if (r >= 1 && r <= static_cast<uint64_t>(nbnds)) return true;
        return refuser(quoi() + " : num\xE9ro de noeud " + montrer(jeton()) + " hors de 1 ... " +
                       nombre(nbnds) + annonce());
    }

    bool entete() {
        const std::string_view a = mot(c);
        if (a.empty()) return attendu("mot-cl\xE9 $NOD", a);
        if (a == "$MeshFormat") {
            // The line of the keyword, not of the version that follows it. "gmsh -bin"
            // writes a binary layout whatever the version asked for.
            const std::size_t debut = c.debut;
            const std::string_view version = mot(c);
            const bool binaire = mot(c) == "1";
            c.debut = debut;
            return refuser("ce fichier est au format Gmsh " + propre(version) +
                           (binaire ? " binaire" : "") +
                           " (il commence par $MeshFormat) ; ce programme lit le format 1.0 : "
                           "enregistrez-le en ASCII avec \xAB gmsh -2 -format msh1 \xBB, sans "
                           "l'option -bin");
        }
        if (!relatif([] { return std::string("nombre de noeuds"); }, nbnds)) return false;
        l.nbnds_lu = true;
        if (nbnds < 0) return refuser("nombre de noeuds n\xE9gatif : " + nombre(nbnds));
        // A node record takes 8 bytes at least ("1 0 0 0" and a line end): a count that the
        // rest of the file cannot hold, and that would size tables of more than a million
        // nodes, is refused before they are sized from it (a smaller one is read, and the
        // record that is missing or wrong named).
        const uint64_t tient = (c.t.size() - c.pos + 1) / 8;
        if (static_cast<uint64_t>(nbnds) > std::max<uint64_t>(tient, uint64_t{1} << 20))
            return refuser(nombre(nbnds) + " noeuds annonc\xE9s, le reste du fichier (" +
                           std::to_string(c.t.size() - c.pos) + " octets) en tient au plus " +
                           std::to_string(tient));
        if (nbnds > noeuds_max)
            return refuser(nombre(nbnds) + " noeuds annonc\xE9s, ce programme en lit au plus " +
                           nombre(noeuds_max));
        // Every node's record writes its x and y: the reading fails before one is left out.
        x.resize(static_cast<std::size_t>(nbnds) + 1);
        y.resize(static_cast<std::size_t>(nbnds) + 1);
        place_nd.assign(static_cast<std::size_t>(nbnds) + 1, 0);
        if (limite != 0 && nbnds > limite) {
            // The run's matrix file cannot be written for so many: the node records are read
            // on only to count those on y = 0 for the refusal, which says what would hold
            // this mesh.
            l.trop_de_nds = l.capacite = true;
            const std::size_t ici = c.debut;
            y.assign(y.size(), 0.0L);  // a record cut short leaves its y at 0
            noeuds();
            for (int64_t i = 1; i <= nbnds; ++i) l.bords += place_nd[i] != 0 && sur_bord(y[i]);
            c.debut = ici;
            return refuser(nombre(nbnds) + " noeuds annonc\xE9s, kg.vorn en contient au plus " +
                           nombre(limite) + " (nbrnds)");
        }
        return true;
    }

    // Each node is stored under the number its record carries, not its rank. The matrix
    // gives node k the rows 2k - 1 and 2k and the springs the rows after 2 nbnds: the
    // records must number the nodes 1 ... nbnds, each once, in any order.
    bool noeuds() {
        long double z;
        for (int64_t i = 1; i <= nbnds; ++i) {
            int64_t nd = 0;
            const auto rang = [&] {
                return "enregistrement de noeud (" + nombre(i) + " sur " + nombre(nbnds) + ")";
            };
            if (!relatif(rang, nd)) return false;
            if (nd < 1 || nd > nbnds)
                return refuser("num\xE9ro de noeud " + nombre(nd) + " hors de 1 ... " +
                               nombre(nbnds) + annonce());
            if (place_nd[nd] != 0)
                return refuser("num\xE9ro de noeud " + nombre(nd) + " d\xE9j\xE0 donn\xE9 ligne " +
                               std::to_string(ligne(place_nd[nd] - 1)) +
                               " (les noeuds sont num\xE9rot\xE9s de 1 \xE0 " + nombre(nbnds) +
                               ", chacun une seule fois)");
            place_nd[nd] = c.debut + 1;
            const auto coord = [nd](const char* axe) {
                return [nd, axe] { return std::string(axe) + " du noeud " + nombre(nd); };
            };
            if (!reel(coord("x"), x[nd]) || !reel(coord("y"), y[nd]) || !reel(coord("z"), z))
                return false;
        }
        return true;
    }

    bool elements() {
        // The count line that follows "$ELM" is a count, read by itself; the loop ends on
        // the closing keyword, not on the count.
        uint64_t nombre_elts = 0;
        if (!champ([] { return std::string("nombre d'\xE9l\xE9ments"); }, nombre_elts))
            return false;
        uint64_t par_type[types_comptes] = {}, autres = 0;
        uint64_t i = 1;
        l.elts_annonces = nombre_elts;
        // Room for the triangles announced, as many as the rest of the file can hold (a
        // record takes 16 bytes at least).
        elt.reserve(1 + std::min<uint64_t>(nombre_elts, (c.t.size() - c.pos) / 16));
        for (;;) {
            const std::string_view nelt = mot(c);
            if (nelt.empty()) return attendu("$ENDELM", nelt);
            if (nelt == "$ENDELM") break;
            ++l.elts_lus;
            const auto numero = [nelt] { return propre(nelt); };
            uint64_t eltype = 0;
            if (!naturel([&] { return "type de l'\xE9l\xE9ment " + numero(); }, eltype)) return false;
            if (eltype != 2) {
                ++(eltype < types_comptes ? par_type[eltype] : autres);
                sauter_ligne(c);
                continue;
            }
            if (i > static_cast<uint64_t>(triangles_max))
                return refuser("plus de " + nombre(triangles_max) +
                               " triangles, ce programme en lit au plus " + nombre(triangles_max));
            const auto du = [&](const char* quoi) {
                return [&, quoi] { return std::string(quoi) + " du triangle " + numero(); };
            };
            uint64_t a1 = 0, a2 = 0, a3 = 0;
            if (!champ(du("champ 3"), a1) || !champ(du("champ 4"), a2) || !champ(du("champ 5"), a3))
                return false;
            uint64_t n1 = 0, n2 = 0, n3 = 0;
            if (!noeud(du("noeud 1"), n1) || !noeud(du("noeud 2"), n2) || !noeud(du("noeud 3"), n3))
                return false;
            // Within 32 bits: at most triangles_max triangles, nodes at most noeuds_max.
            elt.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(n1),
                           static_cast<uint32_t>(n2), static_cast<uint32_t>(n3)});
            ++i;
        }
        nbelts = static_cast<int64_t>(i - 1);
        if (nbelts == 0) return sans_triangle(par_type, autres);
        std::vector<std::string> ignores;
        for (const uint64_t t : surfaces)
            if (par_type[t] != 0) {
                ignores.push_back(compte(par_type[t], t));
                l.ignores += par_type[t];
            }
        l.ignores_liste = enumerer(ignores);
        return true;
    }

    // With no triangle the matrix is zero: say what the section held instead, and why a
    // mesh saved by Gmsh comes to that. A property of the whole section: no line is named.
    bool sans_triangle(const uint64_t (&par_type)[types_comptes], uint64_t autres) {
        std::vector<std::string> termes;
        bool eleve = false;
        for (uint64_t t = 0; t < types_comptes; ++t)
            if (par_type[t] != 0) {
                termes.push_back(compte(par_type[t], t));
                eleve = eleve || ordre_eleve(t);
            }
        if (autres != 0)
            termes.push_back(std::to_string(autres) +
                             (autres > 1 ? " \xE9l\xE9ments" : " \xE9l\xE9ment") + " de type " +
                             std::to_string(types_comptes) + " ou plus");
        // The causes, the likeliest first: quadrangles come from a recombined surface.
        std::vector<std::string> causes;
        const std::string groupes = "des groupes physiques sans surface physique (Physical Surface)";
        const std::string recombinee = "une surface recombin\xE9" "e en quadrangles (Recombine)";
        const bool quadrangles = par_type[3] != 0 || par_type[10] != 0 || par_type[16] != 0;
        if (quadrangles) causes.push_back(recombinee);
        causes.push_back(groupes);
        if (eleve) causes.push_back("un maillage d'ordre 2 ou plus (gmsh -order 2)");
        if (!quadrangles) causes.push_back(recombinee);
        std::string c;
        for (std::size_t k = 0; k < causes.size(); ++k)
            c += (k == 0 ? "" : k + 1 == causes.size() ? ", ou " : ", ") + causes[k];
        return refuser_fichier(" : la section des \xE9l\xE9ments ne contient aucun triangle \xE0 3 "
                               "noeuds (type 2), " +
                               (termes.empty() ? std::string("elle est vide") : "seulement " + enumerer(termes)) +
                               "\n  causes probables : " + c +
                               " ; ce programme n'assemble que des triangles \xE0 3 noeuds");
    }

    // Every node on y = 0 gets a spring on a degree of freedom of its own; nodes and
    // springs together must fit the matrix file written. Refused here, before any file is
    // written.
    bool ressorts() {
        for (int64_t i = 1; i <= nbnds; ++i) l.bords += sur_bord(y[i]);
        if (limite == 0 || nbnds + l.bords <= limite) return true;
        l.capacite = true;
        return refuser_fichier(" : " + nombre(nbnds) + " noeuds dont " + nombre(l.bords) +
                               " sur y = 0 demandent une matrice d'ordre " +
                               nombre(2 * (nbnds + l.bords)) +
                               " (2 x (noeuds + ressorts)), kg.vorn en contient au plus " +
                               nombre(2 * limite) + " (2 x nbrnds)");
    }
};

// Why a text is not one this reader can take line by line, before any token is read:
// UTF-16 or UTF-32 (by their byte-order mark, or by the zero bytes of "$NOD" written in
// them), or lines ended by a carriage return alone. Empty if it can.
std::string codage(std::string_view t, const std::string& fichier) {
    const auto nul = [&](std::size_t i) { return i < t.size() && t[i] == '\0'; };
    const auto pris = [&](std::size_t i) { return i < t.size() && t[i] != '\0'; };
    const char* nom = nullptr;
    if (t.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4) ||
        (pris(0) && nul(1) && nul(2) && nul(3)))
        nom = "UTF-32";
    else if (t.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4) ||
             (nul(0) && nul(1) && nul(2) && pris(3)))
        nom = "UTF-32";
    else if (t.substr(0, 2) == "\xFF\xFE" || t.substr(0, 2) == "\xFE\xFF" ||
             (pris(0) && nul(1) && pris(2) && nul(3)) || (nul(0) && pris(1) && nul(2) && pris(3)))
        nom = "UTF-16";
    if (nom != nullptr)
        return "Erreur dans " + fichier + " : le fichier est \xE9" "crit en " + nom +
               (nom[4] == '1' ? " (deux" : " (quatre") +
               " octets par caract\xE8re) ; ce programme lit un texte ASCII : "
               "enregistrez-le en ASCII ou UTF-8";
    if (t.find('\r') != std::string_view::npos && t.find('\n') == std::string_view::npos)
        return "Erreur dans " + fichier + " : ses lignes finissent par un retour chariot seul (CR, "
               "sans LF) ; ce programme attend des fins de ligne LF ou CR LF : convertissez-le, "
               "par exemple avec \xAB tr '\\r' '\\n' \xBB";
    return "";
}

}  // namespace

bool lire_nombre(std::string_view tok, long double& v) {
    std::size_t lu = 0;
    long double r = 0;
    if (tok.empty() || lire_reel(tok, lu, r) != Reel::lu || lu != tok.size()) return false;
    v = r;
    return true;
}

Lecture lire_msh(std::string_view texte, const char* nom, int64_t limite) {
    Lecture l;
    // A fresh model for each text.
    x.assign(2, 0.0L);  // node 1 of a mesh with none stands at the origin
    y.assign(2, 0.0L);
    elt.assign(1, {0, 0, 0, 0});
    nbnds = 0;
    nbelts = 0;
    etat_motif = motif_perime;
    const std::string fichier = propre(nom);
    l.erreur = codage(texte, fichier);
    if (!l.erreur.empty()) return l;
    Lecteur r{Curseur{texte}, l, fichier, limite};
    // The byte-order mark that some editors put at the start of a UTF-8 file.
    if (texte.substr(0, 3) == "\xEF\xBB\xBF") r.c.pos = 3;
    if (!r.entete() || !r.noeuds()) return l;
    // Three lines are skipped: the rest of the last node line, then the "$ENDNOD" and
    // "$ELM" lines, whatever they say. Blank lines before these two are passed over, so
    // that a blank line after the node records does not shift the element section.
    sauter_ligne(r.c);
    for (int i = 0; i < 2; ++i) {
        mot(r.c);
        sauter_ligne(r.c);
    }
    if (r.elements()) r.ressorts();
    return l;
}
