// 21 significant digits of a long double, as printf("%.20Le") writes them, without the
// multiple-precision arithmetic of printf for almost every value.
//
// A finite v is m x 2^e with a 64-bit significand m. Its decimal exponent k is found from
// e, and the 21 digits are the integer nearest D = v x 10^(20 - k), in [10^20, 10^21). A
// table, made at compile time, holds each power of ten 10^q, |q| <= 400, as a 128-bit p,
// truncated, and a power of two: 10^q = (p + d) x 2^f with 0 <= d < 1. The product m x p,
// 192 bits, is then D x 2^s less an error below m < 2^64: shifted right by s (119 to 126
// here) it gives D's integer part and the top 64 bits of its fraction, short of the truth
// by less than 2^(128 - s) + 1 units of 2^-64. When that margin leaves no doubt on which
// side of one half the fraction lies (and whether D reaches 10^20), the digits are proven;
// otherwise, and outside the table, printf itself is asked. Ties (a fraction of exactly one
// half) always go to printf, which rounds them as the rounding mode says.

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "chiffres.h"
#include "plumbing.h"

namespace {

using u128 = unsigned __int128;

constexpr int q_min = -400, q_max = 400;

struct Puissance {
    uint64_t haut, bas;  // p = haut x 2^64 + bas, 2^127 <= p < 2^128
    int32_t f;           // 10^q = (p + d) x 2^f, 0 <= d < 1
};

// For v in [2^t, 2^(t + 1)), |t| <= t_max: floor(log10 v) is k0 = floor(t log10 2), or
// k0 + 1 when the significand reaches seuils[t], about 10^(k0 + 1) / 2^(t - 63). A guess
// only, that spares most values a second product: the digits are proven either way.
constexpr int t_max = 1300;

struct Tables {
    Puissance puissances[q_max - q_min + 1];
    uint64_t seuils[2 * t_max + 1];
};

// Built by the compiler, with exact integer arithmetic on 18 words of 64 bits: 5^q by
// repeated products for q >= 0, and floor(2^1151 / 5^j) by repeated divisions by 5 for
// 10^-j = 2^-j / 5^j (the floor of a floor divided by 5 is the floor of the quotient).
constexpr int mots = 18;

constexpr int longueur(const uint64_t* g) {  // bits
    for (int i = mots - 1; i >= 0; --i)
        if (g[i] != 0) return 64 * i + 64 - __builtin_clzll(g[i]);
    return 0;
}

constexpr uint64_t mot(const uint64_t* g, int i) { return i < mots ? g[i] : 0; }

// floor(g / 2^n) for n >= 0, or g x 2^-n, in 128 bits (it has at most 128).
constexpr u128 haut128(const uint64_t* g, int n) {
    if (n < 0) return ((u128{g[1]} << 64) | g[0]) << -n;
    const int w = n / 64, b = n % 64;
    u128 r = ((u128{mot(g, w + 1)} << 64) | mot(g, w)) >> b;
    if (b != 0) r |= u128{mot(g, w + 2)} << (128 - b);
    return r;
}

constexpr Puissance puissance(const uint64_t* g, int decalage) {  // 10^q = g x 2^decalage
    const int n = longueur(g) - 128;
    const u128 p = haut128(g, n);
    return {static_cast<uint64_t>(p >> 64), static_cast<uint64_t>(p), static_cast<int32_t>(n + decalage)};
}

constexpr Tables construire() {
    Tables t{};
    uint64_t g[mots] = {1};
    for (int q = 0; q <= q_max; ++q) {
        t.puissances[q - q_min] = puissance(g, q);
        uint64_t retenue = 0;
        for (uint64_t& w : g) {
            const u128 v = u128{w} * 5 + retenue;
            w = static_cast<uint64_t>(v);
            retenue = static_cast<uint64_t>(v >> 64);
        }
    }
    uint64_t h[mots] = {};
    h[mots - 1] = uint64_t{1} << 63;  // 2^1151
    for (int j = 1; j <= -q_min; ++j) {
        uint64_t reste = 0;
        for (int i = mots - 1; i >= 0; --i) {
            const u128 v = (u128{reste} << 64) | h[i];
            h[i] = static_cast<uint64_t>(v / 5);
            reste = static_cast<uint64_t>(v % 5);
        }
        t.puissances[-j - q_min] = puissance(h, -1151 - j);
    }
    for (int e = -t_max; e <= t_max; ++e) {
        const int k = ((e * 78913) >> 18) + 1;
        const Puissance& P = t.puissances[k - q_min];
        const int u = P.f - e + 63;  // 10^k = p x 2^(u + e - 63)
        const u128 p = (u128{P.haut} << 64) | P.bas;
        t.seuils[e + t_max] = u > -64 ? ~uint64_t{0} : u <= -128 ? 0 : static_cast<uint64_t>(p >> -u);
    }
    return t;
}

constexpr Tables tables = construire();
constexpr const Puissance* puissances = tables.puissances;
constexpr const uint64_t* seuils = tables.seuils;

constexpr u128 dix20 = u128{10000000000000000000u} * 10;  // 10^20
constexpr u128 dix21 = dix20 * 10;

// The `n` digits of v (v < 10^n, n even), leading zeros included.
void chiffres(char* p, uint64_t v, int n) {
    for (int i = n - 2; i >= 0; i -= 2) {
        std::memcpy(p + i, paires + 2 * (v % 100), 2);
        v /= 100;
    }
}

int par_printf(char* p, long double v) {
    char t[64];
    const int n = std::snprintf(t, sizeof t, "%.20Le", v);
    if (n < 0 || n > reel_exact_max) return 0;  // not for a valid value
    std::memcpy(p, t, static_cast<std::size_t>(n));
    return n;
}

// The 21 digits D of m x 2^e (m with its top bit set) and its decimal exponent, or false
// when they cannot be proven here.
bool prouver(uint64_t m, int e, u128& D, int& k) {
    const int t = e + 63;  // v in [2^t, 2^(t + 1))
    if (t < -t_max || t > t_max) return false;
    k = ((t * 78913) >> 18) + (m >= seuils[t + t_max]);  // or one off: corrected below
    for (int essai = 0; essai < 3; ++essai) {
        const int q = 20 - k;
        if (q < q_min || q > q_max) return false;
        const Puissance& P = puissances[q - q_min];
        // m x p, of 192 bits (w2 w1 w0), is D x 2^s; it lies in [2^190, 2^192).
        const int s = -(e + P.f);
        if (s > 127) {  // D < 2^64 < 10^20: v < 10^k
            --k;
            continue;
        }
        if (s < 65) {  // D >= 2^125: v >= 10^(k + 1)
            ++k;
            continue;
        }
        const u128 a = u128{m} * P.bas, b = u128{m} * P.haut;
        const u128 milieu = (a >> 64) + static_cast<uint64_t>(b);
        const uint64_t w0 = static_cast<uint64_t>(a), w1 = static_cast<uint64_t>(milieu);
        const uint64_t w2 = static_cast<uint64_t>(b >> 64) + static_cast<uint64_t>(milieu >> 64);
        const int r = s - 64;  // 1 ... 63
        const u128 I = ((u128{w2} << 64) | w1) >> r;
        const uint64_t fr = (w1 << (64 - r)) | (w0 >> r);  // top 64 bits of the fraction
        const uint64_t marge = (uint64_t{1} << (64 - r)) + 2;
        if (I < dix20) {
            // v < 10^k unless the error hides 10^20 just above.
            if (I == dix20 - 1 && fr >= ~uint64_t{0} - marge) return false;
            --k;
            continue;
        }
        if (I >= dix21) {  // the truth is no smaller: v >= 10^(k + 1)
            ++k;
            continue;
        }
        constexpr uint64_t demi = uint64_t{1} << 63;
        bool haut;
        if (fr > demi)
            haut = true;
        else if (fr + marge <= demi)
            haut = false;
        else
            return false;  // within the error of one half
        D = I + haut;
        if (D == dix21) {  // 9.99...95 and above rounds to 1.00...e+(k + 1)
            D = dix20;
            ++k;
        }
        return true;
    }
    return false;
}

// The 8 digits of v < 10^8.
void huit(char* p, uint32_t v) {
    const uint32_t a = v / 10000, b = v % 10000;
    std::memcpy(p, paires + 2 * (a / 100), 2);
    std::memcpy(p + 2, paires + 2 * (a % 100), 2);
    std::memcpy(p + 4, paires + 2 * (b / 100), 2);
    std::memcpy(p + 6, paires + 2 * (b % 100), 2);
}

}  // namespace

