"""Readers of the files of kgvorn: the stiffness matrix, "kg.vorn" (6 significant digits) or
"kg.mtx" (Matrix Market, full precision), and the mesh "maillage.msh".

Copy this file next to a notebook or script (or put this folder on ``sys.path``), then::

    import kgvorn
    K = kgvorn.lire_kg("kg.vorn")          # scipy.sparse.csc_matrix of order 2n + b
    K = kgvorn.lire_kg("kg.mtx")           # the same matrix, at full precision
    m = kgvorn.lire_msh("maillage.msh")    # m.xy, m.triangles, m.bord

Needs numpy and scipy (Debian: python3-numpy python3-scipy).
"""
import re
import sys
import warnings
from collections import namedtuple

try:
    import numpy as np
    import scipy.sparse
except ImportError as e:
    raise ModuleNotFoundError(
        "kgvorn needs numpy and scipy, and this Python (%s) cannot import %s. Install them: "
        "on Debian \"apt-get install python3-numpy python3-scipy\" (for /usr/bin/python3), "
        "or \"%s -m pip install numpy scipy\" (for this interpreter)"
        % (sys.executable, e.name or e, sys.executable), name=e.name) from None

__all__ = ["lire_kg", "lire_mtx", "lire_msh", "Maillage"]

_BLOC = 1 << 24          # bytes of kg.vorn read at a time: the memory held is this, not the file
_LIGNE_MAX = 1 << 20     # no line of kg.vorn comes near this; longer means another file
_BLOC_MAX = 1 << 28      # nor a column block near this
_FIN_ZERO = int.from_bytes(b"= 0\n", "little")   # the last four bytes of a zero line
_PUISSANCES = 10 ** np.arange(1, 19, dtype=np.int64)

# A value as the default stream format prints a long double: 6 significant digits, fixed
# or exponent notation, inf, nan with its sign; or a zero in any decimal form ("0e+00",
# "-0.0", "+0", "0E-5"). The line of a plain "0" is read as a zero line, not a value.
_ZERO = rb"[+-]?(?:0+\.?0*|\.0+)(?:[eE][+-]?[0-9]+)?"
_VALEUR = re.compile(rb"-?(?:inf|nan|(?:0|[1-9][0-9]*)(?:\.[0-9]*[1-9])?(?:e[+-][0-9]{2,})?)|"
                     + _ZERO)
_ZERO = re.compile(_ZERO)


def _montrer(texte):
    """A piece of the file as it may be shown in a message: cut, control bytes escaped."""
    s = bytes(texte[:40]).decode("latin-1")
    return repr(s + ("..." if len(texte) > 40 else ""))


