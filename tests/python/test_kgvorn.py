"""The Python readers (python/kgvorn.py) against the program's own outputs: the expected
kg.vorn and maillage.vorn of tests/cas, their kg.mtx (tests/kg/mtx), and the program run on
meshes in scratch folders.
    KGVORN_PROG=build/kgvorn KGVORN_SCRATCH=/tmp/x /usr/bin/python3 tests/python/test_kgvorn.py [LireKg|LireMtx|LireMsh|Import]
Ends with status 77 (skipped, for CTest) when numpy or scipy is not installed."""
import os
import re
import shutil
import subprocess
import sys
import unittest

try:
    import numpy as np
    import scipy.sparse
except ImportError as e:
    print("skipped: %s (install python3-numpy python3-scipy)" % e)
    sys.exit(77)

ici = os.path.dirname(os.path.abspath(__file__))
racine = os.path.dirname(os.path.dirname(ici))
sys.path.insert(0, os.path.join(racine, "python"))
import kgvorn  # noqa: E402

CAS = os.path.join(racine, "tests", "cas")
KG = os.path.join(racine, "tests", "kg")
GMSH = os.path.join(racine, "tests", "gmsh")


def lire(p):
    with open(p, "rb") as f:
        return f.read()


def reference(texte):
    """kg.vorn read the slow, obvious way: every line parsed. Returns the order and the
    entries whose text is not "0", as {(i, j): text} (1-based)."""
    lignes = re.findall(rb"k\[(\d+)\]\[(\d+)\]= (\S+)\n", texte)
    n = max(int(i) for i, _, _ in lignes)
    return n, {(int(i), int(j)): v for i, j, v in lignes if v != b"0" and int(j) <= n}


def meme_valeur(a, b):
    """The same value bit for bit but for the payload of a NaN: its sign counts."""
    return np.signbit(a) == np.signbit(b) and (a == b or (np.isnan(a) and np.isnan(b)))


def scratch(nom):
    d = os.path.join(os.environ.get("KGVORN_SCRATCH", "/tmp/kgvorn-tests"), "python", nom)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    return d


def lancer(msh, nom):
    """The program run on a copy of msh in a scratch folder of its own: the folder, the
    console."""
    prog = os.environ.get("KGVORN_PROG")
    if not prog:
        raise unittest.SkipTest("KGVORN_PROG is not set")
    d = scratch(nom)
    shutil.copy(msh, os.path.join(d, "maillage.msh"))
    r = subprocess.run([prog], cwd=d, capture_output=True, stdin=subprocess.DEVNULL)
    assert r.returncode == 0, r.stderr
    return d, r.stdout.decode("latin-1")


