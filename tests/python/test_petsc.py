"""kg.petsc as PETSc reads it, on MPI ranks: PETSc.Mat().load() on 1 and 2 ranks gives, on
each rank, its rows of kg.mtx rounded to double (and +0 for any other entry it holds); and
the worked example examples/petsc/resoudre.py on a 20,000-node quarter plate on 2 ranks,
within 1e-10 of scipy's direct solve.
    KGVORN_PROG=build/kgvorn KGVORN_SCRATCH=/tmp/x /usr/bin/python3 tests/python/test_petsc.py [Chargement|Exemple]
Ends with status 77 (skipped, for CTest) when numpy, scipy, petsc4py, mpi4py or mpirun is
missing. Run with --rang FOLDER, it is the loader that each MPI rank runs."""
import os
import re
import shutil
import subprocess
import sys
import unittest

ici = os.path.dirname(os.path.abspath(__file__))
racine = os.path.dirname(os.path.dirname(ici))
sys.path.insert(0, os.path.join(racine, "python"))
sys.path.insert(0, os.path.join(racine, "examples", "petsc"))

try:
    import numpy as np
    import scipy.sparse  # noqa: F401
    import mpi4py  # noqa: F401
    import resoudre
    resoudre.trouver_petsc4py()
except ImportError as e:
    print("skipped: %s (install python3-numpy python3-scipy python3-petsc4py python3-mpi4py)" % e)
    sys.exit(77)
import kgvorn  # noqa: E402

MPIRUN = shutil.which("mpirun")
CAS = os.path.join(racine, "tests", "cas")


def mpirun(n, *commande):
    """`commande` on n MPI ranks (as root, mpirun needs to be told it may)."""
    racine_ok = ["--allow-run-as-root"] if os.geteuid() == 0 else []
    return subprocess.run([MPIRUN] + racine_ok + ["--oversubscribe", "-n", str(n)] + list(commande),
                          capture_output=True, stdin=subprocess.DEVNULL, timeout=600)


def scratch(nom):
    d = os.path.join(os.environ.get("KGVORN_SCRATCH", "/tmp/kgvorn-tests"), "petsc", nom)
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    return d


def kgvorn_dans(d, *options):
    prog = os.environ.get("KGVORN_PROG")
    if not prog:
        raise unittest.SkipTest("KGVORN_PROG is not set")
    return subprocess.run([prog] + list(options), cwd=d, capture_output=True, stdin=subprocess.DEVNULL)


def sans_plus_zero(ip, ix, v):
    """CSR rows without their +0 entries (kg.mtx leaves them out; -0 stays)."""
    garde = ~((v == 0) & ~np.signbit(v))
    lignes = np.repeat(np.arange(len(ip) - 1), np.diff(ip))
    return np.r_[0, np.cumsum(np.bincount(lignes[garde], minlength=len(ip) - 1))], ix[garde], v[garde]


def rang(dossier):
    """One rank: its rows of kg.petsc as MatLoad hands them out, against the same rows of
    kg.mtx read as 80-bit values and rounded to double. Prints one line; status 1 on a
    difference."""
    PETSc = resoudre.importer_petsc([])
    K = PETSc.Mat().load(PETSc.Viewer().createBinary(os.path.join(dossier, "kg.petsc"), "r"))
    r0, r1 = K.getOwnershipRange()
    ip, ix, v = K.getValuesCSR()
    ref = kgvorn.lire_mtx(os.path.join(dossier, "kg.mtx"), dtype=np.longdouble).tocsr()
    ref.sort_indices()
    attendu = ref[r0:r1]
    pip, pix, pv = sans_plus_zero(np.asarray(ip, np.int64), np.asarray(ix), np.asarray(v))
    memes = (K.getSize() == ref.shape and np.array_equal(pip, attendu.indptr)
             and np.array_equal(pix, attendu.indices)
             and np.array_equal(pv, attendu.data.astype(np.float64), equal_nan=True)
             and np.array_equal(np.signbit(pv[~np.isnan(pv)]),
                                np.signbit(attendu.data[~np.isnan(attendu.data)])))
    print("rang %d/%d : lignes %d ... %d %s" % (PETSc.COMM_WORLD.getRank(), PETSc.COMM_WORLD.getSize(),
                                                 r0, r1 - 1, "ok" if memes else "DIFFERENTES"))
    return 0 if memes else 1


class Chargement(unittest.TestCase):
    def test_matload_on_one_and_two_ranks_gives_kg_mtx_rounded_to_double(self):
        if not MPIRUN:
            self.skipTest("mpirun is not installed (openmpi-bin)")
        # The unit square; a zero area (inf and nan); -0 entries; a Gmsh plate with a hole.
        for nom, msh in [("carre", os.path.join(CAS, "carre", "maillage.msh")),
                         ("surface_nulle", os.path.join(CAS, "surface_nulle", "maillage.msh")),
                         ("moins_zero", os.path.join(CAS, "moins_zero", "maillage.msh")),
                         ("plaque_trouee", os.path.join(racine, "examples", "plaque_trouee", "maillage.msh"))]:
            d = scratch("chargement_" + nom)
            shutil.copy(msh, os.path.join(d, "maillage.msh"))
            r = kgvorn_dans(d, "--mtx", "--petsc")
            self.assertEqual(r.returncode, 0, r.stderr)
            for n in (1, 2):
                with self.subTest(maillage=nom, rangs=n):
                    r = mpirun(n, sys.executable, os.path.abspath(__file__), "--rang", d)
                    sortie = r.stdout.decode()
                    self.assertEqual(r.returncode, 0, sortie + r.stderr.decode())
                    self.assertEqual(sortie.count(" ok\n"), n, sortie)


class Exemple(unittest.TestCase):
    def test_quarter_plate_on_two_ranks_is_the_direct_solve_within_1e_10(self):
        if not MPIRUN:
            self.skipTest("mpirun is not installed (openmpi-bin)")
        gmsh = shutil.which("gmsh")
        if not gmsh:
            self.skipTest("gmsh is not installed")
        d = scratch("exemple")
        resoudre.quart.mailler(0.0168, d, gmsh)
        r = kgvorn_dans(d, "--petsc")
        self.assertEqual(r.returncode, 0, r.stderr)
        r = mpirun(2, sys.executable, os.path.join(racine, "examples", "petsc", "resoudre.py"), d)
        sortie = r.stdout.decode()
        print(sortie, end="")
        self.assertEqual(r.returncode, 0, sortie + r.stderr.decode())
        self.assertIn("2 rangs ; 20", sortie)
        ecart = re.search(r"^ecart au solveur direct = (\S+)$", sortie, re.M)
        self.assertIsNotNone(ecart, sortie)
        self.assertLessEqual(float(ecart.group(1)), 1e-10)
        kt = float(re.search(r"^K_t = (\S+) ", sortie, re.M).group(1))
        self.assertAlmostEqual(kt, resoudre.quart.howland(0.2), delta=0.05)


if __name__ == "__main__":
    if "--rang" in sys.argv:
        sys.exit(rang(sys.argv[sys.argv.index("--rang") + 1]))
    resultat = unittest.main(exit=False).result
    # Every test skipped: status 77, which CTest reports as skipped.
    if resultat.wasSuccessful() and resultat.testsRun == len(resultat.skipped):
        sys.exit(77)
    sys.exit(0 if resultat.wasSuccessful() else 1)
