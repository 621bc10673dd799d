// Number formatting, buffered output files and the end of a failed run.
#include "sortie.h"

#include <sys/uio.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {
// A write to a pipe whose reader has gone, or past the file-size limit (ulimit -f), would
// end the process by a signal, with no message and half a file. Ignored, the write fails
// with EPIPE or EFBIG and the run ends the usual way. Set at start-up, before main, for
// every program built on these files.
struct Signaux {
    Signaux() {
        std::signal(SIGPIPE, SIG_IGN);
        std::signal(SIGXFSZ, SIG_IGN);
    }
} signaux;
// The six significant digits of |v| for 1e5 <= |v| < 1e19, which covers the entries of a
// stiffness matrix in these units, rounded as printf rounds (to nearest, a tie to even)
// from the exact value: |v| = m 2^q with a 64-bit m and -47 <= q <= 0, so that
// |v| / 10^(X - 5) = m / (10^(X - 5) 2^-q) is one division of 128-bit integers. Writes
// "%.6Lg" of v at p and returns its length; 0 for any other v, left to the library.
int six_chiffres(char* p, long double v) {
    const long double a = v < 0 ? -v : v;
    if (!(a >= 1e5L && a < 1e19L)) return 0;
    uint64_t m;
    uint16_t se;
    std::memcpy(&m, &v, 8);
    std::memcpy(&se, reinterpret_cast<const char*>(&v) + 8, 2);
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

void arreter(const std::string& message) {
    std::cout.flush();
    std::cerr << message << '\n';
    std::cerr.flush();
    std::exit(1);
}

void verifier_console() {
    std::cout.flush();
    if (!std::cout) arreter("Erreur : impossible d'\xE9" "crire le rapport sur la sortie standard");
}

// One file is open at a time (the triangle list is closed before the matrix is
// written), so the buffer is shared. Writes of about 1 MiB cost the system least per byte
// here (smaller ones cost more, larger ones no less); a small run touches only the
// first pages of the buffer.
namespace {
constexpr std::size_t taille = std::size_t{1} << 20;
char tampon[taille + marge];

// What the next write passes to the system, in order: pieces of the buffer and bytes
// handed over by `joindre`. The system takes at most IOV_MAX pieces a call.
constexpr int nb_max = 1024;
#ifdef IOV_MAX
static_assert(nb_max <= IOV_MAX, "one gathered write at most");
#endif
iovec morceaux[nb_max];
int nb;                  // pieces in use
std::size_t attente;     // bytes they hold
char* debut = tampon;    // start of the buffer's text not yet in a piece

void ajouter(const char* octets, std::size_t n) {
    if (nb > 0) {
        iovec& d = morceaux[nb - 1];
        if (static_cast<const char*>(d.iov_base) + d.iov_len == octets) {
            d.iov_len += n;
            attente += n;
            return;
        }
    }
    morceaux[nb++] = iovec{const_cast<char*>(octets), n};
    attente += n;
}

// The text put in the buffer since the last piece becomes a piece.
void garder_texte(Sortie& s) {
    if (s.p == debut) return;
    ajouter(debut, static_cast<std::size_t>(s.p - debut));
    debut = s.p;
}
}  // namespace
char* const sortie_seuil = tampon + taille;

namespace {
[[noreturn]] void echec(const char* quoi, const char* nom, int err) {
    arreter(std::string("Erreur : impossible ") + quoi + " " + nom + " : " + std::strerror(err));
}

// A write failed: what reached the file is not to be trusted, so leave it empty rather
// than half-written.
[[noreturn]] void echec_ecriture(Sortie& s, int err) {
    if (s.f != nullptr) std::fclose(s.f);
    s.f = nullptr;
    if (std::FILE* f = std::fopen(s.nom, "wb")) std::fclose(f);
    echec("d'\xE9" "crire", s.nom, err);
}
}  // namespace

void ouvrir(Sortie& s, const char* nom) {
    s.nom = nom;
    s.p = debut = tampon;
    s.vidages = 0;
    nb = 0;
    attente = 0;
    errno = 0;
    s.f = std::fopen(nom, "wb");
    if (s.f == nullptr) echec("de cr\xE9" "er", nom, errno);
    // The buffer is ours; the stream passes each block straight to the system.
    std::setvbuf(s.f, nullptr, _IONBF, 0);
}

void ecrire(Sortie& s, const char* octets, std::size_t n) {
    for (;;) {
        // The lines put through `place` may already have filled the buffer past its size.
        if (s.p >= tampon + taille) vider(s);
        const std::size_t libre = static_cast<std::size_t>(tampon + taille - s.p);
        const std::size_t m = n < libre ? n : libre;
        std::memcpy(s.p, octets, m);
        s.p += m;
        octets += m;
        n -= m;
        if (n == 0) return;
    }
}

void joindre(Sortie& s, const char* octets, std::size_t n) {
    if (n == 0) return;
    if (nb + 3 > nb_max) vider(s);  // room for the buffer's text, these bytes, and once more
    garder_texte(s);                //   the buffer's text when the file is written
    ajouter(octets, n);
    if (attente >= taille) vider(s);
}

void vider(Sortie& s) {
    garder_texte(s);
    // A write may take only part of what it is given: go on from where it stopped.
    iovec* m = morceaux;
    int reste = nb;
    while (reste > 0) {
        errno = 0;
        const ssize_t r = writev(fileno(s.f), m, reste);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) echec_ecriture(s, r < 0 ? errno : EIO);
        std::size_t fait = static_cast<std::size_t>(r);
        while (reste > 0 && fait >= m->iov_len) {
            fait -= m->iov_len;
            ++m;
            --reste;
        }
        if (reste > 0) {
            m->iov_base = static_cast<char*>(m->iov_base) + fait;
            m->iov_len -= fait;
        }
    }
    nb = 0;
    attente = 0;
    s.p = debut = tampon;
    ++s.vidages;
}

void fermer(Sortie& s) {
    vider(s);
    errno = 0;
    const int r = std::fclose(s.f);
    s.f = nullptr;
    if (r != 0) echec_ecriture(s, errno);
}