class LireKg(unittest.TestCase):
    def comparer(self, chemin):
        n, attendu = reference(lire(chemin))
        K = kgvorn.lire_kg(chemin)
        self.assertIsInstance(K, scipy.sparse.csc_matrix)
        self.assertEqual(K.shape, (n, n))
        C = K.tocoo()
        lu = {(int(i) + 1, int(j) + 1): v for i, j, v in zip(C.row, C.col, C.data)}
        self.assertEqual(sorted(lu), sorted(attendu))
        for ij, texte in attendu.items():
            self.assertTrue(meme_valeur(lu[ij], float(texte)), (chemin, ij, texte, lu[ij]))
        return K

    def test_expected_outputs_of_the_run_cases_are_read_as_printed(self):
        vus = 0
        for nom in sorted(os.listdir(CAS)):
            p = os.path.join(CAS, nom, "kg.vorn")
            if os.path.isfile(p) and os.path.getsize(p):
                with self.subTest(cas=nom):
                    self.comparer(p)
                    vus += 1
        self.assertGreater(vus, 5)

    def test_zero_area_triangle_gives_inf_and_minus_nan(self):
        K = self.comparer(os.path.join(CAS, "surface_nulle", "kg.vorn"))
        self.assertEqual(K[0, 0], np.inf)
        self.assertEqual(K[2, 0], -np.inf)
        self.assertTrue(np.isnan(K[1, 0]) and np.signbit(K[1, 0]))   # -nan

    def test_matrix_the_program_writes_now_is_read_as_printed(self):
        for nom in ("surface_nulle", "rectangle"):
            with self.subTest(cas=nom):
                d, _ = lancer(os.path.join(CAS, nom, "maillage.msh"), "kg_" + nom)
                self.comparer(os.path.join(d, "kg.vorn"))
        d, console = lancer(os.path.join(GMSH, "trou_tout.msh"), "kg_trou")
        K = self.comparer(os.path.join(d, "kg.vorn"))
        m = kgvorn.lire_msh(os.path.join(d, "maillage.msh"))
        n, b = len(m.xy), len(m.bord)
        self.assertEqual(K.shape, (2 * n + b, 2 * n + b))
        self.assertIn("nbre de nds du bord = %d\n" % b, console)
        # Symmetric, and each spring couples its own dof with the y dof of its node.
        self.assertEqual(abs(K - K.T).max(), 0)
        for s, nd in enumerate(m.bord):
            self.assertEqual(K[2 * n + s, 2 * nd - 1], -2e12)

    def test_every_kind_of_value_is_kept_and_minus_zero_is_a_stored_entry(self):
        p = os.path.join(KG, "valeurs.vorn")
        K = self.comparer(p)
        self.assertEqual(K.nnz, 54 + 5)
        C = K.tocoo()
        v = {(int(i), int(j)): x for i, j, x in zip(C.row, C.col, C.data)}
        self.assertTrue(v[1, 0] == 0 and np.signbit(v[1, 0]))          # -0, stored
        self.assertEqual(np.flatnonzero(K.data == 0).tolist(), [1])   # the only stored zero
        self.assertTrue(np.isnan(v[4, 0]) and not np.signbit(v[4, 0]))  # nan
        self.assertEqual(v[8, 0], -np.inf)
        self.assertTrue(np.isnan(v[0, 1]) and np.signbit(v[0, 1]))    # -nan
        self.assertEqual(v[5, 1], np.inf)
        self.assertNotIn((9, 0), v)                                   # a "0": not stored

    def test_zero_in_exponent_form_is_a_zero(self):
        # 0e+00, 0e-12, 0e+4931 in place of three "0" of the unit square's matrix.
        K = kgvorn.lire_kg(os.path.join(KG, "zeros_exposant.vorn"))
        carre = kgvorn.lire_kg(os.path.join(CAS, "carre", "kg.vorn"))
        self.assertTrue((K.toarray() == carre.toarray()).all())

    def test_zero_in_any_decimal_form_is_a_zero(self):
        # zeros.vorn is the square's kg.vorn with zeros written otherwise: "0e+00", "-0.0",
        # "+0", "0E-5", "00" ... each a stored zero with its sign; "0e+00" in a trailing
        # column is dropped as the plain "0" lines there.
        K = self.comparer(os.path.join(KG, "zeros.vorn"))
        carre = kgvorn.lire_kg(os.path.join(CAS, "carre", "kg.vorn"))
        C = K.tocoo()
        zeros = C.data == 0
        self.assertEqual(list(zip(C.row[zeros].tolist(), C.col[zeros].tolist())),
                         [(0, 0), (1, 0), (2, 0), (1, 1), (2, 1), (2, 2)])
        self.assertEqual(np.signbit(C.data[zeros]).tolist(), [0, 0, 1, 0, 0, 0])
        A, B = K.toarray(), carre.toarray()
        self.assertEqual(np.argwhere(A != B).tolist(), [[0, 0], [1, 1], [2, 0], [2, 1], [2, 2]])
        self.assertEqual(A[1, 0], B[1, 0])                 # a zero of the square

    def malformes(self):
        d = os.path.join(KG, "malformes")
        with open(os.path.join(d, "lignes.txt")) as f:
            for ligne in f:
                nom, n = ligne.split()
                yield nom, os.path.join(d, nom + ".vorn"), n

    def test_malformed_file_is_refused_naming_its_line(self):
        for nom, p, n in self.malformes():
            with self.subTest(cas=nom):
                with self.assertRaises(ValueError) as e:
                    kgvorn.lire_kg(p)
                m = str(e.exception)
                self.assertTrue(m.startswith(p), m)
                if n == "-":
                    self.assertNotIn(", line ", m)
                else:
                    self.assertIn(", line %s: " % n, m)

    def test_value_beyond_the_double_range_is_read_in_long_double(self):
        p = os.path.join(KG, "malformes", "hors_des_doubles.vorn")
        K = kgvorn.lire_kg(p, dtype=np.longdouble)
        self.assertEqual(K.dtype, np.longdouble)
        self.assertEqual(K[0, 0], np.longdouble("1.51654e+400"))

    def test_pieces_of_any_size_give_the_same_matrix_and_the_same_errors(self):
        # The file is read a piece at a time: every boundary, inside a line, at a line
        # end, at a block end, must give the same result as the whole file at once.
        bloc = kgvorn._BLOC
        try:
            entiers = [(p, self.resultat(p)) for p in self.fichiers()]
            for taille in (7, 16, 23, 64, 100, 257):
                kgvorn._BLOC = taille
                for p, r in entiers:
                    with self.subTest(taille=taille, fichier=os.path.basename(p)):
                        self.assertEqual(self.resultat(p), r)
        finally:
            kgvorn._BLOC = bloc

    def fichiers(self):
        yield os.path.join(KG, "valeurs.vorn")
        yield os.path.join(KG, "zeros.vorn")
        yield os.path.join(CAS, "rectangle", "kg.vorn")
        for _, p, _ in self.malformes():
            yield p

    def resultat(self, p):
        try:
            K = kgvorn.lire_kg(p)
        except ValueError as e:
            return str(e)
        return (K.shape, K.indptr.tolist(), K.indices.tolist(), K.data.tobytes())

    def test_docstring_examples_hold(self):
        # They read the unit square's files from the current folder.
        import doctest
        d = scratch("doc")
        shutil.copy(os.path.join(CAS, "carre", "kg.vorn"), d)
        shutil.copy(os.path.join(racine, "examples", "carre", "maillage.msh"), d)
        ici = os.getcwd()
        os.chdir(d)
        try:
            r = doctest.testmod(kgvorn)
        finally:
            os.chdir(ici)
        self.assertEqual(r.failed, 0)
        self.assertGreaterEqual(r.attempted, 5)

    def test_missing_file_raises_oserror(self):
        with self.assertRaises(OSError):
            kgvorn.lire_kg(os.path.join(KG, "absent.vorn"))


