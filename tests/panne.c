/* Faults on demand, for the tests: replaces write, writev, close, fsync, rename, renameat2,
 * link, flock and statvfs, and makes the calls that a rule names fail with a chosen errno,
 * raise a chosen signal instead, take only part of what they are given, or find less free
 * space. Loaded into a program with LD_PRELOAD (the rules in the environment variable
 * PANNE), or linked into a test program (the rules given to panne_regler). Rules are
 * separated by ';', each "CALL WHICH EFFECT":
 *     CALL    write (write and writev together), close, fsync, rename (rename and renameat2
 *             together), echange (renameat2 exchanging two files, also counted as a
 *             rename), link, flock or statvfs
 *     WHICH   N: the N-th such call, counted from 1 from the start; *: every one; or a
 *             file name: the first such call on a path whose last part is that name (the
 *             new name of a rename or a link, the folder of a statvfs)
 *     EFFECT  an errno name (ENOSPC, EIO, ...): the call fails with it, doing nothing;
 *             a signal name (SIGTERM, SIGINT, SIGHUP): raised in place of the call, which
 *             is then made if the process is still there;
 *             court:K (write only): this call and every later one take at most K bytes;
 *             libre:K (statvfs only): the file system has K bytes free, in blocks of 4096.
 * Only the calls on output files count: writes to descriptors 0, 1 and 2 (the console) and
 * closes of descriptors not open for writing pass through uncounted. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

enum appel {
    APPEL_WRITE, APPEL_CLOSE, APPEL_FSYNC, APPEL_RENAME, APPEL_ECHANGE, APPEL_LINK, APPEL_FLOCK,
    APPEL_STATVFS, NB_APPELS
};
static const char* const noms_appels[NB_APPELS] = {"write", "close",  "fsync", "rename",
                                                   "echange", "link", "flock", "statvfs"};

struct regle {
    int appel;
    long n;        /* the call it hits, 0 for every one, -1 for those on `nom` */
    char nom[64];
    int err;       /* errno to fail with, or 0 */
    int sig;       /* signal to raise, or 0 */
    long court;    /* at most this many bytes a write from the n-th on, or 0 */
    long libre;    /* bytes free that statvfs reports, or -1 */
    long vus;      /* calls on `nom` so far */
};

static struct regle regles[16];
static int nb_regles;
static long comptes[NB_APPELS];
static int lu_env;

static const struct {
    const char* nom;
    int v;
} erreurs[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO},       {"EDQUOT", EDQUOT}, {"EFBIG", EFBIG},
               {"EINTR", EINTR},   {"EXDEV", EXDEV},   {"EACCES", EACCES}, {"EPERM", EPERM},
               {"EROFS", EROFS},   {"EBUSY", EBUSY},   {"EINVAL", EINVAL}, {"ENOLCK", ENOLCK},
               {"ENOSYS", ENOSYS}, {"EMLINK", EMLINK}},
  signaux[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};

void panne_regler(const char* texte) {
    nb_regles = 0;
    lu_env = 1;
    for (int a = 0; a < NB_APPELS; ++a) comptes[a] = 0;
    if (texte == NULL) return;
    char copie[1024];
    snprintf(copie, sizeof copie, "%s", texte);
    char* reste = copie;
    for (char* r; (r = strtok_r(reste, ";", &reste)) != NULL && nb_regles < 16;) {
        char appel[16], quel[64], effet[32];
        if (sscanf(r, " %15s %63s %31s", appel, quel, effet) != 3) continue;
        struct regle g = {-1, 0, "", 0, 0, 0, -1, 0};
        char* fin;
        const long n = strtol(quel, &fin, 10);
        if (strcmp(quel, "*") == 0)
            g.n = 0;
        else if (*fin == '\0' && n > 0)
            g.n = n;
        else {
            g.n = -1;
            snprintf(g.nom, sizeof g.nom, "%s", quel);
        }
        for (int a = 0; a < NB_APPELS; ++a)
            if (strcmp(appel, noms_appels[a]) == 0) g.appel = a;
        for (size_t i = 0; i < sizeof erreurs / sizeof erreurs[0]; ++i)
            if (strcmp(effet, erreurs[i].nom) == 0) g.err = erreurs[i].v;
        for (size_t i = 0; i < sizeof signaux / sizeof signaux[0]; ++i)
            if (strcmp(effet, signaux[i].nom) == 0) g.sig = signaux[i].v;
        if (strncmp(effet, "court:", 6) == 0) g.court = atol(effet + 6);
        if (strncmp(effet, "libre:", 6) == 0) g.libre = atol(effet + 6);
        if (g.appel < 0 || (g.err == 0 && g.sig == 0 && g.court <= 0 && g.libre < 0)) {
            fprintf(stderr, "panne : r\xE8gle incomprise : %s\n", r);
            abort();
        }
        regles[nb_regles++] = g;
    }
}

