// Numbers as text, exactly as the default stream format prints them.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "model.h"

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

int entier(char* p, uint64_t v) {
    char t[20];
    int n = 0;
    do {
        t[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int i = 0; i < n; ++i) p[i] = t[n - 1 - i];
    return n;
}