def memes_entrees(test, A, B, nom):
    """A and B hold the same entries, bit for bit, but for the sign of a NaN."""
    test.assertEqual(A.shape, B.shape, nom)
    test.assertEqual(A.indptr.tolist(), B.indptr.tolist(), nom)
    test.assertEqual(A.indices.tolist(), B.indices.tolist(), nom)
    nan = np.isnan(A.data)
    test.assertEqual(nan.tolist(), np.isnan(B.data).tolist(), nom)
    test.assertEqual(A.data[~nan].tobytes(), B.data[~nan].tobytes(), nom)


class LireMtx(unittest.TestCase):
    MTX = os.path.join(KG, "mtx")

    def test_run_cases_give_the_matrix_of_their_kg_vorn(self):
        # tests/kg/mtx/CASE.mtx is CASE's kg.vorn converted (tests/kg/faire_mtx.py): the
        # same values, so the same matrix, refusals included; scipy.io.mmread agrees.
        import scipy.io
        vus = 0
        for nom in sorted(os.listdir(self.MTX)):
            if not nom.endswith(".mtx") or nom in ("valeurs.mtx", "zeros.mtx"):
                continue
            mtx = os.path.join(self.MTX, nom)
            vorn = os.path.join(CAS, nom[:-4], "kg.vorn")
            with self.subTest(cas=nom):
                try:
                    V = kgvorn.lire_kg(vorn)
                except ValueError as e:
                    self.assertIn("beyond the range of float64", str(e))
                    with self.assertRaisesRegex(ValueError, "beyond the range of float64"):
                        kgvorn.lire_kg(mtx)
                    continue
                memes_entrees(self, kgvorn.lire_kg(mtx), V, nom)
                memes_entrees(self, kgvorn.lire_mtx(mtx), V, nom)
                S = scipy.io.mmread(mtx).toarray()
                self.assertTrue(np.array_equal(S, V.toarray(), equal_nan=True), nom)
                vus += 1
        self.assertGreater(vus, 10)

    def test_hand_written_values(self):
        K = kgvorn.lire_kg(os.path.join(self.MTX, "valeurs.mtx"))
        self.assertEqual((K.shape, K.nnz), ((5, 5), 13))
        C = K.tocoo()
        v = {(int(i), int(j)): x for i, j, x in zip(C.row, C.col, C.data)}
        self.assertEqual(v[0, 0], 151654411764.705882351)
        for ij in ((1, 0), (0, 1)):                    # -0, stored on both sides
            self.assertTrue(v[ij] == 0 and np.signbit(v[ij]))
        self.assertEqual((v[3, 0], v[0, 3], v[4, 0], v[0, 4]), (np.inf,) * 2 + (-np.inf,) * 2)
        self.assertTrue(np.isnan(v[1, 1]))
        self.assertEqual((v[2, 1], v[1, 2]), (-7.8125e10, -7.8125e10))
        self.assertEqual((v[4, 3], v[3, 4]), (5e-324, 5e-324))
        self.assertEqual(v[4, 4], np.finfo(np.float64).max)
        self.assertEqual(K.indices.tolist(), [0, 1, 3, 4, 0, 1, 2, 1, 0, 4, 0, 3, 4])
        # Zeros in decimal forms ("0e+00", "0.000E-12", "-0.0", "+0", "00"): stored, signed.
        K = kgvorn.lire_kg(os.path.join(self.MTX, "zeros.mtx"))
        self.assertEqual((K.nnz, np.flatnonzero(K.data).tolist()), (9, [5, 7]))
        self.assertEqual(np.signbit(K.data).tolist(), [0, 0, 1, 0, 0, 0, 1, 0, 0])

    def test_malformed_file_is_refused_naming_its_line(self):
        d = os.path.join(self.MTX, "malformes")
        with open(os.path.join(d, "lignes.txt")) as f:
            table = [ligne.split() for ligne in f]
        for nom, n in table:
            with self.subTest(cas=nom):
                p = os.path.join(d, nom + ".mtx")
                with self.assertRaises(ValueError) as e:
                    kgvorn.lire_kg(p)
                self.assertTrue(str(e.exception).startswith(p + ", line %s: " % n),
                                str(e.exception))
        K = kgvorn.lire_mtx(os.path.join(d, "hors_des_doubles.mtx"), dtype=np.longdouble)
        self.assertEqual(K[0, 0], np.longdouble("1.51654411764705882351e+400"))

    def test_program_mtx_is_its_kg_vorn_within_six_digits(self):
        # kgvorn --mtx writes kg.mtx in place of kg.vorn: the matrix of kg.vorn, to 21 digits.
        for nom, msh in (("rectangle", os.path.join(CAS, "rectangle", "maillage.msh")),
                         ("trou", os.path.join(GMSH, "trou_tout.msh"))):
            with self.subTest(cas=nom):
                d, _ = lancer(msh, "mtx_" + nom)
                V = kgvorn.lire_kg(os.path.join(d, "kg.vorn"))
                os.remove(os.path.join(d, "kg.vorn"))
                r = subprocess.run([os.environ["KGVORN_PROG"], "--mtx"], cwd=d,
                                   capture_output=True, stdin=subprocess.DEVNULL)
                self.assertEqual(r.returncode, 0, r.stderr)
                mtx = os.path.join(d, "kg.mtx")
                if not os.path.exists(mtx):
                    self.skipTest("this kgvorn does not write kg.mtx (--mtx)")
                self.assertFalse(os.path.exists(os.path.join(d, "kg.vorn")))
                with open(mtx, "rb") as f:
                    self.assertEqual(f.readline(),
                                     b"%%MatrixMarket matrix coordinate real symmetric\n")
                M = kgvorn.lire_kg(mtx)
                self.assertEqual((M.shape, M.indices.tolist(), M.indptr.tolist()),
                                 (V.shape, V.indices.tolist(), V.indptr.tolist()))
                # Printed to 6 significant digits: within half a unit of the 6th.
                self.assertLessEqual(np.abs(M.data - V.data).max(),
                                     (5e-6 * np.abs(M.data)).max())
                self.assertTrue((np.abs(M.data - V.data) <= 5e-6 * np.abs(M.data)).all())
                # In long double, the same entries; rounded to double, the same values or
                # (rounded twice) one unit of the last place apart.
                L = kgvorn.lire_kg(mtx, dtype=np.longdouble)
                self.assertEqual(L.indices.tolist(), M.indices.tolist())
                D = L.data.astype(np.float64)
                self.assertTrue((np.abs(D - M.data) <= np.spacing(np.abs(M.data))).all())


