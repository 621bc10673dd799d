// A long double written with every digit it needs to be read back as the same 80 bits.
#pragma once

#include <cstdint>

// Longest text that reel_exact writes ("-1.18973149535723176502e+4932" is 29 bytes).
constexpr int reel_exact_max = 32;

// Writes v as printf("%.20Le") does: 21 significant digits, correctly rounded, which is
// enough for strtold to give back the same 80 bits ("-0.00000000000000000000e+00" for -0);
// but "inf", "-inf", and "nan" for every NaN whatever its sign. Returns the number of bytes
// written, no terminating NUL.
int reel_exact(char* p, long double v);

// Writes v in decimal, two digits at a time; returns the number of bytes written.
int entier_court(char* p, uint32_t v);
