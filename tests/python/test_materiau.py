"""The material options of kgvorn against an assembly of its own: the material matrix D
from SfePy (stiffness_from_youngpoisson, plane stress or strain) times the thickness, the
constant-strain triangles assembled in float64 here, and the springs; kg.mtx must hold the
same matrix to 1e-12 of its largest entry, for several materials in both plane states. And
the refusals of values out of range, and the default material spelled out.
    KGVORN_PROG=build/kgvorn KGVORN_SCRATCH=/tmp/x /usr/bin/python3 tests/python/test_materiau.py
Ends with status 77 (skipped, for CTest) when numpy, scipy or sfepy is not installed."""
import os
import shutil
import subprocess
import sys
import unittest

try:
    import numpy as np
    import scipy.sparse
    from sfepy.mechanics.matcoefs import stiffness_from_youngpoisson
except ImportError as e:
    print("skipped: %s (install python3-numpy python3-scipy python3-sfepy)" % e)
    sys.exit(77)

ici = os.path.dirname(os.path.abspath(__file__))
racine = os.path.dirname(os.path.dirname(ici))
sys.path.insert(0, os.path.join(racine, "python"))
import kgvorn  # noqa: E402

# A plate in gmsh's numbering, with a hole: nodes far apart in one triangle, some on y = 0.
MAILLAGE = os.path.join(racine, "examples", "plaque_trouee", "maillage.msh")


def lancer(dossier, *arguments):
    prog = os.environ.get("KGVORN_PROG")
    if not prog:
        raise unittest.SkipTest("KGVORN_PROG is not set")
    return subprocess.run([prog] + list(arguments), cwd=dossier, capture_output=True)


def dossier(nom):
    d = os.path.join(os.environ.get("KGVORN_SCRATCH", "/tmp/kgvorn-tests"), "materiau", nom)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    shutil.copy(MAILLAGE, os.path.join(d, "maillage.msh"))
    return d


def assembler(msh, E, nu, t, kr, plane):
    """K of the plate: t A B^T D B for each triangle, D from SfePy; then a spring of
    stiffness kr tying the y of each node on y = 0, in increasing order, to a degree of
    freedom of its own."""
    xy, tri = msh.xy, msh.triangles - 1
    n, b = len(xy), len(msh.bord)
    D = stiffness_from_youngpoisson(2, E, nu, plane=plane) * t
    lignes, colonnes, valeurs = [], [], []
    for c in tri:
        x, y = xy[c, 0], xy[c, 1]
        bb = np.array([y[1] - y[2], y[2] - y[0], y[0] - y[1]])
        cc = np.array([x[2] - x[1], x[0] - x[2], x[1] - x[0]])
        aire = abs(bb[1] * cc[2] - bb[2] * cc[1]) / 2
        B = np.zeros((3, 6))
        B[0, 0::2], B[1, 1::2], B[2, 0::2], B[2, 1::2] = bb, cc, cc, bb
        B /= 2 * aire
        ke = aire * B.T @ D @ B
        ddl = np.ravel(np.column_stack([2 * c, 2 * c + 1]))
        lignes.append(np.repeat(ddl, 6))
        colonnes.append(np.tile(ddl, 6))
        valeurs.append(ke.ravel())
    for s, nd in enumerate(msh.bord - 1):
        r, d = 2 * n + s, 2 * nd + 1
        lignes.append(np.array([r, r, d, d]))
        colonnes.append(np.array([r, d, r, d]))
        valeurs.append(np.array([kr, -kr, -kr, kr]))
    o = 2 * n + b
    return scipy.sparse.coo_matrix(
        (np.concatenate(valeurs), (np.concatenate(lignes), np.concatenate(colonnes))),
        shape=(o, o)).tocsr()