class Import(unittest.TestCase):
    def test_without_numpy_says_what_to_install_and_which_python(self):
        # numpy, then scipy, hidden from a fresh interpreter: the import names the
        # packages to install and the interpreter.
        for cache in ("numpy", "scipy"):
            with self.subTest(cache=cache):
                code = ("import sys\n"
                        "class Cacher:\n"
                        "    def find_spec(self, nom, chemin=None, cible=None):\n"
                        "        if nom.split('.')[0] == %r:\n"
                        "            raise ModuleNotFoundError('No module named %%r' %% nom,"
                        " name=nom)\n"
                        "sys.meta_path.insert(0, Cacher())\n"
                        "sys.path.insert(0, %r)\n"
                        "try:\n"
                        "    import kgvorn\n"
                        "except ImportError as e:\n"
                        "    print(type(e).__name__, e.name)\n"
                        "    print(e)\n" % (cache, os.path.join(racine, "python")))
                r = subprocess.run([sys.executable, "-I", "-c", code], capture_output=True,
                                   text=True)
                self.assertEqual(r.stderr, "")
                nom, texte = r.stdout.split("\n", 1)
                self.assertEqual(nom, "ModuleNotFoundError " + cache)
                self.assertIn("this Python (%s) cannot import %s" % (sys.executable, cache), texte)
                self.assertIn("apt-get install python3-numpy python3-scipy", texte)
                self.assertIn("%s -m pip install numpy scipy" % sys.executable, texte)


