"""kgvorn-verifier (python/kgvorn-verifier) on the program's own files, which pass, on damaged
copies of them, each of which fails, and on what it must refuse (status 2). The damaged
copies and the other materials are made here: the program's kg.mtx edited, or the matrix
assembled again by this test's own constant-strain triangles.
    KGVORN_PROG=build/kgvorn KGVORN_SCRATCH=/tmp/x /usr/bin/python3 tests/python/test_verifier.py
Ends with status 77 (skipped, for CTest) when numpy or scipy is not installed."""
import os
import re
import shutil
import subprocess
import sys
import unittest

try:
    import numpy as np
    import scipy.sparse as sp
except ImportError as e:
    print("skipped: %s (install python3-numpy python3-scipy)" % e)
    sys.exit(77)

ici = os.path.dirname(os.path.abspath(__file__))
racine = os.path.dirname(os.path.dirname(ici))
VERIFIER = os.path.join(racine, "python", "kgvorn-verifier")
TROU = os.path.join(racine, "tests", "gmsh", "trou_surface.msh")   # 188 nodes, 316 triangles
PROPRIETES = ("structure", "modes rigides", "d\xe9finie positive", "test de la pi\xe8ce",
              "\xe9nergie")


def scratch(nom):
    d = os.path.join(os.environ.get("KGVORN_SCRATCH", "/tmp/kgvorn-tests"), "verifier", nom)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    return d


def kgvorn(msh, nom, *options):
    """The program run on a copy of msh in a scratch folder of its own."""
    prog = os.environ.get("KGVORN_PROG")
    if not prog:
        raise unittest.SkipTest("KGVORN_PROG is not set")
    d = scratch(nom)
    shutil.copy(msh, os.path.join(d, "maillage.msh"))
    r = subprocess.run([os.path.abspath(prog)] + list(options), cwd=d, capture_output=True,
                       stdin=subprocess.DEVNULL)
    assert r.returncode == 0, r.stderr
    return d


def verifier(d, *arguments, env=None):
    """The verifier run in folder d: status, standard output, standard error (ISO-8859-1)."""
    r = subprocess.run([VERIFIER] + list(arguments), cwd=d, capture_output=True,
                       stdin=subprocess.DEVNULL, env=dict(os.environ, **(env or {})))
    return r.returncode, r.stdout.decode("latin-1"), r.stderr.decode("latin-1")


def en_defaut(sortie):
    """The properties whose line says EN DEFAUT, in order."""
    return [p for p in PROPRIETES
            if re.search(r"^%s +:.*EN D\xc9FAUT" % re.escape(p), sortie, re.M)]


# The mesh as kgvorn reads it, by this test's own means: the nodes in the order of their
# numbers (they are 1 ... n in the fixtures), the triangles (element type 2) 0-based.
def lire_msh(chemin):
    with open(chemin) as f:
        mots = f.read().split("$ENDNOD")
    noeuds = mots[0].split("\n")[2:]
    xy = np.array([[float(v) for v in l.split()[1:3]] for l in noeuds if l.strip()])
    tri = [l.split() for l in mots[1].split("\n")[3:]]
    tri = np.array([[int(v) - 1 for v in t[-3:]] for t in tri if len(t) > 3 and t[1] == "2"])
    return xy, tri


def materiau(E=2e11, nu=0.36, planes=False):
    if planes:
        c = E / ((1 + nu) * (1 - 2 * nu))
        return c * np.array([[1 - nu, nu, 0], [nu, 1 - nu, 0], [0, 0, (1 - 2 * nu) / 2]])
    c = E / (1 - nu * nu)
    return c * np.array([[1, nu, 0], [nu, 1, 0], [0, 0, (1 - nu) / 2]])


