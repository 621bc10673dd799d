// The number format of every console line and of "kg.vorn" must be the bytes that the
// default stream format prints for a long double; the fast path for zero and the integer
// writer must not differ from it on any value.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "commun.h"
#include "model.h"
#include "plumbing.h"
#include "stiffness.h"

// The faults on demand of tests/panne.c, linked in.
extern "C" void panne_regler(const char* regles);

namespace {

std::string flux(long double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

TEST(Reel, PrintsWhatTheDefaultStreamFormatPrints) {
    using L = std::numeric_limits<long double>;
    const long double valeurs[] = {
        0.0L, -0.0L, 1.0L, -1.0L, 100.0L, 0.5L, 1.5e11L, -2e12L, 2e12L, 123456.0L, 1234567.0L,
        999999.5L, 9999995.0L, 0.00009999995L, 0.0001L, 0.00001L, 1e-5L, 1e-310L, 1e-4940L,
        L::infinity(), -L::infinity(), L::quiet_NaN(), -L::quiet_NaN(), L::max(), -L::max(),
        L::min(), L::denorm_min(), -L::denorm_min(), L::epsilon(), 1.51654e+11L,
        (2.29779411764705882353e11L + 7.35294117647058823529e10L) / 2, 3.0L / 7.0L,
        -1.1489e+11L, 4.13603e+10L, 0.1L, 1e100L, 1e-100L, 2.5L, 0.125L, 1e6L, 1e5L};
    for (long double v : valeurs) EXPECT_EQ(reel(v), flux(v)) << "value " << flux(v);

    // 0/0 as the assembly of a zero-area triangle meets it: sign bit set, "-nan".
    volatile long double zero = 0;
    EXPECT_EQ(reel(zero / zero), flux(zero / zero));
    EXPECT_EQ(reel(zero / zero), "-nan");
    EXPECT_EQ(reel(-zero), "-0");
}

TEST(Reel, AgreesWithTheStreamOnAWideSweepOfValues) {
    // Values near every power of ten and their rounding ties at six digits.
    for (int e = -30; e <= 30; ++e)
        for (long double m : {1.0L, 9.999995L, 9.9999949999L, 1.0000005L, 5.55555L, -7.0L}) {
            const long double v = m * std::pow(10.0L, static_cast<long double>(e));
            ASSERT_EQ(reel(v), flux(v));
        }
}

TEST(Reel, AgreesWithTheStreamOnRandomValuesAndExactTies) {
    // Every significand and exponent around 1e5 ... 1e19, the range of a matrix entry.
    std::mt19937_64 g(20261222);
    for (int i = 0; i < 100000; ++i) {
        const uint64_t m = g() | (uint64_t{1} << 63);
        const int e = 14 + static_cast<int>(g() % 52);
        long double v = std::ldexp(static_cast<long double>(m), e - 63);
        if (g() & 1) v = -v;
        ASSERT_EQ(reel(v), flux(v)) << "significand " << m << ", exponent " << e;
    }
    // Halfway between two six-digit roundings, exactly: the tie goes to the even digit.
    for (uint64_t d : {100000u, 123456u, 123457u, 999999u, 555555u, 999998u}) {
        long double v = static_cast<long double>(d) + 0.5L;
        for (int x = 5; x <= 18; ++x) {
            ASSERT_EQ(reel(v), flux(v)) << "tie " << d << " at 10^" << x;
            ASSERT_EQ(reel(-v), flux(-v)) << "tie -" << d << " at 10^" << x;
            const long double w = std::nextafter(v, 0.0L), z = std::nextafter(v, 1e30L);
            ASSERT_EQ(reel(w), flux(w));
            ASSERT_EQ(reel(z), flux(z));
            v *= 10;
        }
    }
}

// Every length, on either side of each power of ten and of two.
TEST(Entier, WritesDecimal) {
    std::vector<uint64_t> valeurs = {0, 7, 3800, UINT64_MAX};
    for (uint64_t d = 10;; d *= 10) {
        valeurs.insert(valeurs.end(), {d - 1, d, d + 1});
        if (d > UINT64_MAX / 10) break;
    }
    for (int b = 1; b < 64; ++b) valeurs.insert(valeurs.end(), {(uint64_t{1} << b) - 1, uint64_t{1} << b});
    char t[24];
    for (const uint64_t v : valeurs) {
        const int n = entier(t, v);
        EXPECT_EQ(std::string(t, static_cast<std::size_t>(n)), std::to_string(v));
    }
}

}  // namespace

namespace {

// An output file must hold exactly what was put in it, whether through `place` (which
// may run past the buffer's size by up to `marge`) or `ecrire` (blocks of any size), in
// any mix, across many buffer flushes.
TEST(Sortie, HoldsExactlyWhatWasWrittenAcrossBufferFlushes) {
    const char* nom = "test_sortie.tmp";
    std::string attendu;
    Sortie s;
    ouvrir(s, nom);
    std::string bloc;
    for (int i = 0; i < 70000; ++i) bloc += static_cast<char>('a' + i % 26);
    for (int tour = 0; tour < 40; ++tour) {
        for (int l = 0; l < 3000 + tour * 37; ++l) {
            char* p = place(s);
            const int n = 1 + (l * 7 + tour) % 40;
            for (int c = 0; c < n; ++c) p[c] = static_cast<char>('0' + (l + c) % 10);
            attendu.append(p, static_cast<std::size_t>(n));
            s.p = p + n;
        }
        const std::size_t n = static_cast<std::size_t>(tour * 1733 % 70000);
        ecrire(s, bloc.data(), n);
        attendu.append(bloc, 0, n);
    }
    fermer(s);
    publier();
    std::FILE* f = std::fopen(nom, "rb");
    ASSERT_NE(f, nullptr);
    std::string lu(attendu.size() + 1, '\0');
    lu.resize(std::fread(lu.data(), 1, lu.size(), f));
    std::fclose(f);
    std::remove(nom);
    EXPECT_TRUE(lu == attendu) << "read " << lu.size() << " bytes, expected " << attendu.size();
}

std::string lire_tout(const char* nom) {
    std::FILE* f = std::fopen(nom, "rb");
    if (f == nullptr) return "(absent)";
    std::string t;
    char b[65536];
    for (std::size_t n; (n = std::fread(b, 1, sizeof b, f)) > 0;) t.append(b, n);
    std::fclose(f);
    return t;
}

// Writes through every way at once, the way the matrix writer does: lines put in the
// buffer, blocks copied, and bytes handed over by reference from an area that is changed
// only once the file has been written since (s.vidages moved on). Pieces come by the
// thousand between two writes (past the system's limit on one gathered write) and in
// blocks larger than the buffer.
void ecrire_melange(Sortie& s, std::string& attendu) {
    static char zone[3 << 20];
    uint64_t servie = UINT64_MAX;
    for (int tour = 0; tour < 12; ++tour) {
        if (servie == s.vidages) vider(s);
        for (std::size_t i = 0; i < sizeof zone; ++i)
            zone[i] = static_cast<char>('A' + (i * 7 + static_cast<std::size_t>(tour)) % 26);
        const std::size_t grand = tour % 3 == 0 ? sizeof zone : 5000;
        for (std::size_t a = 0, l = 0; a + 40 < grand; ++l) {
            const std::size_t n = 1 + (l * 13 + static_cast<std::size_t>(tour)) % 37;
            switch (l % 4) {
                case 0:  // by reference, contiguous with the previous piece or not
                case 1:
                    joindre(s, zone + a, n);
                    attendu.append(zone + a, n);
                    break;
                case 2: {
                    char* p = place(s);
                    for (std::size_t c = 0; c < n; ++c) p[c] = static_cast<char>('0' + (l + c) % 10);
                    attendu.append(p, n);
                    s.p = p + n;
                    break;
                }
                default:
                    ecrire(s, zone + a, n);
                    attendu.append(zone + a, n);
            }
            a += n + (l % 5 == 0 ? 3 : 0);
        }
        joindre(s, zone, grand);  // one piece larger than the buffer, now and then
        attendu.append(zone, grand);
        servie = s.vidages;
    }
}

TEST(Sortie, HoldsExactlyWhatWasHandedOverAcrossGatheredWrites) {
    const char* nom = "test_joindre.tmp";
    std::string attendu;
    Sortie s;
    ouvrir(s, nom);
    ecrire_melange(s, attendu);
    fermer(s);
    publier();
    const std::string lu = lire_tout(nom);
    std::remove(nom);
    EXPECT_TRUE(lu == attendu) << "read " << lu.size() << " bytes, expected " << attendu.size();
}

// A write may take only part of what it is given, or be interrupted before it takes
// anything; the rest must follow, in order. Every write here takes at most 4099 bytes
// (cutting pieces anywhere), and two are interrupted.
TEST(Sortie, GoesOnWhereAWriteCutShortStopped) {
    const char* nom = "test_court.tmp";
    std::string attendu;
    Sortie s;
    ouvrir(s, nom);
    panne_regler("write 1 court:4099;write 2 EINTR;write 700 EINTR");
    ecrire_melange(s, attendu);
    fermer(s);
    panne_regler(nullptr);
    publier();
    const std::string lu = lire_tout(nom);
    std::remove(nom);
    EXPECT_TRUE(lu == attendu) << "read " << lu.size() << " bytes, expected " << attendu.size();
}

// Whether any file whose name begins with `debut` is in the current folder.
bool reste(const std::string& debut) {
    for (const auto& e : std::filesystem::directory_iterator("."))
        if (e.path().filename().string().rfind(debut, 0) == 0) return true;
    return false;
}

// The system takes part of a write and refuses the rest (here the file size limit): the
// run ends with the file's name and the reason, and the previous file is left whole.
void ecrire_au_dela(const char* nom) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit l = {300000, 300000};
    setrlimit(RLIMIT_FSIZE, &l);
    std::string attendu;
    Sortie s;
    ouvrir(s, nom);
    ecrire_melange(s, attendu);
    fermer(s);
}

TEST(Sortie, AWriteRefusedHalfWayLeavesThePreviousFile) {
    const char* nom = "test_limite.tmp";
    std::FILE* f = std::fopen(nom, "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("ancien\n", f);
    std::fclose(f);
    EXPECT_EXIT(ecrire_au_dela(nom), testing::ExitedWithCode(1),
                "^Erreur : impossible d'.crire test_limite.tmp : File too large\n$");
    EXPECT_EQ(lire_tout(nom), "ancien\n");
    EXPECT_FALSE(reste("test_limite.tmp.")) << "a temporary file is left";
    std::remove(nom);
}

namespace fs = std::filesystem;

// kg.vorn past the default capacity: column numbers of five digits. A k with 10,000 columns
// would take a kg.vorn of 1.2 GB (every entry is written), so the writer is given a table
// of 11 rows and 10,002 columns instead: the same loop over the columns, the same ready
// zero columns renumbered for numbers of 1 to 5 digits, 2 MB. Against the stream's text.
std::map<uint64_t, std::vector<std::pair<uint32_t, long double>>> entrees_colonnes;

LigneK colonne_entrees(uint64_t j) {
    static std::vector<uint32_t> c;
    static std::vector<long double> v;
    c.clear();
    v.clear();
    for (const auto& [i, x] : entrees_colonnes[j]) {
        c.push_back(i);
        v.push_back(x);
    }
    return LigneK{c.data(), v.data(), c.size()};
}

TEST(EcritureKg, ColumnNumbersOfFiveDigitsAreWrittenAsTheStreamWritesThem) {
    const uint64_t lignes = 11, colonnes = 10002;
    const long double inf = std::numeric_limits<long double>::infinity();
    entrees_colonnes = {{1, {{1, 3}, {11, -1}}},
                        {10, {{10, 7}}},
                        {9999, {{2, 1.5L}, {3, 0}, {11, 2e12L}}},
                        {10000, {{1, -0.0L}, {11, 1e300L}}},
                        {10001, {{5, -2.25e-7L}}},
                        {10002, {{1, inf}, {2, -inf}, {11, 1.18973e4932L}}}};
    std::string attendu;
    for (uint64_t j = 1; j <= colonnes; ++j) {
        std::map<uint64_t, long double> col;
        for (const auto& [i, x] : entrees_colonnes[j]) col[i] = x;
        for (uint64_t i = 1; i <= lignes; ++i) {
            std::ostringstream l;
            l << "k[" << i << "][" << j << "]= " << (col.count(i) != 0 ? col[i] : 0.0L) << "\n";
            attendu += l.str();
        }
        attendu += "\n";
    }
    const fs::path ici = fs::current_path(), d = commun::temporaire("kgvorn_colonnes");
    fs::current_path(d);
    ecrire_kg(lignes, colonnes, colonne_entrees);
    publier();
    const std::string lu = commun::lire(d / "kg.vorn");
    fs::current_path(ici);
    fs::remove_all(d);
    EXPECT_TRUE(lu == attendu) << "read " << lu.size() << " bytes, expected " << attendu.size();
    EXPECT_NE(lu.find("k[11][10002]= 1.18973e+4932\n\n"), std::string::npos);
}

}  // namespace