int reel_exact(char* p, long double v) {
    const Bits80 b = bits80(v);
    const uint64_t m = b.m;
    const uint16_t se = b.se;
    const bool moins = (se & 0x8000) != 0;
    const int ex = se & 0x7FFF;
    char* const debut = p;
    if (ex == 0x7FFF) {
        if (m == uint64_t{1} << 63) {
            if (moins) *p++ = '-';
            std::memcpy(p, "inf", 3);
            return static_cast<int>(p + 3 - debut);
        }
        std::memcpy(p, "nan", 3);
        return 3;
    }
    if (ex == 0 && m == 0) {
        if (moins) *p++ = '-';
        std::memcpy(p, "0.00000000000000000000e+00", 26);
        return static_cast<int>(p + 26 - debut);
    }
    u128 D;
    int k;
    // Normal values only (the integer bit set); subnormals lie far outside the table.
    if (ex == 0 || (m >> 63) == 0 || !prouver(m, ex - 16383 - 63, D, k)) return par_printf(p, v);
    if (moins) *p++ = '-';
    // D = h x 2^64 + l, h < 2^7; 2^64 = 1844674407 x 10^10 + 3709551616.
    const uint64_t h = static_cast<uint64_t>(D >> 64), l = static_cast<uint64_t>(D);
    const uint64_t r = h * 3709551616u + l % 10000000000u;
    const uint64_t tete = h * 1844674407u + l / 10000000000u + r / 10000000000u;  // 11 digits
    const uint64_t queue = r % 10000000000u;                                      // 10 digits
    const uint32_t t3 = static_cast<uint32_t>(tete / 100000000u);  // 3 digits
    p[0] = static_cast<char>('0' + t3 / 100);
    p[1] = '.';
    std::memcpy(p + 2, paires + 2 * (t3 % 100), 2);
    huit(p + 4, static_cast<uint32_t>(tete % 100000000u));
    std::memcpy(p + 12, paires + 2 * (queue / 100000000u), 2);
    huit(p + 14, static_cast<uint32_t>(queue % 100000000u));
    p += 22;
    *p++ = 'e';
    *p++ = k < 0 ? '-' : '+';
    unsigned u = static_cast<unsigned>(k < 0 ? -k : k);
    if (u >= 1000) {
        chiffres(p, u / 100, 2);
        p += 2;
        u %= 100;
    } else if (u >= 100) {
        *p++ = static_cast<char>('0' + u / 100);
        u %= 100;
    }
    chiffres(p, u, 2);
    return static_cast<int>(p + 2 - debut);
}