def assembler(xy, tri, D, t=1.0, KR=2e12, signes=None, ressort_en_x=()):
    """K of order 2n + b: the sum of t |A| B^T D B over the triangles, each times its sign,
    and the springs of the nodes on y = 0 (the m-th ties dof 2k + 1, 0-based, to 2n + m; or
    2k for the springs listed in ressort_en_x)."""
    n = len(xy)
    x, y = xy[tri, 0], xy[tri, 1]
    A2 = (x[:, 1] - x[:, 0]) * (y[:, 2] - y[:, 0]) - (x[:, 2] - x[:, 0]) * (y[:, 1] - y[:, 0])
    b = np.stack([y[:, 1] - y[:, 2], y[:, 2] - y[:, 0], y[:, 0] - y[:, 1]], 1) / A2[:, None]
    c = np.stack([x[:, 2] - x[:, 1], x[:, 0] - x[:, 2], x[:, 1] - x[:, 0]], 1) / A2[:, None]
    B = np.zeros((len(tri), 3, 6))
    B[:, 0, 0::2], B[:, 1, 1::2], B[:, 2, 0::2], B[:, 2, 1::2] = b, c, c, b
    Ke = np.einsum("eki,kl,elj->eij", B, D, B) * (t * np.abs(A2) / 2)[:, None, None]
    if signes is not None:
        Ke *= signes[:, None, None]
    dofs = np.stack([2 * tri[:, 0], 2 * tri[:, 0] + 1, 2 * tri[:, 1], 2 * tri[:, 1] + 1,
                     2 * tri[:, 2], 2 * tri[:, 2] + 1], 1)
    bord = np.flatnonzero(xy[:, 1] == 0)
    N = 2 * n + len(bord)
    i = np.repeat(dofs, 6, axis=1).ravel()
    j = np.tile(dofs, 6).ravel()
    K = sp.coo_matrix((Ke.ravel(), (i, j)), shape=(N, N)).tocsr()
    d = 2 * bord + 1
    d[list(ressort_en_x)] -= 1
    s = 2 * n + np.arange(len(bord))
    K = K + sp.coo_matrix((np.r_[[KR] * (2 * len(bord)), [-KR] * (2 * len(bord))],
                           (np.r_[d, s, d, s], np.r_[d, s, s, d])), shape=(N, N)).tocsr()
    return K


def lire_mtx(chemin):
    """kg.mtx as (header lines, symmetric csr matrix)."""
    with open(chemin) as f:
        tete = [f.readline() for _ in range(3)]
        a = np.loadtxt(f, ndmin=2)
    N = int(tete[2].split()[0])
    i, j = a[:, 0].astype(int) - 1, a[:, 1].astype(int) - 1
    L = sp.coo_matrix((a[:, 2], (i, j)), shape=(N, N)).tocsr()
    return tete, (L + sp.tril(L, -1).T).tocsr()


def ecrire_mtx(chemin, tete, K):
    """The lower triangle of K, column by column, as kg.mtx (21 digits of each double)."""
    L = sp.tril(K).tocsc()
    L.sort_indices()
    with open(chemin, "w") as f:
        f.write(tete[0] + tete[1])
        f.write("%d %d %d\n" % (K.shape[0], K.shape[1], L.nnz))
        for c in range(L.shape[1]):
            for p in range(L.indptr[c], L.indptr[c + 1]):
                f.write("%d %d %.20e\n" % (L.indices[p] + 1, c + 1, L.data[p]))


def ecrire_vorn(chemin, K, b):
    """K as kg.vorn: every entry, 6 significant digits, and b trailing zero column blocks."""
    A = K.toarray()
    N = len(A)
    with open(chemin, "w") as f:
        for j in range(N + b):
            for i in range(N):
                v = A[i, j] if j < N else 0.0
                f.write("k[%d][%d]= %s\n" % (i + 1, j + 1, "%g" % v if v else "0"))
            f.write("\n")


