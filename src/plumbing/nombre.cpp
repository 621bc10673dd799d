// Numbers as text, exactly as the default stream format prints them.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "chiffres.h"
#include "plumbing.h"

namespace {

// The six significant digits of |v| for 1e5 <= |v| < 1e19, which covers the entries of a
// stiffness matrix in these units, rounded as printf rounds (to nearest, a tie to even)
// from the exact value: |v| = m 2^q with a 64-bit m and -47 <= q <= 0, so that
// |v| / 10^(X - 5) = m / (10^(X - 5) 2^-q) is one division of 128-bit integers. Writes
// "%.6Lg" of v at p and returns its length; 0 for any other v, left to the library.
int six_chiffres(char* p, long double v) {
    const long double a = v < 0 ? -v : v;
    if (!(a >= 1e5L && a < 1e19L)) return 0;
    const Bits80 b = bits80(v);
    const uint64_t m = b.m;
    const uint16_t se = b.se;
    const int e = (se & 0x7FFF) - 16383;  // |v| = m 2^(e - 63), e in 16 ... 63
    const int q = e - 63;
    unsigned __int128 dix[14];
    dix[0] = 1;
    for (int i = 1; i < 14; ++i) dix[i] = dix[i - 1] * 10;
    int X = (e * 30103) / 100000;  // 10^X <= |v| < 10^(X + 1), give or take one
    uint64_t D = 0;
    for (int essai = 0;; ++essai) {
        if (essai == 4 || X < 5 || X > 18) return 0;
        const unsigned __int128 den = dix[X - 5] << -q;
        const unsigned __int128 Q = m / den, r = m % den;
        if (Q >= 1000000) {
            ++X;
            continue;
        }
        if (Q < 100000) {
            --X;
            continue;
        }
        D = static_cast<uint64_t>(Q);
        if (2 * r > den || (2 * r == den && (D & 1) != 0)) ++D;
        break;
    }
    if (D == 1000000) {
        D = 100000;
        ++X;
    }
    char c[6];
    for (int i = 5; i >= 0; --i, D /= 10) c[i] = static_cast<char>('0' + D % 10);
    char* const debut = p;
    if (v < 0) *p++ = '-';
    if (X == 5) {  // 6 digits before the point, none after: style f
        std::memcpy(p, c, 6);
        return static_cast<int>(p + 6 - debut);
    }
    int n = 6;  // style e, trailing zeros of the fraction dropped
    while (n > 1 && c[n - 1] == '0') --n;
    *p++ = c[0];
    if (n > 1) {
        *p++ = '.';
        std::memcpy(p, c + 1, static_cast<std::size_t>(n - 1));
        p += n - 1;
    }
    *p++ = 'e';
    *p++ = '+';
    *p++ = static_cast<char>('0' + X / 10);
    *p++ = static_cast<char>('0' + X % 10);
    return static_cast<int>(p - debut);
}
}  // namespace

int reel(char* p, long double v) {
    // Zero is by far the most common entry of k: give it a path of its own. The sign
    // matters: a stored -0 prints "-0".
    if (v == 0) {
        if (std::signbit(v)) {
            std::memcpy(p, "-0", 2);
            return 2;
        }
        *p = '0';
        return 1;
    }
    if (const int n = six_chiffres(p, v)) return n;
    // The stream inserter of libstdc++ formats a long double with "%.*Lg" in the "C"
    // locale, precision 6; doing the same gives the same bytes, inf and nan included.
    char t[reel_max + 8];
    const int n = std::snprintf(t, sizeof t, "%.6Lg", v);
    std::memcpy(p, t, static_cast<std::size_t>(n));
    return n;
}

std::string reel(long double v) {
    char t[reel_max];
    return std::string(t, static_cast<std::size_t>(reel(t, v)));
}

namespace {
constexpr uint64_t puissances[20] = {1u,
                                     10u,
                                     100u,
                                     1000u,
                                     10000u,
                                     100000u,
                                     1000000u,
                                     10000000u,
                                     100000000u,
                                     1000000000u,
                                     10000000000u,
                                     100000000000u,
                                     1000000000000u,
                                     10000000000000u,
                                     100000000000000u,
                                     1000000000000000u,
                                     10000000000000000u,
                                     100000000000000000u,
                                     1000000000000000000u,
                                     10000000000000000000u};
}  // namespace

int entier(char* p, uint64_t v) {
    // The number of digits from the number of bits: 1233 / 4096 is just above log10(2).
    const int t = (64 - __builtin_clzll(v | 1)) * 1233 >> 12;
    const int n = t + 1 - ((v | 1) < puissances[t]);
    char* q = p + n;
    while (v >= 100) {
        q -= 2;
        std::memcpy(q, paires + 2 * (v % 100), 2);
        v /= 100;
    }
    if (v >= 10)
        std::memcpy(q - 2, paires + 2 * v, 2);
    else
        q[-1] = static_cast<char>('0' + v);
    return n;
}
