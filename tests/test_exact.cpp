// The full-precision number format of kg.mtx: the bytes of printf("%.20Le"), and text that
// strtold reads back as the same 80 bits, on the values where a shortcut would go wrong
// (subnormals, the ends of the range, powers of ten and their neighbours, exact ties at the
// 21st digit) and on a sweep of random bit patterns.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model.h"
#include "plumbing.h"


namespace {

using L = std::numeric_limits<long double>;

struct Bits {
    uint64_t m;
    uint16_t e;
    bool operator==(const Bits& o) const { return m == o.m && e == o.e; }
};
Bits bits(long double v) {
    Bits b;
    std::memcpy(&b.m, &v, 8);
    std::memcpy(&b.e, reinterpret_cast<const char*>(&v) + 8, 2);
    return b;
}
long double de_bits(uint64_t m, uint16_t e) {
    long double v = 0;
    std::memcpy(&v, &m, 8);
    std::memcpy(reinterpret_cast<char*>(&v) + 8, &e, 2);
    return v;
}

std::string exact(long double v) {
    char t[reel_exact_max + 1];
    const int n = reel_exact(t, v);
    return std::string(t, static_cast<std::size_t>(n));
}
std::string par_printf(long double v) {
    if (std::isnan(v)) return "nan";
    char t[64];
    std::snprintf(t, sizeof t, "%.20Le", v);
    return t;
}

// What reel_exact writes for v is printf's text (nan for every NaN), and reads back as v.
::testing::AssertionResult fidele(long double v) {
    const std::string t = exact(v);
    if (t != par_printf(v))
        return ::testing::AssertionFailure() << "wrote " << t << ", printf " << par_printf(v);
    const long double r = std::strtold(t.c_str(), nullptr);
    const bool meme = std::isnan(v) ? std::isnan(r) : bits(r) == bits(v);
    if (!meme) return ::testing::AssertionFailure() << t << " reads back as another value";
    return ::testing::AssertionSuccess();
}

TEST(ReelExact, WritesTheFormOfTheMatrixFile) {
    EXPECT_EQ(exact(-2e12L), "-2.00000000000000000000e+12");
    EXPECT_EQ(exact(1.5L), "1.50000000000000000000e+00");
    EXPECT_EQ(exact(0.0L), "0.00000000000000000000e+00");
    EXPECT_EQ(exact(-0.0L), "-0.00000000000000000000e+00");
    EXPECT_EQ(exact(L::infinity()), "inf");
    EXPECT_EQ(exact(-L::infinity()), "-inf");
    EXPECT_EQ(exact(L::quiet_NaN()), "nan");
    EXPECT_EQ(exact(-L::quiet_NaN()), "nan");
    volatile long double zero = 0;
    EXPECT_EQ(exact(zero / zero), "nan");  // the NaN of 0/0 has its sign bit set
    EXPECT_EQ(exact(L::max()), "1.18973149535723176502e+4932");
    EXPECT_EQ(exact(-L::denorm_min()), "-3.64519953188247460253e-4951");
    EXPECT_EQ(exact(1e27L), "1.00000000000000000000e+27");  // 5^27 < 2^64: exact
    EXPECT_TRUE(std::signbit(std::strtold(exact(-0.0L).c_str(), nullptr)));
}

TEST(ReelExact, RoundTripsTheHardValues) {
    std::vector<long double> v = {
        L::denorm_min(), -L::denorm_min(), 2 * L::denorm_min(),
        std::nextafterl(L::min(), 0),  // the largest subnormal
        L::min(), -L::min(), std::nextafterl(L::min(), 1), L::max(), -L::max(),
        std::nextafterl(L::max(), 0), L::epsilon(), 1.0L, -1.0L, 0.0L, -0.0L,
        L::infinity(), -L::infinity(), L::quiet_NaN(), -L::quiet_NaN(),
        L::signaling_NaN(), 1.51654411764705882352e+11L, 2.15165441176470588235e+12L};
    // Every power of ten of the range, and its two neighbours.
    for (int k = -4951; k <= 4932; ++k) {
        const long double p = std::strtold(("1e" + std::to_string(k)).c_str(), nullptr);
        if (p == 0 || std::isinf(p)) continue;
        for (long double w : {p, std::nextafterl(p, 0), std::nextafterl(p, L::infinity())}) {
            v.push_back(w);
            v.push_back(-w);
        }
    }
    // Exact ties at the 21st digit: m / 8 with m odd and 19 digits before the point, and
    // m / 16 with 18, end in 5 at the 22nd digit; and the values either side of them.
    std::mt19937_64 g(16);
    for (int i = 0; i < 2000; ++i) {
        const uint64_t m8 = (8000000000000000000u + g() % 8000000000000000000u) | 1;
        const uint64_t m16 = (1600000000000000000u + g() % 14400000000000000000u) | 1;
        for (long double w : {static_cast<long double>(m8) / 8, static_cast<long double>(m16) / 16}) {
            for (long double u : {w, std::nextafterl(w, 0), std::nextafterl(w, L::infinity())}) {
                v.push_back(u);
                v.push_back(-u);
            }
        }
    }
    // 21-digit decimal strings that round exactly half-way in 80 bits are not possible, but
    // decimal strings just off the rounding boundaries of 21 digits are: 21 digits and a 5.
    for (int i = 0; i < 2000; ++i) {
        const std::string t = "1." + std::to_string(g() % 100000000000000000u + 100000000000000000u) +
                              "005e" + std::to_string(static_cast<int>(g() % 600) - 300);
        v.push_back(std::strtold(t.c_str(), nullptr));
    }
    for (long double w : v) ASSERT_TRUE(fidele(w));
}

TEST(ReelExact, AgreesWithPrintfOnRandomBitPatterns) {
    std::mt19937_64 g(1600);
    for (int i = 0; i < 300000; ++i) {
        // Every exponent, and three times as often those of everyday numbers.
        uint16_t e = static_cast<uint16_t>(g() % 0x7FFF);
        if (i % 4 != 0) e = static_cast<uint16_t>(16383 - 1400 + g() % 2800);
        const uint64_t m = e == 0 ? g() >> 1 : g() | uint64_t{1} << 63;  // valid encodings
        const long double w = de_bits(m, static_cast<uint16_t>(e | (g() & 1) << 15));
        ASSERT_TRUE(fidele(w)) << "bits " << std::hex << m << " " << e;
    }
}

}  // namespace