class Propres(unittest.TestCase):
    """The program's own files pass, and so does the matrix of another material when the
    verifier is told that material."""

    def test_kg_mtx_and_kg_vorn_of_the_program_pass(self):
        d = kgvorn(TROU, "propres")
        kgvorn_mtx = subprocess.run([os.path.abspath(os.environ["KGVORN_PROG"]), "--mtx"], cwd=d,
                                    capture_output=True)
        self.assertEqual(kgvorn_mtx.returncode, 0)
        for f, chiffres in (("kg.mtx", "21 chiffres"), ("kg.vorn", "6 chiffres")):
            statut, sortie, erreur = verifier(d, "--matrice", f)
            self.assertEqual((statut, erreur, en_defaut(sortie)), (0, "", []), sortie)
            self.assertIn(chiffres, sortie)
            self.assertEqual(len(sortie.splitlines()), 3 + 5 + 1)
            self.assertTrue(sortie.splitlines()[-1].startswith("verdict : les 5 propri\xe9t\xe9s "
                                                               "tiennent"))
        # Without --matrice: kg.mtx where there is one, kg.vorn otherwise.
        self.assertIn("kg.mtx (ordre", verifier(d)[1])
        os.remove(os.path.join(d, "kg.mtx"))
        self.assertIn("kg.vorn (ordre", verifier(d)[1])

    def test_other_materials_pass_with_their_options(self):
        d = kgvorn(TROU, "materiaux", "--mtx")
        tete, _ = lire_mtx(os.path.join(d, "kg.mtx"))
        xy, tri = lire_msh(TROU)
        for options, E, nu, planes, t, KR in (
                ([], 2e11, 0.36, False, 1.0, 2e12),
                (["--poisson", "0.3"], 2e11, 0.3, False, 1.0, 2e12),
                (["--deformations-planes"], 2e11, 0.36, True, 1.0, 2e12),
                (["--young=2.1e11", "--poisson=0.5"], 2.1e11, 0.5, False, 1.0, 2e12),
                (["--epaisseur", "0.01", "--ressort", "1e9", "--young", "7e10",
                  "--poisson", "-0.2", "--deformations-planes"], 7e10, -0.2, True, 0.01, 1e9)):
            with self.subTest(options=options):
                K = assembler(xy, tri, materiau(E, nu, planes), t, KR)
                ecrire_mtx(os.path.join(d, "kg.mtx"), tete, K)
                statut, sortie, erreur = verifier(d, *options)
                self.assertEqual((statut, en_defaut(sortie)), (0, []), sortie)
                self.assertIn("E = %.7g Pa, nu = %.7g" % (E, nu), sortie)

    def test_fewer_than_two_springs_are_held_so_that_the_plate_neither_slides_nor_turns(self):
        # One node on y = 0, then none: the factorization holds what the springs do not.
        for nom, y in (("un_ressort", "0.25"), ("sans_ressort", "1")):
            d = scratch(nom)
            with open(os.path.join(d, "m.msh"), "w") as f:
                f.write("$NOD\n4\n1 0 0 0\n2 1 %s 0\n3 1 1.5 0\n4 0 1 0\n$ENDNOD\n$ELM\n2\n"
                        "1 2 1 1 3 1 2 3\n2 2 1 1 3 1 3 4\n$ENDELM\n" % y)
            d = kgvorn(os.path.join(d, "m.msh"), nom + "_k", "--mtx")
            for env in ({}, {"KGVORN_VERIFIER_FACTORISATION": "superlu"}):
                statut, sortie, _ = verifier(d, env=env)
                self.assertEqual((statut, en_defaut(sortie)), (0, []), sortie)