class Materiau(unittest.TestCase):
    def test_kg_mtx_is_the_independent_assembly_for_each_material(self):
        msh = kgvorn.lire_msh(MAILLAGE)
        cas = [
            (2e11, 0.36, 1, 2e12, False),
            (2.1e11, 0.3, 0.01, 5e9, False),
            (7e10, 0.33, 0.002, 1e8, True),
            (1e9, 0.49, 3.5, 2e12, True),
            (2e11, -0.5, 1, 1e3, False),
            (2e11, 0.499, 0.25, 1e15, False),
        ]
        for E, nu, t, kr, planes in cas:
            with self.subTest(E=E, nu=nu, t=t, kr=kr, planes=planes):
                d = dossier("cas")
                args = ["--mtx", "--young", repr(E), "--poisson=%r" % nu, "--epaisseur", repr(t),
                        "--ressort", repr(kr)] + (["--deformations-planes"] if planes else [])
                r = lancer(d, *args)
                self.assertEqual(r.returncode, 0, r.stderr)
                k = kgvorn.lire_mtx(os.path.join(d, "kg.mtx")).tocsr()
                attendu = assembler(msh, E, nu, t, kr, "strain" if planes else "stress")
                ecart = abs(k - attendu).max()
                self.assertLessEqual(ecart, 1e-12 * abs(attendu).max())
                # The console states the material and shows the moduli used.
                console = r.stdout.decode("latin-1")
                etat = "d\xe9formations planes" if planes else "contraintes planes"
                defaut = (E, nu, t, kr, planes) == (2e11, 0.36, 1, 2e12, False)
                self.assertEqual(etat in console, not defaut)
                self.assertEqual(("materiau : E = " in open(os.path.join(d, "kg.mtx"), encoding="ascii").read(400)),
                                 not defaut)

    def test_the_default_spelled_out_gives_the_same_bytes(self):
        d, e = dossier("defaut"), dossier("ecrit")
        sans = lancer(d, "--mtx")
        avec = lancer(e, "--mtx", "--young=2e11", "--poisson", "0.36", "--epaisseur", "1",
                      "--ressort", "2e12")
        self.assertEqual((sans.returncode, sans.stdout, sans.stderr),
                         (avec.returncode, avec.stdout, avec.stderr))
        for f in ("kg.mtx", "maillage.vorn"):
            with open(os.path.join(d, f), "rb") as a, open(os.path.join(e, f), "rb") as b:
                self.assertEqual(a.read(), b.read(), f)

    def test_the_bounds_of_nu_that_are_allowed_are_taken(self):
        for args in (["--poisson", "0.5"], ["--poisson", "-0.999", "--deformations-planes"],
                     ["--poisson", "0.4999999", "--deformations-planes"]):
            with self.subTest(args=args):
                r = lancer(dossier("bornes"), "--mtx", *args)
                self.assertEqual(r.returncode, 0, r.stderr)

    def test_values_out_of_range_are_refused_before_anything_is_read(self):
        cas = [
            (["--young", "0"], "--young \xab 0 \xbb : le module d'Young E, en Pa, doit \xeatre un nombre fini > 0"),
            (["--young=-2e11"], "--young \xab -2e11 \xbb : le module d'Young E, en Pa, doit \xeatre un nombre fini > 0"),
            (["--young", "1e5000"], "--young \xab 1e5000 \xbb : le module d'Young E, en Pa, doit \xeatre un nombre "
                                    "\xe9crit comme dans un maillage (2.1e11, 0.3, 1)"),
            (["--epaisseur", "abc"], "--epaisseur \xab abc \xbb : l'\xe9paisseur t, en m, doit \xeatre un nombre "
                                     "\xe9crit comme dans un maillage (2.1e11, 0.3, 1)"),
            (["--ressort"], "--ressort sans valeur : la raideur Kr des ressorts, en N/m, doit le suivre, "
                            "par exemple --ressort 2e12"),
            (["--poisson", "0.51"], "--poisson \xab 0.51 \xbb : le coefficient de Poisson nu doit \xeatre dans "
                                    "]-1 ; 0.5] en contraintes planes"),
            (["--poisson", "-1"], "--poisson \xab -1 \xbb : le coefficient de Poisson nu doit \xeatre dans "
                                  "]-1 ; 0.5] en contraintes planes"),
            (["--deformations-planes", "--poisson=0.5"], "--poisson \xab 0.5 \xbb : le coefficient de Poisson nu "
                                                         "doit \xeatre dans ]-1 ; 0.5[ en d\xe9formations planes"),
        ]
        for args, message in cas:
            with self.subTest(args=args):
                d = dossier("refus")
                os.remove(os.path.join(d, "maillage.msh"))  # nothing is read: no file is needed
                r = lancer(d, *args)
                self.assertEqual(r.returncode, 2)
                self.assertEqual(r.stdout, b"")
                self.assertEqual(r.stderr.decode("latin-1"), "Erreur : " + message + "\n")
                self.assertEqual(os.listdir(d), [])


if __name__ == "__main__":
    unittest.main()