class _Kg:
    """The reading of one kg.vorn: its order, and the values found so far."""

    def __init__(self, nom, N):
        self.nom, self.N = nom, N
        # An all-zero column block is made of the pieces "k[i][" and "j]= 0\n"; row r
        # starts at byte D[r] + r (dj + 9) of it, dj the digit count of j.
        self.pieces = [b"k[%d][" % i for i in range(1, N + 1)] + [b"\n"]
        self.D = np.zeros(N + 2, np.int64)
        np.cumsum([len(p) - 4 for p in self.pieces[:N]], out=self.D[1:N + 1])
        self.D[N + 1] = self.D[N]
        self.c, self.dj = -1, 0   # the column block whose zero text is self.z, its digits
        self.lignes = []          # line indices of the values, an array per piece read
        self.valeurs = []         # their texts

    def refuser(self, t, quoi):
        raise ValueError("%s, line %d: %s" % (self.nom, t + 1, quoi))

    def bloc(self, c):
        """The text of column block c (0-based) with every value 0, as a memoryview."""
        if c != self.c:
            j = b"%d" % (c + 1)
            if len(j) != self.dj:
                # A new digit count: a new text, and where each of the column's digits
                # lies in it, row by row.
                dj = self.dj = len(j)
                self.dj9 = dj + 9
                self.zb = bytearray((j + b"]= 0\n").join(self.pieces))
                self.zn = np.frombuffer(self.zb, np.uint8)
                debut = self.D[1:self.N + 1] + np.arange(self.N) * self.dj9 + 4
                self.pj = [debut + m for m in range(dj)]
                self.z = memoryview(self.zb)
                self.j = j
            # Only the digits that changed are written: mostly the last one.
            for m in range(self.dj):
                if j[m] != self.j[m]:
                    self.zn[self.pj[m]] = j[m]
            self.c, self.j = c, j
        return self.z

    def attendu(self, t):
        """The text of line t when its value is 0, or b"" for the line that ends a block."""
        c, r = divmod(t, self.N + 1)
        if r == self.N:
            return b""
        z = self.bloc(c)
        return bytes(z[self.D[r] + r * self.dj9:self.D[r + 1] + (r + 1) * self.dj9 - 1])

    def zeros(self, data, ta, tb, s):
        """Lines ta ... tb - 1 from byte s of data, ending in "= 0", one of which differs
        from the zero line expected there: says which."""
        for t in range(ta, tb):
            e = data.index(b"\n", s)
            ligne, voulu = data[s:e], self.attendu(t)
            if ligne != voulu:
                if not voulu:
                    self.refuser(t, "expected the empty line that ends column %d, found %s"
                                 % (t // (self.N + 1) + 1, _montrer(ligne)))
                self.refuser(t, "expected %s, found %s" % (_montrer(voulu), _montrer(ligne)))
            s = e + 1
        raise AssertionError("no line differs")  # pragma: no cover

    def autre(self, data, t, s, e):
        """Line t, at bytes s ... e of data, which does not end in "= 0" and is wrong:
        says why."""
        c, r = divmod(t, self.N + 1)
        if r == self.N:
            self.refuser(t, "expected the empty line that ends column %d, found %s"
                         % (c + 1, _montrer(data[s:e])))
        z = self.bloc(c)
        o1 = self.D[r] + r * self.dj9
        o2 = self.D[r + 1] + (r + 1) * self.dj9 - 2    # the row's text up to the value
        if e == s:
            self.refuser(t, 'expected "k[%d][%d]= ...", found an empty line: column %d ends '
                         'after %d rows, column 1 after %d' % (r + 1, c + 1, c + 1, r, self.N))
        if not data.startswith(z[o1:o2], s):
            self.refuser(t, 'expected "%s...", found %s'
                         % (bytes(z[o1:o2]).decode(), _montrer(data[s:e])))
        v = data[s + o2 - o1:e]
        if v.endswith(b"\r"):
            self.refuser(t, "the line ends in CR LF; kg.vorn has LF line ends")
        if not _VALEUR.fullmatch(v):
            self.refuser(t, "value %s is not a number as the program writes them" % _montrer(v))
        self.refuser(t, "column %d lies beyond the order %d of the matrix and must be all "
                     "zero, found %s" % (c + 1, self.N, _montrer(v)))

    def morceau(self, data, lim, t0):
        """The whole lines of data[:lim], the first of which is line t0 of the file;
        returns their count."""
        buf = np.frombuffer(data, np.uint8, count=lim)
        nl = np.flatnonzero(buf == 10)
        L = len(nl)
        # Lines that end in "= 0" are zero lines; the others (values, the empty lines
        # between blocks, anything malformed) are looked at one by one. The four bytes
        # up to each line end are read as one word.
        mots = np.ndarray((max(lim - 3, 0),), "<u4", data, 0, (1,))
        zero = mots[nl - 3] == _FIN_ZERO
        if L and nl[0] < 3:
            zero[0] = False
        k = np.flatnonzero(~zero)
        debuts = np.zeros(len(k), np.int64)
        avant = k > 0
        debuts[avant] = nl[k[avant] - 1] + 1
        N, D = self.N, self.D
        N1 = N + 1
        t = k + t0
        c, r = np.divmod(t, N1)
        # Where each of these lines starts in the zero text of its block, and where its
        # value starts: o1, o2.
        dj9 = np.searchsorted(_PUISSANCES, c + 1, side="right") + 10
        o1 = D[r] + r * dj9
        o2 = D[r + 1] + (r + 1) * dj9 - 2
        valeurs, valeur = self.valeurs, _VALEUR.fullmatch
        commence = data.startswith
        # Where the first line of the piece starts in its block's zero text.
        tz = t0
        cz, rz = divmod(t0, N1)
        z = self.bloc(cz)
        oz = int(D[rz] + rz * self.dj9)
        pos = 0
        for tk, ck, rk, s, e, a, b in zip(t.tolist(), c.tolist(), r.tolist(), debuts.tolist(),
                                          nl[k].tolist(), o1.tolist(), o2.tolist()):
            if ck != cz:
                if tz < ck * N1:   # zero lines where a block should have ended
                    self.zeros(data, tz, tk, pos)
                z, cz = self.bloc(ck), ck
            if tk > tz and (s - pos != a - oz or not commence(z[oz:a], pos)):
                self.zeros(data, tz, tk, pos)
            if rk == N:
                if e != s:
                    self.autre(data, tk, s, e)
                oz = 0
            else:
                v = data[s + b - a:e]
                if (e <= s + b - a or not commence(z[a:b], s) or not valeur(v)
                        or ck >= N and (v[:1] == b"-" or not _ZERO.fullmatch(v))):
                    # (Beyond the order, a zero without a minus sign is a zero line.)
                    self.autre(data, tk, s, e)
                valeurs.append(v)
                oz = b + 2
            pos, tz = e + 1, tk + 1
        if tz < t0 + L:
            # The zero lines after the last value of the piece, in one block.
            cr, rr = divmod(tz, N1)
            ce, re = divmod(t0 + L, N1)
            if ce != cr:
                self.zeros(data, tz, t0 + L, pos)
            z = self.bloc(cr)
            oz, ob = int(D[rr] + rr * self.dj9), int(D[re] + re * self.dj9)
            if lim - pos != ob - oz or not commence(z[oz:ob], pos):
                self.zeros(data, tz, t0 + L, pos)
        self.lignes.append(t[r != N])
        return L

    def matrice(self, L, dtype):
        """The matrix, once the L lines of the file have been read."""
        N = self.N
        N1 = N + 1
        if L % N1:
            c, r = divmod(L, N1)
            self.refuser(L, "the file ends in column %d after %d of its %d rows (cut short?)"
                         % (c + 1, r, N))
        C = L // N1
        # The columns are 2(n + b) for an order of 2n + b: an even count from N to 2N - 2.
        if C % 2 or not N <= C <= 2 * N - 2:
            self.refuser(L, "%d column blocks of %d rows: a matrix of order 2n + b is written "
                         "as 2(n + b) blocks, an even number from %d to %d"
                         % (C, N, N + N % 2, 2 * N - 2))
        lignes = np.concatenate(self.lignes)
        dedans = lignes < N * N1      # the zeros beyond the order are dropped
        textes = [x for x, d in zip(self.valeurs, dedans.tolist()) if d]
        lignes = lignes[dedans]
        colonnes, lignes_r = np.divmod(lignes, N1)
        v = _reels(textes, dtype)
        for q in _hors_de_portee(v, textes):
            self.refuser(int(lignes[q]), "value %s lies beyond the range of %s; read the "
                         "file with dtype=numpy.longdouble"
                         % (_montrer(textes[q]), np.dtype(dtype).name))
        indptr = np.zeros(N + 1, np.int64)
        np.cumsum(np.bincount(colonnes, minlength=N), out=indptr[1:])
        return scipy.sparse.csc_matrix((v, lignes_r, indptr), shape=(N, N))


_INF = re.compile(rb"[+-]?inf(?:inity)?", re.I)


def _reels(textes, dtype):
    """The values of the texts, in dtype."""
    if np.dtype(dtype) == np.float64:
        return np.array([float(x) for x in textes], np.float64)
    return np.array([bytes(x) for x in textes], "S").astype(dtype)


def _hors_de_portee(v, textes):
    """The places q where v[q] is an infinity or a zero that textes[q] does not say: a
    finite value beyond the range of the dtype, or a tiny one that rounds to zero, which
    cannot be held as written (rather than store inf or 0, the readers say so)."""
    return [q for q in np.flatnonzero(np.isinf(v) | (v == 0)).tolist()
            if not (_INF.fullmatch(textes[q]) or _ZERO.fullmatch(textes[q]))]


def _remplir(f, data, n):
    """Reads into data[n:] until it is full or the file ends; returns the bytes held."""
    vue = memoryview(data)
    while n < len(data):
        lu = f.readinto(vue[n:])
        if not lu:
            break
        n += lu
    return n


def lire_kg(chemin, dtype=np.float64):
    """Read the stiffness matrix written by kgvorn: "kg.vorn", or "kg.mtx" (``kgvorn --mtx``).

    A file whose first line starts with ``%%MatrixMarket`` is read by `lire_mtx`, and
    gives the same matrix (same shape, same stored entries) at full precision; any other
    is read as kg.vorn.

    kg.vorn holds, column by column, every entry of the matrix: for each column
    j = 1 ... 2(n + b), one line ``k[i][j]= value`` per row i = 1 ... 2n + b, then an empty
    line (n nodes, b springs). Every byte is checked against that layout. Only the lines
    whose value is not ``0`` are parsed; a value may also be a zero in any decimal form
    (``0e+00``, ``-0.0``, ``+0``, ``0E-5``).

    Parameters
    ----------
    chemin : str or path-like
        The file, as the program wrote it (kg.vorn or kg.mtx).
    dtype : numpy dtype, optional
        ``numpy.float64`` (default), or ``numpy.longdouble`` to hold values beyond the
        double range (the program computes in 80-bit long double and prints 6 digits).

    Returns
    -------
    K : scipy.sparse.csc_matrix, shape (2n + b, 2n + b)
        Entry (i - 1, j - 1) is the value of line ``k[i][j]``: ``inf``, ``-inf`` are
        infinities, ``nan`` and ``-nan`` are NaN with the sign bit as printed. The stored
        entries are exactly the lines whose value is not ``0``, so ``K.nnz`` counts them
        and a ``-0`` of the file is a stored ``-0.0``: ``K.data == 0`` finds those
        (``K.toarray()`` and ``K[i, j]`` add into zeros and give ``0.0``;
        ``K.eliminate_zeros()`` drops them). The last b column blocks, checked to hold
        only zeros (a zero with a minus sign is refused there: it would be lost), are
        dropped: K is square. Node k owns rows 2k - 1 (x) and 2k (y), 1-based; the m-th
        spring owns row 2n + m.

    Raises
    ------
    ValueError
        The file does not have the layout of kg.vorn (cut short, a line or a block
        missing or edited, a value that is not a number, a non-zero column beyond the
        order), or a value does not fit ``dtype``. The message names the file's line
        (1-based) and what was expected there.
    OSError
        The file cannot be read.

    Examples
    --------
    The unit square of examples/carre:

    >>> K = lire_kg("kg.vorn")
    >>> K.shape, K.nnz
    ((10, 10), 54)
    >>> abs(K - K.T).max()          # the matrix is symmetric
    0.0
    """
    with open(chemin, "rb") as f:
        if f.read(len(_BANNIERE)).lower() == _BANNIERE:
            return lire_mtx(chemin, dtype)
    nom = str(chemin)
    with open(chemin, "rb", buffering=0) as f:
        # One buffer, refilled: the memory held is its size, not the file's.
        data = bytearray(_BLOC)
        n = _remplir(f, data, 0)
        if n == 0:
            raise ValueError("%s: the file is empty, it holds no matrix" % nom)

        def tenir(quoi, limite):
            # The buffer grows until it holds quoi, or the file ends, or it holds limite.
            nonlocal data, n
            while data.find(quoi, 0, n) < 0 and n == len(data) and n < limite:
                data += bytearray(len(data))
                n = _remplir(f, data, n)
            return data.find(quoi, 0, n)

        fin = tenir(b"\n", _LIGNE_MAX)
        if not data.startswith(b"k[1][1]= "):
            raise ValueError('%s, line 1: expected "k[1][1]= ...", found %s'
                             % (nom, _montrer(data[:fin if fin >= 0 else n])))
        if fin > 0 and data[fin - 1] == 13:
            raise ValueError("%s, line 1: the line ends in CR LF; kg.vorn has LF line ends" % nom)
        # The order 2n + b is the number of rows of the first block.
        if tenir(b"\n\n", _BLOC_MAX) < 0:
            lignes = data.count(b"\n", 0, n)
            if n == len(data):
                raise ValueError("%s: no empty line ends column 1 in its first %d lines"
                                 % (nom, lignes))
            raise ValueError("%s, line %d: the file ends before the empty line that ends "
                             "column 1" % (nom, lignes + 1))
        kg = _Kg(nom, data.count(b"\n", 0, data.find(b"\n\n", 0, n) + 1))
        t0 = 0
        while True:
            lim = data.rfind(b"\n", 0, n) + 1
            t0 += kg.morceau(data, lim, t0)
            reste = n - lim
            if reste > _LIGNE_MAX:
                kg.refuser(t0, "no line end in %d bytes: this is not kg.vorn" % reste)
            if n < len(data):
                break
            if lim:
                data[:reste] = data[lim:n]
            else:
                data += bytearray(len(data))   # a line longer than the buffer
            n = _remplir(f, data, reste)
    if reste:
        kg.refuser(t0, "the file ends inside this line, with no line end (cut short?)")
    return kg.matrice(t0, dtype)


_BANNIERE = b"%%matrixmarket"
_TAILLE = re.compile(rb"[ \t]*([0-9]+)[ \t]+([0-9]+)[ \t]+([0-9]+)[ \t]*\r?\n?")
_LIGNE_LOADTXT = re.compile(r"at row ([0-9]+)")


def lire_mtx(chemin, dtype=np.float64):
    """Read a matrix in the Matrix Market coordinate format, such as "kg.mtx" (written by
    ``kgvorn --mtx``).

    kg.mtx is ``%%MatrixMarket matrix coordinate real symmetric``, a comment line (the
    mesh file, the node, triangle and spring counts), the line ``N N NNZ`` of the order
    N = 2n + b, then NNZ lines ``i j value``, 1-based: the lower triangle (i >= j), column
    by column, every entry that is not +0, at full precision (21 significant digits,
    ``inf``, ``-inf``, ``nan``). kg.vorn's last b column blocks, all zero, are not in it.
    Any file of that format reads, in any order of its lines: ``real`` or ``integer``,
    ``symmetric`` (lower triangle) or ``general``.

    Parameters
    ----------
    chemin : str or path-like
        The file.
    dtype : numpy dtype, optional
        ``numpy.float64`` (default), or ``numpy.longdouble``: kg.mtx gives every value to
        the last bit of the program's 80-bit long double.

    Returns
    -------
    K : scipy.sparse.csc_matrix, shape (N, N)
        The matrix ``lire_kg`` gives from kg.vorn, to full precision (square: kg.vorn's
        trailing zero columns are not restored). A symmetric file's entry (i, j) is also
        stored at (j, i). Every line is a stored entry, so a ``-0`` is a stored ``-0.0``
        as from kg.vorn; a NaN is read without its sign.

    Raises
    ------
    ValueError
        A header that is not of this format, a line that is not ``i j value``, a row or
        column outside the order, an entry above the diagonal of a symmetric file or given
        twice, fewer or more lines than NNZ, or a value that does not fit ``dtype``. The
        message names the file's line (1-based).
    OSError
        The file cannot be read.
    """
    nom = str(chemin)

    def refuser(ligne, quoi):
        raise ValueError("%s, line %d: %s" % (nom, ligne, quoi))

    with open(chemin, "rb") as f:
        t = f.readline(_LIGNE_MAX)
        mots = t.lower().split()
        if (mots[:1] != [_BANNIERE] or mots[1:3] != [b"matrix", b"coordinate"] or len(mots) != 5
                or mots[3] not in (b"real", b"integer", b"double")
                or mots[4] not in (b"symmetric", b"general")):
            refuser(1, 'expected "%%%%MatrixMarket matrix coordinate real symmetric" (or '
                    'integer, general), found %s' % _montrer(t.rstrip(b"\n")))
        symetrique = mots[4] == b"symmetric"
        ligne = 1
        while True:
            t = f.readline(_LIGNE_MAX)
            ligne += 1
            if not t:
                refuser(ligne, "the file ends before the size line \"rows columns entries\"")
            if not t.startswith(b"%") and t.strip():
                break
        m = _TAILLE.fullmatch(t)
        if not m:
            refuser(ligne, 'expected the size line "rows columns entries", found %s'
                    % _montrer(t.rstrip(b"\n")))
        N, C, NNZ = (int(x) for x in m.groups())
        if symetrique and N != C:
            refuser(ligne, "a symmetric matrix of %d rows and %d columns" % (N, C))
        entete = ligne
        longdouble = np.dtype(dtype) != np.float64
        champs = [("i", np.int64), ("j", np.int64), ("v", "S64" if longdouble else np.float64)]
        try:
            with warnings.catch_warnings():
                warnings.simplefilter("ignore", UserWarning)          # no entry at all
                warnings.simplefilter("error", DeprecationWarning)    # "1.5" as an index
                a = np.loadtxt(f, dtype=champs, comments=None, ndmin=1)
        except (ValueError, DeprecationWarning) as e:
            r = _LIGNE_LOADTXT.search(str(e))
            quoi = str(e).split(" at row")[0].split(";")[0]
            if r:
                # (loadtxt counts its rows from 0, but from 1 when their length changes.)
                r = int(r.group(1)) - ("number of columns changed" in str(e))
                refuser(entete + r + 1, 'expected "row column value": %s' % quoi)
            raise ValueError("%s: expected lines \"row column value\": %s" % (nom, quoi))
    if len(a) != NNZ:
        refuser(entete, "the size line announces %d entries, the file holds %d" % (NNZ, len(a)))
    i, j = a["i"] - 1, a["j"] - 1

    def premier(faux, quoi):
        q = np.flatnonzero(faux)
        if len(q):
            q = int(q[0])
            refuser(entete + q + 1, quoi % (i[q] + 1, j[q] + 1))

    premier((i < 0) | (i >= N) | (j < 0) | (j >= C),
            "entry (%%d, %%d) outside the %d x %d matrix" % (N, C))
    if symetrique:
        premier(i < j, "entry (%d, %d) above the diagonal: a symmetric file holds the lower "
                "triangle")
    cle = j * N + i
    ordre = np.argsort(cle, kind="stable")
    deux = np.flatnonzero(cle[ordre][1:] == cle[ordre][:-1])
    if len(deux):
        q = ordre[deux + 1].min()
        avant = ordre[np.flatnonzero(ordre == q)[0] - 1]
        premier(np.arange(len(a)) == q,
                "entry (%%d, %%d) given twice (first on line %d)" % (entete + avant + 1))
    if longdouble:
        textes = a["v"].tolist()
        v = a["v"].astype(dtype)
    else:
        v = a["v"]
        textes = None
    suspects = np.flatnonzero(np.isinf(v) | (v == 0))
    if len(suspects):
        if textes is None:
            # Only these lines' texts are needed: read them again.
            voulus, textes = set((suspects + entete).tolist()), {}
            with open(chemin, "rb") as f:
                for n, t in enumerate(f):
                    if n in voulus:
                        textes[n - entete] = t.split()[2]
                    if n >= entete + suspects[-1]:
                        break
        for q in _hors_de_portee(v, textes):
            refuser(entete + q + 1, "value %s lies beyond the range of %s; read the file with "
                    "dtype=numpy.longdouble" % (_montrer(textes[q]), np.dtype(dtype).name))
    # The upper triangle of a symmetric file, then the entries in column order.
    if symetrique:
        hors = i != j
        i, j, v = np.r_[i, j[hors]], np.r_[j, i[hors]], np.r_[v, v[hors]]
    o = np.lexsort((i, j))
    indptr = np.zeros(C + 1, np.int64)
    np.cumsum(np.bincount(j, minlength=C), out=indptr[1:])
    return scipy.sparse.csc_matrix((v[o], i[o], indptr), shape=(N, C))


Maillage = namedtuple("Maillage", "xy triangles bord")
Maillage.__doc__ = """A plate mesh as kgvorn reads it.

xy : float64 array (n, 2), the coordinates of node k in row k - 1 (rounded to double;
    the program keeps them in 80-bit long double, and a coordinate beyond the double
    range becomes +-inf here).
triangles : int64 array (m, 3), the corner node numbers (1-based) of triangle i in row
    i - 1, in file order: the numbering of "maillage.vorn".
bord : int64 array (b,), the nodes that get a spring, in increasing order. The rule is
    the program's: a node gets a spring when its y is exactly 0 (as the program tests it,
    in long double); the spring of the s-th such node in node order has its far end at
    degree of freedom 2n + s (1-based), and its near end at the node's y, 2k (node k owns
    2k - 1 in x and 2k in y).
"""

_MOT = re.compile(rb"[ \t\n\v\f\r]*([^ \t\n\v\f\r]*)")
_ENTIER = re.compile(rb"[+-]?[0-9]+")
_NATUREL = re.compile(rb"\+?[0-9]+")
_REEL = re.compile(rb"[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?")


class _Msh:
    """A cursor on the text of maillage.msh: the position reached and the last token."""

    def __init__(self, nom, texte):
        self.nom, self.t = nom, texte
        self.pos = 3 if texte.startswith(b"\xef\xbb\xbf") else 0
        self.debut = self.pos

    def mot(self):
        m = _MOT.match(self.t, self.pos)
        self.debut, self.pos = m.start(1), m.end()
        return m.group(1)

    def sauter_ligne(self):
        n = self.t.find(b"\n", self.pos)
        self.pos = len(self.t) if n < 0 else n + 1

    def refuser(self, quoi):
        ligne = self.t.count(b"\n", 0, self.debut) + 1
        raise ValueError("%s, line %d: %s" % (self.nom, ligne, quoi))

    def attendu(self, quoi, tok):
        self.refuser("expected %s, found %s"
                     % (quoi, _montrer(tok) if tok else "the end of the file"))

    def entier(self, quoi, motif=_ENTIER):
        # A whole token, of at most 64 bits as the program reads it.
        tok = self.mot()
        if not motif.fullmatch(tok) or abs(int(tok)) >= 1 << 64:
            self.attendu(quoi, tok)
        return int(tok)

    def reel(self, quoi):
        tok = self.mot()
        if not _REEL.fullmatch(tok):
            self.attendu("a real number (%s)" % quoi, tok)
        v = np.longdouble(tok.decode())
        # Beyond the range: infinite, or zero although some digit is not (1e-5000).
        mantisse = tok.split(b"e")[0].split(b"E")[0]
        if np.isinf(v) or (v == 0 and mantisse.strip(b"+-.0") != b""):
            self.refuser("%s lies beyond the range of a long double: %s" % (quoi, _montrer(tok)))
        return v


def lire_msh(chemin):
    """Read a plate mesh "maillage.msh" (Gmsh 1.0 ASCII) as kgvorn reads it.

    The first token is the section keyword (any word but ``$MeshFormat``, the start of
    later Gmsh layouts), then the node count and the node records ``number x y z``, which
    must number the nodes 1 ... n, each once, in any order. The rest of the last node line
    and the next two lines (``$ENDNOD``, ``$ELM``) are skipped whatever they say, then the
    element count, then element records up to the token ``$ENDELM``. Records of type 2
    (``number 2 physical elementary nodes n1 n2 n3``) are the triangles, numbered 1 ... m
    in file order; any other record is skipped to the end of its line. A UTF-8 byte order
    mark at the start is skipped. The table capacities of the program (a build setting)
    are not checked.

    Parameters
    ----------
    chemin : str or path-like
        The mesh file.

    Returns
    -------
    Maillage
        A named tuple ``(xy, triangles, bord)``: ``xy`` float64 (n, 2), node k in row
        k - 1; ``triangles`` int64 (m, 3), 1-based node numbers; ``bord`` int64 (b,), the
        nodes whose y is exactly 0, in increasing order: the spring of the s-th, bord[s - 1],
        ties its degree of freedom 2 bord[s - 1] (y) to the spring's far end 2n + s.

    Raises
    ------
    ValueError
        A mesh the program refuses: a token that is not the number expected, a node
        numbered outside 1 ... n or twice, a triangle corner outside 1 ... n, no triangle,
        a missing ``$ENDELM``, a Gmsh 2 or 4 file. The message names the line (1-based).
        A text in UTF-16 or UTF-32, or whose lines end in a carriage return alone, is
        refused with that cause and no line.
    OSError
        The file cannot be read.

    Examples
    --------
    The unit square of examples/carre:

    >>> m = lire_msh("maillage.msh")
    >>> m.xy.shape, m.triangles.shape, m.bord
    ((4, 2), (2, 3), array([1, 2]))
    """
    with open(chemin, "rb") as f:
        texte = f.read()
    # numpy warns of a coordinate beyond the long double range; it is refused below.
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", RuntimeWarning)
        return _lire_msh(_Msh(str(chemin), texte))


def _codage(t):
    """Why the program cannot read the text line by line (UTF-16, UTF-32, CR-only line
    ends), or None."""
    q = [t[i:i + 1] for i in range(4)]
    nul = [b == b"\0" for b in q]
    pris = [b not in (b"", b"\0") for b in q]
    if (t[:4] in (b"\xff\xfe\0\0", b"\0\0\xfe\xff") or (pris[0] and nul[1] and nul[2] and nul[3])
            or (nul[0] and nul[1] and nul[2] and pris[3])):
        return "the file is written in UTF-32; kgvorn reads an ASCII text"
    if (t[:2] in (b"\xff\xfe", b"\xfe\xff") or (pris[0] and nul[1] and pris[2] and nul[3])
            or (nul[0] and pris[1] and nul[2] and pris[3])):
        return "the file is written in UTF-16; kgvorn reads an ASCII text"
    if b"\r" in t and b"\n" not in t:
        return "its lines end in a carriage return alone (CR without LF); kgvorn expects LF or CR LF"
    return None


def _lire_msh(c):
    cause = _codage(c.t)
    if cause:
        raise ValueError("%s: %s" % (c.nom, cause))
    tok = c.mot()
    if not tok:
        c.attendu("the keyword $NOD", tok)
    if tok == b"$MeshFormat":
        version = c.mot()
        c.debut = 0
        c.refuser("this file is in Gmsh format %s (it starts with $MeshFormat); kgvorn reads "
                  "format 1.0: save it with \"gmsh -2 -format msh1\"" % version.decode("latin-1")[:20])
    n = c.entier("the number of nodes")
    if n < 0:
        c.refuser("negative number of nodes: %d" % n)
    # Stored by the number each record carries; the table is made once the records are
    # read, so that a count the file cannot hold allocates nothing.
    numeros, coords, vu = [], [], {}    # vu: node number -> where its record starts
    for rang in range(1, n + 1):
        nd = c.entier("a node record (%d of %d)" % (rang, n))
        if not 1 <= nd <= n:
            c.refuser("node number %d outside 1 ... %d" % (nd, n))
        if nd in vu:
            c.refuser("node %d given twice (first on line %d)"
                      % (nd, c.t.count(b"\n", 0, vu[nd]) + 1))
        vu[nd] = c.debut
        numeros.append(nd - 1)
        coords.append((c.reel("x of node %d" % nd), c.reel("y of node %d" % nd)))
        c.reel("z of node %d" % nd)
    xy = np.zeros((n, 2), np.longdouble)
    if n:
        xy[numeros] = coords
    c.sauter_ligne()
    for _ in range(2):
        c.mot()
        c.sauter_ligne()
    c.entier("the number of elements")
    tri = []
    while True:
        nelt = c.mot()
        if not nelt:
            c.attendu("$ENDELM", nelt)
        if nelt == b"$ENDELM":
            break
        numero = nelt[:20].decode("latin-1")
        if c.entier("the type of element %s" % numero, _NATUREL) != 2:
            c.sauter_ligne()
            continue
        for champ in (3, 4, 5):
            c.entier("field %d of triangle %s" % (champ, numero))
        coins = []
        for k in (1, 2, 3):
            a = c.entier("a node number (node %d of triangle %s)" % (k, numero), _NATUREL)
            if not 1 <= a <= n:
                c.refuser("node %d of triangle %s: node number %d outside 1 ... %d"
                          % (k, numero, a, n))
            coins.append(a)
        tri.append(coins)
    if not tri:
        c.refuser("no triangle (element type 2) in the element section")
    bord = np.flatnonzero(xy[:, 1] == 0) + 1
    return Maillage(xy.astype(np.float64), np.array(tri, np.int64), bord.astype(np.int64))