class LireMsh(unittest.TestCase):
    def test_run_cases_read_as_the_program_reads_them(self):
        # Where the program refused the mesh naming a line, the reader names the same line;
        # where it read it, the reader finds the triangles of maillage.vorn and the springs
        # of the console. (The table capacities, a build setting, are not the reader's.)
        vus = 0
        for nom in sorted(os.listdir(CAS)):
            d = os.path.join(CAS, nom)
            msh = os.path.join(d, "maillage.msh")
            if not os.path.isfile(msh):
                continue
            erreur = os.path.join(d, "erreur")
            erreur = lire(erreur).decode("latin-1") if os.path.exists(erreur) else ""
            if "nbrnds" in erreur:  # the limit of kg.vorn, which the loader does not have
                continue
            vorn = os.path.join(d, "maillage.vorn")
            with self.subTest(cas=nom):
                ligne = re.search(r"maillage\.msh, ligne (\d+) :", erreur)
                if ligne:
                    with self.assertRaises(ValueError) as e:
                        kgvorn.lire_msh(msh)
                    self.assertIn(", line %s: " % ligne.group(1), str(e.exception))
                elif "crit en UTF-" in erreur or "retour chariot seul" in erreur:
                    # Refused for the way the text is written, as the program names it.
                    cause = re.search(r"UTF-\d\d|retour chariot", erreur).group(0)
                    with self.assertRaisesRegex(ValueError, cause.replace("retour chariot", "carriage return")):
                        kgvorn.lire_msh(msh)
                elif "ne contient aucun triangle" in erreur:
                    # A mesh with no triangle is refused.
                    with self.assertRaisesRegex(ValueError, "no triangle"):
                        kgvorn.lire_msh(msh)
                else:
                    m = kgvorn.lire_msh(msh)
                    if os.path.exists(vorn):
                        t = np.loadtxt(vorn, dtype=np.int64, ndmin=2)
                        self.assertEqual(t[:, 1:].tolist(), m.triangles.tolist())
                    console = os.path.join(d, "console")
                    c = lire(console).decode("latin-1") if os.path.exists(console) else ""
                    if "nbre de nds du bord" in c:   # runs that got to the springs
                        self.assertIn("nombre de nds est             %d\n" % len(m.xy), c)
                        self.assertIn("nbre de nds du bord = %d\n" % len(m.bord), c)
                    kg = os.path.join(d, "kg.vorn")
                    if os.path.exists(kg) and os.path.getsize(kg):
                        # The springs of the program's k: the s-th ties row 2 bord[s] (y)
                        # to its far end 2n + s, and nothing else ties a node to a far end.
                        n, b = len(m.xy), len(m.bord)
                        K = kgvorn.lire_kg(kg, dtype=np.longdouble)
                        self.assertEqual(K.shape[0], 2 * n + b)
                        liens = K[:2 * n, 2 * n:].tocoo()
                        self.assertEqual(sorted(zip((liens.row + 1).tolist(),
                                                    (liens.col + 1).tolist())),
                                         [(2 * k, s) for s, k in enumerate(m.bord.tolist(), 1)])
                vus += 1
        self.assertGreater(vus, 30)

    def test_gmsh_plates_read_as_the_program_reads_them(self):
        for nom in sorted(os.listdir(GMSH)):
            if not nom.endswith(".msh"):
                continue
            with self.subTest(maillage=nom):
                d, console = lancer(os.path.join(GMSH, nom), "msh_" + nom)
                m = kgvorn.lire_msh(os.path.join(d, "maillage.msh"))
                t = np.loadtxt(os.path.join(d, "maillage.vorn"), dtype=np.int64, ndmin=2)
                self.assertEqual(t[:, 1:].tolist(), m.triangles.tolist())
                self.assertIn("nbre de nds du bord = %d\n" % len(m.bord), console)
                self.assertTrue((m.xy[m.bord - 1, 1] == 0).all())

    def lire_texte(self, texte):
        d = scratch("msh_texte")
        p = os.path.join(d, "maillage.msh")
        with open(p, "wb") as f:
            f.write(texte)
        return kgvorn.lire_msh(p)

    def test_nodes_in_any_order_springs_in_node_order(self):
        m = self.lire_texte(b"\xef\xbb\xbf$NOD\n4\n3 1 1 0\n1 0 0 0\n4 .5 1.0E+00 0\n"
                            b"2 1 -0 0\n$ENDNOD\n$ELM\n2\n1 15 1 1 1 1\n"
                            b"2 2 1 1 3 1 2 3\n$ENDELM\n")
        self.assertEqual(m.xy.tolist(), [[0, 0], [1, 0], [1, 1], [0.5, 1]])
        self.assertEqual(m.triangles.tolist(), [[1, 2, 3]])
        self.assertEqual(m.bord.tolist(), [1, 2])              # -0 is on y = 0
        self.assertEqual(m.xy.dtype, np.float64)
        self.assertEqual(m.triangles.dtype, np.int64)

    def test_skipped_lines_and_records(self):
        # The rest of the last node line and the next two lines, whatever they say; the
        # rest of a record that is not a triangle; the count is not the loop's end; CRLF.
        m = self.lire_texte(b"$NOD\r\n3\r\n1 0 0 0\r\n2 1 0 0\r\n3 0 -2.5e-3 0 skipped\r\n"
                            b"anything\r\n$EL\r\n7\r\n1 15 1 1 1 1 and more words\r\n"
                            b"2 2 1 1 3 1 2 3\r\n3 2 1 1 3 3 2 1\r\n$ENDELM trailing\r\n")
        self.assertEqual(m.triangles.tolist(), [[1, 2, 3], [3, 2, 1]])
        self.assertEqual(m.xy[2, 1], -2.5e-3)
        self.assertEqual(m.bord.tolist(), [1, 2])

    def test_tiny_coordinate_is_off_the_bottom_edge_as_in_long_double(self):
        # 1e-400 is zero in double but not in the program's long double.
        m = self.lire_texte(b"$NOD\n3\n1 0 1e-400 0\n2 1 0 0\n3 0 1 0\n$ENDNOD\n$ELM\n1\n"
                            b"1 2 1 1 3 1 2 3\n$ENDELM\n")
        self.assertEqual(m.bord.tolist(), [2])

    def test_refused_meshes_name_their_line(self):
        debut = b"$NOD\n3\n1 0 0 0\n2 1 0 0\n3 0 1 0\n$ENDNOD\n$ELM\n1\n"
        cas = [
            ("node twice", b"$NOD\n3\n1 0 0 0\n2 1 0 0\n2 0 1 0\n$ENDNOD\n$ELM\n1\n"
             b"1 2 1 1 3 1 2 3\n$ENDELM\n", 5, "node 2 given twice"),
            ("node beyond the count", b"$NOD\n3\n1 0 0 0\n4 1 0 0\n3 0 1 0\n", 4,
             "node number 4 outside 1 ... 3"),
            ("corner beyond the nodes", debut + b"1 2 1 1 3 1 2 4\n$ENDELM\n", 9,
             "node 3 of triangle 1: node number 4 outside 1 ... 3"),
            ("minus on a corner", debut + b"1 2 1 1 3 1 -2 3\n$ENDELM\n", 9,
             "expected a node number"),
            ("minus on the type", debut + b"1 -2 1 1 3 1 2 3\n$ENDELM\n", 9,
             "expected the type of element 1"),
            ("corner not a whole number", debut + b"1 2 1 1 3 1 2.0 3\n$ENDELM\n", 9,
             "expected a node number"),
            ("real not as in C", b"$NOD\n1\n1 0x1 0 0\n", 3, "expected a real number (x of node 1)"),
            ("no triangle", debut + b"1 15 1 1 1 1\n$ENDELM\n", 10, "no triangle"),
            ("no $ENDELM", debut + b"1 2 1 1 3 1 2 3\n", 10, "expected $ENDELM"),
            ("Gmsh 2", b"$MeshFormat\n2.2 0 8\n$EndMeshFormat\n", 1, "Gmsh format 2.2"),
            ("empty", b"", 1, "expected the keyword $NOD"),
            ("more nodes than the file holds", b"$NOD\n99999999999\n1 0 0 0\n", 4,
             "expected a node record (2 of 99999999999), found the end of the file"),
            ("field beyond 64 bits", debut + b"1 2 1 18446744073709551616 3 1 2 3\n", 9,
             "expected field 4 of triangle 1"),
            ("BOM then Gmsh 4", b"\xef\xbb\xbf$MeshFormat\n4.1 0 8\n", 1, "Gmsh format 4.1"),
        ]
        for nom, texte, ligne, quoi in cas:
            with self.subTest(cas=nom):
                with self.assertRaises(ValueError) as e:
                    self.lire_texte(texte)
                self.assertIn(", line %d: " % ligne, str(e.exception))
                self.assertIn(quoi, str(e.exception))


if __name__ == "__main__":
    unittest.main()