/* Whether the last part of `chemin` is `nom`. */
static int nomme(const char* chemin, const char* nom) {
    if (chemin == NULL) return 0;
    const char* barre = strrchr(chemin, '/');
    return strcmp(barre != NULL ? barre + 1 : chemin, nom) == 0;
}

/* Counts the call on `chemin` (NULL: none); returns -1 with errno set if it must fail,
 * else the most bytes it may take (0: no limit). Sets *libre to the free space a rule
 * gives, if any. */
static long compter_sur(int appel, const char* chemin, long* libre) {
    if (!lu_env) panne_regler(getenv("PANNE"));
    const long c = ++comptes[appel];
    long limite = 0;
    for (int i = 0; i < nb_regles; ++i) {
        struct regle* g = &regles[i];
        if (g->appel != appel) continue;
        if (g->court > 0 && g->n >= 0 && c >= g->n) limite = g->court;
        if (g->n > 0 && c != g->n) continue;
        if (g->n < 0 && (!nomme(chemin, g->nom) || ++g->vus != 1)) continue;
        if (g->libre >= 0 && libre != NULL) *libre = g->libre;
        if (g->sig != 0) raise(g->sig);
        if (g->err != 0) {
            errno = g->err;
            return -1;
        }
    }
    return limite;
}

static long compter(int appel) { return compter_sur(appel, NULL, NULL); }

#define SUIVANT(type, nom, ...)                                          \
    static type (*vrai)(__VA_ARGS__);                                    \
    if (vrai == NULL) vrai = (type(*)(__VA_ARGS__))dlsym(RTLD_NEXT, nom)

ssize_t write(int fd, const void* b, size_t n) {
    SUIVANT(ssize_t, "write", int, const void*, size_t);
    if (fd <= 2) return vrai(fd, b, n);
    const long l = compter(APPEL_WRITE);
    if (l < 0) return -1;
    return vrai(fd, b, l > 0 && (size_t)l < n ? (size_t)l : n);
}

ssize_t writev(int fd, const struct iovec* v, int nv) {
    SUIVANT(ssize_t, "writev", int, const struct iovec*, int);
    if (fd <= 2) return vrai(fd, v, nv);
    const long l = compter(APPEL_WRITE);
    if (l < 0) return -1;
    if (l == 0) return vrai(fd, v, nv);
    /* The first l bytes of the pieces, the last piece cut. */
    struct iovec c[64];
    int m = 0;
    size_t total = 0;
    for (; m < nv && m < 64 && total < (size_t)l; ++m) {
        c[m] = v[m];
        if (total + c[m].iov_len > (size_t)l) c[m].iov_len = (size_t)l - total;
        total += c[m].iov_len;
    }
    return vrai(fd, c, m);
}

int close(int fd) {
    SUIVANT(int, "close", int);
    const int f = fcntl(fd, F_GETFL);
    if (fd <= 2 || f < 0 || (f & O_ACCMODE) == O_RDONLY) return vrai(fd);
    if (compter(APPEL_CLOSE) < 0) {
        const int err = errno;
        vrai(fd); /* closed all the same, as Linux does when close fails */
        errno = err;
        return -1;
    }
    return vrai(fd);
}

int fsync(int fd) {
    SUIVANT(int, "fsync", int);
    if (compter(APPEL_FSYNC) < 0) return -1;
    return vrai(fd);
}

int rename(const char* a, const char* b) {
    SUIVANT(int, "rename", const char*, const char*);
    if (compter_sur(APPEL_RENAME, b, NULL) < 0) return -1;
    return vrai(a, b);
}

int renameat2(int da, const char* a, int db, const char* b, unsigned flags) {
    SUIVANT(int, "renameat2", int, const char*, int, const char*, unsigned);
    if ((flags & RENAME_EXCHANGE) != 0 && compter_sur(APPEL_ECHANGE, b, NULL) < 0) return -1;
    if (compter_sur(APPEL_RENAME, b, NULL) < 0) return -1;
    return vrai(da, a, db, b, flags);
}

int link(const char* a, const char* b) {
    SUIVANT(int, "link", const char*, const char*);
    if (compter_sur(APPEL_LINK, b, NULL) < 0) return -1;
    return vrai(a, b);
}

int flock(int fd, int op) {
    SUIVANT(int, "flock", int, int);
    if (compter(APPEL_FLOCK) < 0) return -1;
    return vrai(fd, op);
}

int statvfs(const char* chemin, struct statvfs* fs) {
    SUIVANT(int, "statvfs", const char*, struct statvfs*);
    long libre = -1;
    if (compter_sur(APPEL_STATVFS, chemin, &libre) < 0) return -1;
    const int r = vrai(chemin, fs);
    if (r == 0 && libre >= 0) {
        fs->f_bsize = fs->f_frsize = 4096;
        fs->f_bavail = fs->f_bfree = (fsblkcnt_t)(libre / 4096);
    }
    return r;
}
