// The output files of a run: one large buffer and gathered writes, temporary names beside
// the outputs, and their publication all together.
#include "plumbing.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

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

// The outputs of the run, in a fixed table that the signal handler reads: the temporary
// file of each (empty when none), the path it will be renamed to, and, while `publier`
// renames, a second name of the previous file, to put it back if a later rename fails.
constexpr int nb_sorties = 8;
struct Attente {
    const char* nom;
    char cible[PATH_MAX];
    char provisoire[PATH_MAX];
    char garde[PATH_MAX];
    bool complete;  // closed by fermer, waiting for publier
    bool publie;    // renamed into place by publier
    bool echange;   // put in place by an exchange: the previous file has the name provisoire
};
Attente attentes[nb_sorties];
volatile sig_atomic_t nb_attentes;

// The line that an interrupted run ends with, made before any signal can need it.
char annonce[512];
std::size_t long_annonce;
const char* noms_annonces[nb_sorties];
int nb_annonces;

void annoncer(const char* nom) {
    for (int i = 0; i < nb_annonces; ++i)
        if (std::strcmp(noms_annonces[i], nom) == 0) return;
    if (nb_annonces == nb_sorties) return;
    noms_annonces[nb_annonces++] = nom;
    std::string t = enumerer(std::vector<std::string>(noms_annonces, noms_annonces + nb_annonces));
    t += nb_annonces == 1 ? " est laiss\xE9 tel qu'il \xE9tait\n" : " sont laiss\xE9s tels qu'ils \xE9taient\n";
    long_annonce = t.size() < sizeof annonce ? t.size() : sizeof annonce;
    std::memcpy(annonce, t.data(), long_annonce);
}

// Removes every temporary file. Async-signal-safe.
void effacer_provisoires() {
    for (int i = 0; i < nb_attentes; ++i)
        if (attentes[i].provisoire[0] != '\0') unlink(attentes[i].provisoire);
}

void ecrire_tout(const char* t, std::size_t n) {
    while (n > 0) {
        const ssize_t r = write(2, t, n);
        if (r <= 0) return;
        t += r;
        n -= static_cast<std::size_t>(r);
    }
}