class Abimees(unittest.TestCase):
    """Each damaged copy fails, on the line of the property it breaks (and maybe others)."""

    @classmethod
    def setUpClass(cls):
        cls.d = kgvorn(TROU, "abimees", "--mtx")
        cls.tete, cls.K = lire_mtx(os.path.join(cls.d, "kg.mtx"))
        cls.xy, cls.tri = lire_msh(TROU)
        n = len(cls.xy)
        cls.n, cls.bord = n, np.flatnonzero(cls.xy[:, 1] == 0)
        # A coupling between two nodes inside the plate, and one such node.
        dedans = np.setdiff1d(np.arange(n), cls.bord)
        K = cls.K.tocoo()
        choix = [(i, j) for i, j, v in zip(K.row, K.col, K.data)
                 if i // 2 != j // 2 and i < 2 * n and j < 2 * n and i // 2 in dedans
                 and j // 2 in dedans and v != 0]
        cls.ij = choix[len(choix) // 2]
        cls.noeud = int(dedans[len(dedans) // 2])

    def copie(self, nom, K=None, msh=None):
        d = scratch("abimee_" + nom)
        ecrire_mtx(os.path.join(d, "kg.mtx"), self.tete, self.K if K is None else K)
        shutil.copy(TROU, os.path.join(d, "maillage.msh"))
        if msh is not None:
            with open(os.path.join(d, "maillage.msh"), "w") as f:
                f.write(msh)
        return d

    def plaque(self, **material):
        D = materiau(**material)
        return assembler(self.xy, self.tri, D)

    def test_each_damaged_copy_fails(self):
        K = self.K
        i, j = self.ij
        signes_un = np.ones(len(self.tri))
        signes_un[len(self.tri) // 2] = -1
        signes_dix = np.ones(len(self.tri))
        signes_dix[::10] = -1

        def couplage(facteur):
            A = K.tolil()
            A[i, j] = A[j, i] = K[i, j] * facteur
            return A.tocsr()

        def echanger():
            p = np.arange(K.shape[0])
            p[[2 * self.noeud, 2 * self.noeud + 1]] = p[[2 * self.noeud + 1, 2 * self.noeud]]
            return K[p][:, p]

        def coordonnees():
            # The node's line "k x y z" in maillage.msh with x and y swapped.
            with open(TROU) as f:
                lignes = f.read().split("\n")
            k, x, y, z = lignes[2 + self.noeud].split()
            lignes[2 + self.noeud] = " ".join((k, y, x, z))
            return "\n".join(lignes)

        E = 2e11
        cas = [
            # (damage, K, the mesh if damaged too, the property that must fail)
            ("E wrong in the 7th digit", self.plaque(E=E * (1 + 1e-6)), None, "\xe9nergie"),
            ("one coupling off by 1e-9", couplage(1 + 1e-9), None, "modes rigides"),
            ("one coupling missing", couplage(0), None, "modes rigides"),
            ("a spring tied to the x dof",
             assembler(self.xy, self.tri, materiau(), ressort_en_x=[2]), None, "structure"),
            ("a node's x and y dofs swapped", echanger(), None, "modes rigides"),
            ("a node's x and y coordinates swapped in the mesh", K, coordonnees(),
             "test de la pi\xe8ce"),
            ("plane strain instead of plane stress", self.plaque(planes=True), None,
             "\xe9nergie"),
            ("nu = 0.30 instead of 0.36", self.plaque(nu=0.30), None, "\xe9nergie"),
            ("one triangle entered with -K_e",
             assembler(self.xy, self.tri, materiau(), signes=signes_un), None,
             "test de la pi\xe8ce"),
            ("every tenth triangle entered with -K_e",
             assembler(self.xy, self.tri, materiau(), signes=signes_dix), None,
             "d\xe9finie positive"),
        ]
        table = []
        for nom, Kd, msh, attendue in cas:
            with self.subTest(nom):
                d = self.copie(re.sub(r"\W+", "_", nom), Kd, msh)
                statut, sortie, erreur = verifier(d)
                fautes = en_defaut(sortie)
                table.append("%-50s status %d  %s" % (nom, statut, ", ".join(fautes)))
                self.assertEqual(statut, 1, sortie + erreur)
                self.assertIn(attendue, fautes, sortie)
                self.assertIn("verdict : K EST FAUSSE", sortie.splitlines()[-1])
        sys.stderr.flush()
        sys.stderr.buffer.write(("\n" + "\n".join(table) + "\n").encode("utf-8"))

    def test_the_notes_say_what_was_found(self):
        statut, sortie, _ = verifier(self.copie("deformations", self.plaque(planes=True)))
        self.assertIn("c'est le D des d\xe9formations planes avec E = 2e+11 Pa, nu = 0.36",
                      sortie)
        statut, sortie, _ = verifier(self.copie(
            "ressort_x", assembler(self.xy, self.tri, materiau(), ressort_en_x=[2])))
        k = self.bord[2] + 1
        s = 2 * self.n + 3
        self.assertIn("ressort 3 du noeud %d : la ligne %d devrait porter" % (k, s), sortie)
        self.assertIn("k[%d][%d] = -2e+12" % (s, 2 * k - 1), sortie)

    def test_a_zero_area_triangle_leaves_terms_that_are_not_finite(self):
        # The run case of a triangle that names a node twice: kg.vorn holds inf and nan.
        d = scratch("non_finis")
        for f in ("maillage.msh", "kg.vorn"):
            shutil.copy(os.path.join(racine, "tests", "cas", "gmsh_loin", f), d)
        statut, sortie, _ = verifier(d)
        self.assertEqual((statut, en_defaut(sortie)), (1, ["structure"]), sortie)
        self.assertIn("EN D\xc9FAUT : k[1][1] = inf", sortie)
        self.assertEqual(sortie.count("NON \xc9VALU\xc9E"), 4)
        self.assertTrue(sortie.endswith("1 propri\xe9t\xe9 sur 5 en d\xe9faut (structure), "
                                        "4 non \xe9valu\xe9es\n"), sortie)

    def test_the_factorizations_agree(self):
        signes = np.ones(len(self.tri))
        signes[::10] = -1
        for K, tient in ((self.K, True),
                         (assembler(self.xy, self.tri, materiau(), signes=signes), False)):
            d = self.copie("factorisations_%s" % tient, K)
            for env, nom in (({}, "CHOLMOD"), ({"KGVORN_VERIFIER_FACTORISATION": "superlu"},
                                               "SuperLU")):
                statut, sortie, _ = verifier(d, env=env)
                ligne = [l for l in sortie.splitlines() if l.startswith("d\xe9finie")][0]
                self.assertEqual("EN D\xc9FAUT" not in ligne, tient, ligne)
                if nom == "SuperLU" or "CHOLMOD" in ligne:
                    self.assertIn(nom, ligne)

    def test_kg_vorn_damaged_fails_on_six_digits(self):
        d = self.copie("vorn")
        os.remove(os.path.join(d, "kg.mtx"))
        b = len(self.bord)
        i, j = self.ij
        A = self.K.tolil()
        A[i, j] = self.K[i, j] * 1.001           # the other half left as it was
        for nom, K, attendue in (("asymetrique", A.tocsr(), "structure"),
                                 ("nu", self.plaque(nu=0.30), "\xe9nergie")):
            with self.subTest(nom):
                ecrire_vorn(os.path.join(d, "kg.vorn"), K, b)
                statut, sortie, _ = verifier(d)
                self.assertEqual(statut, 1, sortie)
                self.assertIn("6 chiffres", sortie)
                self.assertIn(attendue, en_defaut(sortie), sortie)
        ecrire_vorn(os.path.join(d, "kg.vorn"), self.K, b)
        self.assertEqual(verifier(d)[0], 0)


class Refus(unittest.TestCase):
    """What cannot be read, does not match the mesh, or is not a value in range: status 2,
    one line on standard error, nothing on standard output."""

    def test_files_that_do_not_match_or_cannot_be_read(self):
        d = kgvorn(TROU, "refus", "--mtx")
        with open(os.path.join(d, "kg.mtx")) as f:
            texte = f.read()
        carre = kgvorn(os.path.join(racine, "tests", "cas", "carre", "maillage.msh"),
                       "refus_carre", "--mtx")
        for nom, contenu, arguments, motif in (
                ("cut short", texte[:len(texte) // 2], [], r"la matrice ne se lit pas"),
                ("another mesh's", None, ["--matrice", os.path.join(carre, "kg.mtx")],
                 r"est d'ordre 10, ce maillage en demande 2n \+ b = 386"),
                ("other counts in the comment", texte.replace("316 triangles", "315 triangles"),
                 [], r"\xe9crit pour 188 noeuds, 315 triangles et 10 ressorts"),
                ("no mesh", texte, ["absent.msh"], r"le maillage ne se lit pas : absent.msh"),
                ("no matrix", None, ["--matrice", "absent.mtx"], r"absent.mtx")):
            with self.subTest(nom):
                e = scratch("refus_" + re.sub(r"\W+", "_", nom))
                shutil.copy(TROU, os.path.join(e, "maillage.msh"))
                if contenu is not None:
                    with open(os.path.join(e, "kg.mtx"), "w") as f:
                        f.write(contenu)
                statut, sortie, erreur = verifier(e, *arguments)
                self.assertEqual((statut, sortie), (2, ""), erreur)
                self.assertEqual(len(erreur.splitlines()), 1, erreur)
                self.assertRegex(erreur, r"^kgvorn-verifier : .*" + motif)
        statut, sortie, erreur = verifier(scratch("refus_vide"))
        self.assertEqual(statut, 2)
        self.assertIn("ni kg.mtx ni kg.vorn", erreur)

    def test_options_out_of_range(self):
        d = scratch("options")
        fini = "fini et > 0"
        finie = "finie et > 0"
        stress = "-1 < NU <= 0.5 en contraintes planes"
        for arguments, dit in (
                (["--young", "0"], "--young 0 : hors de son domaine (%s)" % fini),
                (["--young=-2e11"], "--young -2e11 : hors de son domaine (%s)" % fini),
                (["--young", "abc"], "--young abc : hors de son domaine (%s)" % fini),
                (["--young", "1e999"], "--young 1e999 : hors de son domaine (%s)" % fini),
                (["--epaisseur", "inf"], "--epaisseur inf : hors de son domaine (%s)" % finie),
                (["--ressort", "nan"], "--ressort nan : hors de son domaine (%s)" % finie),
                (["--ressort="], "--ressort  : hors de son domaine (%s)" % finie),
                (["--poisson", "0.51"], "--poisson 0.51 : hors de son domaine (%s)" % stress),
                (["--poisson", "-1"], "--poisson -1 : hors de son domaine (%s)" % stress),
                (["--poisson", "0.5", "--deformations-planes"],
                 "--poisson 0.5 : hors de son domaine (-1 < NU < 0.5 en d\xe9formations planes)"),
                (["--young"], "--young attend une valeur (un nombre)"),
                (["--matrice"], "--matrice attend une valeur (un fichier)"),
                (["--poison", "0.3"], "argument inconnu : --poison (kgvorn-verifier --help dit "
                                      "les options)"),
                (["a.msh", "b.msh"], "argument inconnu : b.msh (kgvorn-verifier --help dit les "
                                     "options)")):
            with self.subTest(arguments=arguments):
                statut, sortie, erreur = verifier(d, *arguments)
                self.assertEqual((statut, sortie, erreur), (2, "", "kgvorn-verifier : %s\n" % dit))
        statut, sortie, erreur = verifier(d, "--help")
        self.assertEqual((statut, erreur), (0, ""))
        self.assertIn("--deformations-planes", sortie)


if __name__ == "__main__":
    unittest.main()
