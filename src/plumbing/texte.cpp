// Text from outside as a message may show it, and French lists.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "plumbing.h"

std::string propre(std::string_view tok, bool ascii) {
    std::string s;
    const std::size_t n = ascii || tok.size() <= 40 ? tok.size() : 40;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char b = static_cast<unsigned char>(tok[i]);
        // The control bytes of ISO-8859-1 (0x80 ... 0x9F, among them the 8-bit escape 0x9B)
        // are replaced as well as the ASCII ones.
        const bool controle = b < 0x20 || (b >= 0x7F && b <= 0x9F) || (ascii && b > 0x7F);
        s += controle ? '?' : tok[i];
    }
    return tok.size() > n ? s + "..." : s;
}

std::string enumerer(const std::vector<std::string>& termes) {
    std::string t;
    for (std::size_t i = 0; i < termes.size(); ++i)
        t += (i == 0 ? "" : i + 1 == termes.size() ? " et " : ", ") + termes[i];
    return t;
}

// "54,8 Mo (54779142 octets)", in powers of 1000; "512 octets" below 1 ko.
std::string quantite(uint64_t o) {
    const std::string octets = std::to_string(o) + " octets";
    if (o < 1000) return octets;
    static const char* const unites[] = {"ko", "Mo", "Go", "To", "Po", "Eo"};
    double x = static_cast<double>(o) / 1000;
    int u = 0;
    while (x >= 999.95 && u < 5) {
        x /= 1000;
        ++u;
    }
    char t[32];
    std::snprintf(t, sizeof t, "%.1f", x);
    std::string r = t;
    for (char& c : r)
        if (c == '.') c = ',';
    return r + " " + unites[u] + " (" + octets + ")";
}