constexpr int signaux_arret[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void interrompre(int sig) {
    effacer_provisoires();
    const char* nom = sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "SIGHUP";
    ecrire_tout("Interrompu par ", 15);
    ecrire_tout(nom, std::strlen(nom));
    ecrire_tout(" : ", 3);
    ecrire_tout(annonce, long_annonce);
    // The signal is held until the handler returns; then its default action ends the run.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

bool installe;
struct sigaction avant[3];  // the dispositions the run started with, given back by publier
void installer() {
    if (installe) return;
    installe = true;
    static bool enregistre = false;
    if (!enregistre) std::atexit(effacer_provisoires);  // arreter and every other exit
    enregistre = true;
    for (int i = 0; i < 3; ++i) {
        // A signal that the run was started with ignored (nohup, a background job) stays so.
        sigaction(signaux_arret[i], nullptr, &avant[i]);
        if (avant[i].sa_handler == SIG_IGN) continue;
        struct sigaction a = {};
        a.sa_handler = interrompre;
        sigemptyset(&a.sa_mask);
        for (int autre : signaux_arret) sigaddset(&a.sa_mask, autre);
        sigaction(signaux_arret[i], &a, nullptr);
    }
}

// Holds the three signals while the table changes or the outputs are renamed.
struct Bloquer {
    sigset_t avant;
    Bloquer() {
        sigset_t m;
        sigemptyset(&m);
        for (int sig : signaux_arret) sigaddset(&m, sig);
        sigprocmask(SIG_BLOCK, &m, &avant);
    }
    ~Bloquer() { sigprocmask(SIG_SETMASK, &avant, nullptr); }
};

}  // namespace

bool resoudre(const char* nom, char (&cible)[PATH_MAX], int& err) {
    std::string p = nom;
    for (int tours = 0;; ++tours) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (tours == 40) {
            err = ELOOP;
            return false;
        }
        char b[PATH_MAX];
        const ssize_t n = readlink(p.c_str(), b, sizeof b);
        if (n < 0 || n == static_cast<ssize_t>(sizeof b)) {
            err = n < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        std::string l(b, static_cast<std::size_t>(n));
        const std::size_t barre = p.rfind('/');
        if (l[0] != '/' && barre != std::string::npos) l = p.substr(0, barre + 1) + l;
        p = l;
    }
    // Room for the temporary name's suffix.
    if (p.size() + 16 >= PATH_MAX) {
        err = ENAMETOOLONG;
        return false;
    }
    std::memcpy(cible, p.c_str(), p.size() + 1);
    return true;
}

std::string dossier_de(const char* cible) {
    const char* barre = std::strrchr(cible, '/');
    if (barre == nullptr) return ".";
    if (barre == cible) return "/";
    return std::string(cible, static_cast<std::size_t>(barre - cible));
}

namespace {

const char* genre(mode_t m) {
    if (S_ISFIFO(m)) return "tube nomm\xE9";
    if (S_ISCHR(m) || S_ISBLK(m)) return "p\xE9riph\xE9rique";
    if (S_ISSOCK(m)) return "socket";
    return "type inconnu";
}

bool meme(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

const char* maillage_lu = "maillage.msh";  // the mesh that the run reads

// Whether the paths a and b name one entry of one folder, whether it exists or not: what is
// written to one is written to the other. (Two hard links are two entries: each output
// replaced takes only its own.)
bool meme_place(const char* a, const char* b) {
    const auto nom = [](const char* c) {
        const char* barre = std::strrchr(c, '/');
        return barre != nullptr ? barre + 1 : c;
    };
    struct stat sa, sb;
    return std::strcmp(nom(a), nom(b)) == 0 && stat(dossier_de(a).c_str(), &sa) == 0 &&
           stat(dossier_de(b).c_str(), &sb) == 0 && meme(sa, sb);
}

// Whether the names a and b are one entry of one folder, no symbolic link on the way: the
// same file, not by a link.
bool meme_entree(const char* a, const char* b) {
    struct stat sa, sb;
    return lstat(a, &sa) == 0 && lstat(b, &sb) == 0 && !S_ISLNK(sa.st_mode) &&
           !S_ISLNK(sb.st_mode) && meme_place(a, b);
}

// Ends the run if output `nom`, reaching `cible`, reaches the place of output `autre` too:
// the two would be written into one file.
void distinctes(const char* nom, const char* cible, const char* autre, const char* ailleurs) {
    if (meme_place(cible, ailleurs))
        arreter(std::string("Erreur : impossible d'\xE9" "crire ") + nom + " : c'est aussi " +
                autre + " (par un lien), les deux fichiers s'y m\xEAleraient");
}

// Why output `nom`, reaching `cible`, may not be written: empty if it may. `nul` is set
// for /dev/null, which is written to directly.
std::string refus(const char* nom, const char* cible, bool& nul) {
    const std::string creer = std::string("Erreur : impossible de cr\xE9" "er ") + nom + " : ";
    const std::string ecrire = std::string("Erreur : impossible d'\xE9" "crire ") + nom + " : ";
    nul = false;
    struct stat st = {};
    if (stat(cible, &st) != 0) {
        if (errno != ENOENT) return creer + std::strerror(errno);
    } else {
        if (S_ISDIR(st.st_mode)) return creer + std::strerror(EISDIR);
        struct stat n;
        if (S_ISCHR(st.st_mode) && stat("/dev/null", &n) == 0 && S_ISCHR(n.st_mode) &&
            st.st_rdev == n.st_rdev) {
            nul = true;
            return "";
        }
        if (!S_ISREG(st.st_mode))
            return ecrire + "ce n'est pas un fichier ordinaire (" + genre(st.st_mode) + ")";
        struct stat m;
        if (stat(maillage_lu, &m) == 0 && meme(st, m))
            return ecrire + (meme_entree(nom, maillage_lu)
                                 ? std::string("c'est le maillage que lit le calcul, qui l'effacerait")
                                 : "c'est " + std::string(maillage_lu) +
                                       " lui-m\xEAme (par un lien), le calcul l'effacerait");
        for (int fd : {1, 2}) {
            struct stat f;
            if (fstat(fd, &f) == 0 && meme(st, f))
                return ecrire + (fd == 1 ? "la sortie standard" : "la sortie d'erreur") +
                       " y est d\xE9j\xE0 dirig\xE9" "e, le rapport et le fichier s'y "
                       "m\xEAleraient";
        }
        if (access(cible, W_OK) != 0) return creer + std::strerror(errno);
    }
    const std::string dossier = dossier_de(cible);
    if (access(dossier.c_str(), W_OK | X_OK) != 0) return creer + std::strerror(errno);
    // The file is replaced, not written in place: in a folder with the sticky bit (/tmp),
    // only the file's owner or the folder's may, whoever may write the file.
    struct stat d;
    const uid_t moi = geteuid();
    if (S_ISREG(st.st_mode) && stat(dossier.c_str(), &d) == 0 && (d.st_mode & S_ISVTX) != 0 &&
        moi != 0 && st.st_uid != moi && d.st_uid != moi)
        return std::string("Erreur : impossible de remplacer ") + nom + " : il est \xE0 un autre "
               "utilisateur, dans un dossier o\xF9 seul le propri\xE9taire d'un fichier peut le "
               "remplacer (sticky bit)";
    return "";
}

Attente& attente_de(const char* nom) {
    for (int i = 0; i < nb_attentes; ++i)
        if (std::strcmp(attentes[i].nom, nom) == 0) return attentes[i];
    if (nb_attentes == nb_sorties) arreter(std::string("Erreur : trop de fichiers \xE0 \xE9" "crire (") + nom + ")");
    Attente& a = attentes[nb_attentes];
    a.nom = nom;
    a.cible[0] = a.provisoire[0] = a.garde[0] = '\0';
    a.complete = a.publie = a.echange = false;
    nb_attentes = nb_attentes + 1;
    return a;
}

// Checks output `nom`; ends the run if it may not be written. Sets its target in `a`.
bool verifier(const char* nom, Attente& a) {
    int err = 0;
    if (!resoudre(nom, a.cible, err)) echec("de cr\xE9" "er", nom, err);
    bool nul = false;
    const std::string r = refus(nom, a.cible, nul);
    if (!r.empty()) arreter(r);
    return nul;
}

// A write failed: the run ends, and the temporary files go with it (atexit).
[[noreturn]] void echec_ecriture(Sortie& s, int err) {
    if (s.fd >= 0) close(s.fd);
    s.fd = -1;
    echec("d'\xE9" "crire", s.nom, err);
}
}  // namespace

void commencer(std::initializer_list<const char*> noms, const char* maillage) {
    maillage_lu = maillage;
    // The lock is held until the process ends. A folder that may be written but not read
    // (mode 0333) cannot be opened to take it, and a file system without locks cannot take
    // it: the run goes on unlocked, as it needs neither to read the folder nor to lock it.
    const int d = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0 && errno != EACCES)
        arreter(std::string("Erreur : impossible d'ouvrir le dossier courant : ") + std::strerror(errno));
    if (d >= 0 && flock(d, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
        arreter("Erreur : un autre calcul est en cours dans ce dossier (verrou pris sur le "
                "dossier) ; celui-ci n'a rien touch\xE9 : relancez-le quand l'autre aura fini");
    static char cibles[nb_sorties][PATH_MAX];
    const char* vues[nb_sorties];
    int n = 0;
    for (const char* nom : noms) {
        Attente a;
        if (!verifier(nom, a) && n < nb_sorties) {  // /dev/null takes any number of them
            for (int j = 0; j < n; ++j) distinctes(nom, a.cible, vues[j], cibles[j]);
            std::memcpy(cibles[n], a.cible, sizeof a.cible);
            vues[n++] = nom;
        }
        annoncer(nom);
    }
    installer();
}

void ouvrir(Sortie& s, const char* nom) {
    s.nom = nom;
    s.p = debut = tampon;
    s.vidages = 0;
    nb = 0;
    attente = 0;
    Bloquer b;
    annoncer(nom);
    installer();
    Attente& a = attente_de(nom);
    if (a.provisoire[0] != '\0') unlink(a.provisoire);
    a.provisoire[0] = '\0';
    a.complete = false;
    if (verifier(nom, a)) {
        s.fd = open(a.cible, O_WRONLY | O_CLOEXEC);
        if (s.fd < 0) echec("de cr\xE9" "er", nom, errno);
        return;
    }
    for (int i = 0; i < nb_attentes; ++i)
        if (&attentes[i] != &a && attentes[i].provisoire[0] != '\0')
            distinctes(nom, a.cible, attentes[i].nom, attentes[i].cible);
    // The new file takes the previous one's permissions, or those a new file gets.
    mode_t droits;
    struct stat st;
    if (stat(a.cible, &st) == 0) {
        droits = st.st_mode & 07777;
    } else {
        const mode_t masque = umask(0);
        umask(masque);
        droits = 0666 & ~masque;
    }
    std::strcat(std::strcpy(a.provisoire, a.cible), ".tmp.XXXXXX");
    s.fd = mkostemp(a.provisoire, O_CLOEXEC);
    if (s.fd < 0) {
        const int err = errno;
        a.provisoire[0] = '\0';
        echec("de cr\xE9" "er", nom, err);
    }
    if (fchmod(s.fd, droits) != 0) echec_ecriture(s, errno);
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

namespace {
// The n pieces m[0] ... m[n - 1] written to fd, whole and in order (a write may take only
// part of what it is given: it goes on from where it stopped); the error number, 0 if none.
int ecrire_morceaux(int fd, iovec* m, int n) {
    while (n > 0) {
        errno = 0;
        const ssize_t r = writev(fd, m, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return r < 0 ? errno : EIO;
        std::size_t fait = static_cast<std::size_t>(r);
        while (n > 0 && fait >= m->iov_len) {
            fait -= m->iov_len;
            ++m;
            --n;
        }
        if (n > 0) {
            m->iov_base = static_cast<char*>(m->iov_base) + fait;
            m->iov_len -= fait;
        }
    }
    return 0;
}
}  // namespace

void vider(Sortie& s) {
    garder_texte(s);
    if (const int err = ecrire_morceaux(s.fd, morceaux, nb)) echec_ecriture(s, err);
    nb = 0;
    attente = 0;
    s.p = debut = tampon;
    ++s.vidages;
}

void fermer(Sortie& s) {
    vider(s);
    Attente& a = attente_de(s.nom);
    // Not flushed to the disk (fsync): that would wait for the disk, up to twice the time of
    // a run that writes a large kg.vorn, for the case of a machine that stops right after.
    const int fd = s.fd;
    s.fd = -1;
    if (close(fd) != 0) echec_ecriture(s, errno);
    a.complete = true;
}

void publier() {
    Bloquer b;
    const int n = nb_attentes;
    // Each file takes its output's place. Over an existing file the two are exchanged, so
    // that the previous file keeps the temporary name until every output is in place (and
    // the file system does not start writing the new file out, as a rename over an
    // existing one makes ext4 do). Where there is no previous file, or the file system
    // cannot exchange, a rename; the previous file then keeps a second name meanwhile: a
    // hard link, or where the file system has none, the file itself renamed aside (its
    // output then has no file for the instant between the two renames).
    int i = 0;
    int err = 0;
    for (; i < n; ++i) {
        Attente& a = attentes[i];
        if (a.provisoire[0] == '\0' || !a.complete) continue;
        if (renameat2(AT_FDCWD, a.provisoire, AT_FDCWD, a.cible, RENAME_EXCHANGE) == 0) {
            a.echange = true;
            a.publie = true;
            continue;
        }
        if (errno != ENOENT && errno != EINVAL && errno != ENOSYS) {
            err = errno;
            break;
        }
        std::strcat(std::strcpy(a.garde, a.provisoire), "a");
        bool ecarte = false;
        if (link(a.cible, a.garde) != 0) {
            if (errno != ENOENT && rename(a.cible, a.garde) == 0) ecarte = true;
            if (!ecarte) a.garde[0] = '\0';
            if (!ecarte && errno != ENOENT) {
                err = errno;
                break;
            }
        }
        if (rename(a.provisoire, a.cible) != 0) {
            err = errno;
            // The previous file back in its place; where that fails, it stays under its
            // second name rather than be removed.
            if (ecarte) {
                rename(a.garde, a.cible);
                a.garde[0] = '\0';
            }
            break;
        }
        a.provisoire[0] = '\0';
        a.publie = true;
    }
    // A rename refused: the files already in place give way to the previous ones again.
    for (int j = 0; j < i && err != 0; ++j) {
        Attente& a = attentes[j];
        if (!a.publie) continue;
        if (a.echange) {
            if (renameat2(AT_FDCWD, a.provisoire, AT_FDCWD, a.cible, RENAME_EXCHANGE) != 0)
                a.provisoire[0] = '\0';  // the previous file stays under that name, not removed
        } else if (a.garde[0] != '\0') {
            rename(a.garde, a.cible);
            a.garde[0] = '\0';  // the previous file back, or left under that name, not removed
        } else {
            unlink(a.cible);  // there was no previous file
        }
    }
    for (int j = 0; j < n; ++j) {
        Attente& a = attentes[j];
        if (a.garde[0] != '\0') unlink(a.garde);  // a hard link, or the previous file replaced
        if (err == 0 && a.echange) {
            unlink(a.provisoire);  // the previous file
            a.provisoire[0] = '\0';
        }
    }
    if (err != 0) {
        effacer_provisoires();
        arreter(std::string("Erreur : impossible de remplacer ") + attentes[i].nom + " : " +
                std::strerror(err));
    }
    nb_attentes = 0;
    // Published: a signal from now on finds nothing to undo.
    for (int i = 0; i < 3; ++i) sigaction(signaux_arret[i], &avant[i], nullptr);
    installe = false;
}

void ecrire_par_tours(Sortie& s, uint64_t pieces, std::size_t taille, unsigned par_tour,
                      const std::function<std::size_t(uint64_t, char*)>& faire) {
    static char* bloc = nullptr;
    static std::size_t octets = 0;
    par_tour = par_tour < 1 ? 1 : par_tour > nb_max ? nb_max : par_tour;
    const std::size_t pas = (taille + 64) / 64 * 64;  // two buffers never share a cache line
    if (2 * par_tour * pas > octets) {
        delete[] bloc;
        octets = 2 * par_tour * pas;
        bloc = new char[octets];  // left unfilled: written before read
    }
    vider(s);
    // Two sets of par_tour buffers, used in turn: round t makes its pieces in set t % 2 on
    // the threads while the caller writes those of round t - 1 from the other set. A write
    // that fails ends the run once the round is done, no thread at work.
    std::vector<std::size_t> longueur(2 * par_tour);
    std::vector<iovec> m(par_tour);
    unsigned avant = 0;  // the pieces of round t - 1
    for (uint64_t q0 = 0, t = 0; q0 < pieces || avant > 0; q0 += par_tour, ++t) {
        const unsigned n = q0 >= pieces ? 0 : static_cast<unsigned>(std::min<uint64_t>(pieces - q0, par_tour));
        const std::size_t ici = (t % 2) * par_tour, la = par_tour - ici;
        int mis = 0;
        for (unsigned b = 0; b < avant; ++b)
            if (longueur[la + b] != 0) m[mis++] = iovec{bloc + (la + b) * pas, longueur[la + b]};
        int err = 0;
        en_parallele(n + 1, [&](unsigned b) {
            if (b == 0)
                err = ecrire_morceaux(s.fd, m.data(), mis);
            else
                longueur[ici + b - 1] = faire(q0 + b - 1, bloc + (ici + b - 1) * pas);
        });
        if (err != 0) echec_ecriture(s, err);
        if (mis > 0) ++s.vidages;
        avant = n;
    }
}
