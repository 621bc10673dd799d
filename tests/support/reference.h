// k as it is written down, built the plain way into a table the caller gives (kk(r, c), every
// entry +0 at the start): for each triangle in turn its 21 sums, then its 15 mirror copies,
// then the springs, for the material m (its moduli times the thickness). The reference the
// program's own k is held against; not for use.
#pragma once

#include <cmath>
#include <cstdint>

#include "model.h"
#include "plumbing.h"

template <class K>
void assembler_reference(K&& kk, const Materiau& m = Materiau{}) {
    const Modules d0 = modules(m);
    const long double G = d0.G * m.t, H1 = d0.H1 * m.t, H2 = d0.H2 * m.t, Kr = m.Kr;
    const uint64_t n = static_cast<uint64_t>(nbnds);
    for (uint64_t i = 1; i <= static_cast<uint64_t>(nbelts); ++i) {
        const uint64_t n1 = elt[i][1], n2 = elt[i][2], n3 = elt[i][3];
        const long double x21 = x[n2] - x[n1];
        const long double x32 = x[n3] - x[n2];
        const long double x13 = x[n1] - x[n3];
        const long double x31 = -x13;
        const long double y12 = y[n1] - y[n2];
        const long double y21 = -y12;
        const long double y23 = y[n2] - y[n3];
        const long double y31 = y[n3] - y[n1];
        const double D = static_cast<double>(y31 * x21 - x31 * y21);
        const long double A = std::fabs(static_cast<long double>(D)) * 0.5;
        const uint64_t ux1 = 2 * n1 - 1, uy1 = 2 * n1;
        const uint64_t ux2 = 2 * n2 - 1, uy2 = 2 * n2;
        const uint64_t ux3 = 2 * n3 - 1, uy3 = 2 * n3;
        const long double d = A * 4;
        const auto a = [&](uint64_t p, uint64_t q, long double t) { kk(p, q) = t + kk(p, q); };
        a(ux1, ux1, (H1 * y23 * y23 + G * x32 * x32) / d);
        a(ux1, uy1, (H2 * x32 * y23 + G * x32 * y23) / d);
        a(ux1, ux2, (H1 * y31 * y23 + G * x32 * x13) / d);
        a(ux1, uy2, (H2 * x13 * y23 + G * x32 * y31) / d);
        a(ux1, ux3, (H1 * y12 * y23 + G * x32 * x21) / d);
        a(ux1, uy3, (H2 * x21 * y23 + G * x32 * y12) / d);
        a(uy1, uy1, (H1 * x32 * x32 + G * y23 * y23) / d);
        a(uy1, ux2, (H2 * x32 * y31 + G * x13 * y23) / d);
        a(uy1, uy2, (H1 * x32 * x13 + G * y31 * y23) / d);
        a(uy1, ux3, (H2 * x32 * y12 + G * x21 * y23) / d);
        a(uy1, uy3, (H1 * x32 * x21 + G * y12 * y23) / d);
        a(ux2, ux2, (H1 * y31 * y31 + G * x13 * x13) / d);
        a(ux2, uy2, (H2 * x13 * y31 + G * x13 * y31) / d);
        a(ux2, ux3, (H1 * y12 * y31 + G * x13 * x21) / d);
        a(ux2, uy3, (H2 * x21 * y31 + G * x13 * y12) / d);
        a(uy2, uy2, (H1 * x13 * x13 + G * y31 * y31) / d);
        a(uy2, ux3, (H2 * x13 * y12 + G * x21 * y31) / d);
        a(uy2, uy3, (H1 * x13 * x21 + G * y12 * y31) / d);
        a(ux3, ux3, (H1 * y12 * y12 + G * x21 * x21) / d);
        a(ux3, uy3, (H2 * x21 * y12 + G * x21 * y12) / d);
        a(uy3, uy3, (H1 * x21 * x21 + G * y12 * y12) / d);
        const uint64_t copies[15][2] = {{uy1, ux1}, {ux2, ux1}, {ux2, uy1}, {uy2, ux1}, {uy2, uy1},
                                        {uy2, ux2}, {ux3, ux1}, {ux3, uy1}, {ux3, ux2}, {ux3, uy2},
                                        {uy3, ux1}, {uy3, uy1}, {uy3, ux2}, {uy3, uy2}, {uy3, ux3}};
        for (const auto& c : copies) kk(c[0], c[1]) = kk(c[1], c[0]);
    }
    uint64_t j = n;
    for (uint64_t i = 1; i <= n; ++i) {
        if (y[i] != 0) continue;
        ++j;
        const uint64_t s = j + n, d = 2 * i;
        kk(s, s) = kk(s, s) + Kr;
        kk(s, d) = kk(s, d) - Kr;
        kk(d, s) = kk(s, d);
        kk(d, d) = kk(d, d) + Kr;
    }
}
