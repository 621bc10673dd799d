"""The quarter plate with a hole of examples/kirsch, solved by PETSc on several MPI ranks.

kgvorn --petsc writes the stiffness matrix K in PETSc's own binary format, kg.petsc, which
MatLoad reads in parallel, each rank taking its own rows. This script takes the folder of
such a run (kg.petsc, and maillage.msh and maillage.vorn for the coordinates, the triangles
and the loads) and, on every rank:

  1. mesh       reads the node coordinates and the triangles;
  2. load       loads K (MatLoad, through MPI-IO), each rank the rows of its share of the
                nodes;
  3. constrain  holds the springs' far ends, the ground (the plate's own 2n rows and
                columns kept, in blocks of 2: MatCreateSubMatrix), and the plate's own held
                degrees of freedom, u_x on its symmetry line x = 0 (MatZeroRowsColumns);
  4. load case  the traction sigma on the edge x = 20, as consistent nodal forces;
  5. solve      CG preconditioned by GAMG, given the plate's rigid-body modes (from the
                coordinates) as its near-null space;
  6. check      the residual; K_t, the stress at the top of the hole over sigma, against
                the finite-width value; and, where a direct solve fits (up to 150,000 nodes
                unless told), the direct solve of scipy on rank 0, which prints
                "ecart au solveur direct = <relative difference>" and must be within 1e-10.
It prints the time of each phase, the iteration count and the residual, and ends with
status 1 when CG did not converge or the difference to the direct solve is too large.

Run from the top of the sources, once kgvorn is built (see the README of this folder for a
build that holds a million nodes): a plate of 20,000 nodes, on 2 ranks,

    /usr/bin/python3 -c 'import sys; sys.path.insert(0, "examples/kirsch"); import quart; quart.mailler(0.0168, "plaque")'
    (cd plaque && ../build/kgvorn --petsc)
    mpirun -n 2 /usr/bin/python3 examples/petsc/resoudre.py plaque

(as root, mpirun also needs --allow-run-as-root). Options: --mtx reads K from kg.mtx on
rank 0 instead (kgvorn --mtx), which hands each rank its rows; --direct N solves with scipy
too up to N nodes (0: never); any other, such as -ksp_monitor or -log_view, goes to PETSc.
Needs numpy, scipy, petsc4py, and mpi4py for --mtx (Debian: python3-numpy python3-scipy
python3-petsc4py python3-mpi4py openmpi-bin).
"""
import glob
import os
import sys
import time

import numpy as np

ici = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ici, "..", "kirsch"))
sys.path.insert(0, os.path.join(ici, "..", "..", "python"))
import quart  # noqa: E402

E, nu = 2e11, 0.36      # kgvorn's material, plane stress, unit thickness
sigma = 1e8             # the traction on x = L2, Pa
rtol = 1e-12            # of CG's residual, relative to the load
ecart_max = 1e-10       # to the direct solve
direct_max = 150000     # nodes: beyond, scipy's direct solve takes too long and too much memory


def arguments(argv):
    """The folder, --mtx, --direct N; the rest goes to PETSc (-ksp_monitor, -log_view...)."""
    dossier, mtx, limite, petsc = None, False, direct_max, []
    i = 0
    while i < len(argv):
        a = argv[i]
        if a == "--mtx":
            mtx = True
        elif a == "--direct" and i + 1 < len(argv):
            limite = int(argv[i + 1])
            i += 1
        elif dossier is None and not a.startswith("-"):
            dossier = a
        else:
            petsc.append(a)
        i += 1
    if dossier is None:
        sys.exit("usage: mpirun -n N python3 resoudre.py DOSSIER [--mtx] [--direct NOEUDS] "
                 "[options de PETSc]")
    return dossier, mtx, limite, petsc


def trouver_petsc4py():
    """The module petsc4py, not initialised. Debian's python3-petsc4py looks for its PETSc
    build under /usr/lib/petsc, which only a PETSc development package sets up: without it,
    its real, 32-bit-index build is taken."""
    try:
        import petsc4py
    except ImportError:
        sys.path += sorted(glob.glob("/usr/lib/petscdir/petsc3*/*-real/lib/python3/dist-packages"))
        import petsc4py
    return petsc4py


def importer_petsc(options):
    """petsc4py's PETSc, initialised with `options`."""
    trouver_petsc4py().init([sys.argv[0]] + options)
    from petsc4py import PETSc
    return PETSc


def lire_noeuds(chemin):
    """The node coordinates of a Gmsh 1.0 file that kgvorn has read, (n, 2) float64, node k in
    row k - 1: the $NOD section parsed as one block of numbers (kgvorn.lire_msh, which checks
    every token in Python, takes half a minute at a million nodes)."""
    with open(chemin, "rb") as f:
        texte = f.read()
    debut = texte.index(b"$NOD") + 4
    bloc = np.fromstring(texte[debut:texte.index(b"$ENDNOD", debut)], sep=" ")
    n = int(bloc[0])
    noeuds = bloc[1:1 + 4 * n].reshape(n, 4)
    xy = np.empty((n, 2))
    xy[noeuds[:, 0].astype(np.int64) - 1] = noeuds[:, 1:3]
    return xy


def lire_triangles(chemin):
    """The triangles of maillage.vorn, (m, 3), as 0-based node indices (quart's)."""
    with open(chemin, "rb") as f:
        return np.fromstring(f.read(), dtype=np.int64, sep=" ").reshape(-1, 4)[:, 1:] - 1


def lire_petsc(chemin):
    """kg.petsc as a scipy.sparse CSR matrix of float64."""
    import scipy.sparse
    with open(chemin, "rb") as f:
        tete = np.fromfile(f, ">i4", 4)
        lignes, colonnes, termes = (int(v) for v in tete[1:])
        longueurs = np.fromfile(f, ">i4", lignes)
        col = np.fromfile(f, ">i4", termes)
        val = np.fromfile(f, ">f8", termes)
    debut = np.zeros(lignes + 1, np.int64)
    np.cumsum(longueurs, out=debut[1:])
    return scipy.sparse.csr_matrix((val.astype(np.float64), col.astype(np.int32), debut),
                                   shape=(lignes, colonnes))


def ordre_de(chemin):
    """The order of the matrix of kg.petsc or kg.mtx, from its header."""
    with open(chemin, "rb") as f:
        if chemin.endswith(".petsc"):
            return int(np.fromfile(f, ">i4", 4)[1])
        f.readline()
        f.readline()
        return int(f.readline().split()[0])


def charger_mtx(PETSc, chemin, comm, lignes):
    """K from kg.mtx, read on rank 0 (kgvorn.lire_mtx) and handed out, each rank its
    `lignes` rows."""
    import kgvorn
    mpi = comm.tompi4py()
    parts = mpi.gather(lignes, root=0)
    if comm.getRank() == 0:
        K = kgvorn.lire_mtx(chemin).tocsr()
        bornes = np.cumsum([0] + parts)
        for r in range(comm.getSize()):
            a, b = K.indptr[bornes[r]], K.indptr[bornes[r + 1]]
            morceau = (K.indptr[bornes[r]:bornes[r + 1] + 1] - a, K.indices[a:b], K.data[a:b])
            if r == 0:
                mien = morceau
                continue
            for t in morceau:
                t = np.ascontiguousarray(t)
                mpi.send((t.size, t.dtype.str), dest=r)
                mpi.Send(t, dest=r)
    else:
        mien = []
        for _ in range(3):
            taille, genre = mpi.recv(source=0)
            mien.append(np.empty(taille, genre))
            mpi.Recv(mien[-1], source=0)
    ip, ix, v = mien
    ordre = sum(parts) if comm.getRank() == 0 else None
    ordre = mpi.bcast(ordre, root=0)
    return PETSc.Mat().createAIJ(((lignes, ordre), (lignes, ordre)), comm=comm,
                                 csr=(ip.astype(PETSc.IntType), ix.astype(PETSc.IntType), v))


def main():
    dossier, par_mtx, limite, options = arguments(sys.argv[1:])
    PETSc = importer_petsc(options)
    comm = PETSc.COMM_WORLD
    rang, nb = comm.getRank(), comm.getSize()

    def dire(texte):
        if rang == 0:
            print(texte, flush=True)

    temps = {}
    debut = time.perf_counter()

    def phase(nom, t0):
        comm.barrier()
        temps[nom] = time.perf_counter() - t0
        return time.perf_counter()

    # 1. Mesh: every rank reads the coordinates and the triangles; its share is the nodes
    # a0 ... a1 - 1 (0-based), whose rows of K (2 a node) it holds; the last rank holds the
    # springs' rows too. No node's two rows are cut apart.
    t = time.perf_counter()
    xy = lire_noeuds(os.path.join(dossier, "maillage.msh"))
    tri = lire_triangles(os.path.join(dossier, "maillage.vorn"))
    n = len(xy)
    a0, a1 = n * rang // nb, n * (rang + 1) // nb
    t = phase("maillage", t)

    # 2. Load: K of order 2n + b, the b springs' far ends after the nodes.
    fichier = os.path.join(dossier, "kg.mtx" if par_mtx else "kg.petsc")
    ordre = ordre_de(fichier)
    b = ordre - 2 * n
    lignes = 2 * (a1 - a0) + (b if rang == nb - 1 else 0)
    if par_mtx:
        K = charger_mtx(PETSc, fichier, comm, lignes)
    else:
        K = PETSc.Mat().create(comm=comm)
        K.setSizes(((lignes, ordre), (lignes, ordre)))
        K.setType(PETSc.Mat.Type.AIJ)
        K.load(PETSc.Viewer().createMPIIO(fichier, "r", comm=comm))
    t = phase("chargement", t)
    dire("%d rangs ; %d noeuds, %d ressorts : K d'ordre %d, %d termes, lu dans %s"
         % (nb, n, b, ordre, K.getInfo(PETSc.Mat.InfoType.GLOBAL_SUM)["nz_used"],
            os.path.basename(fichier)))

    # 3. Constrain. A spring's far end, held, leaves to the plate only the spring's
    # stiffness, already on its node's diagonal: the plate's own 2n rows and columns are
    # kept, in blocks of a node's two degrees of freedom (so that GAMG takes a node's x and
    # y together: K itself, of odd order when b is, cannot be loaded in such blocks). Then
    # the plate's held degrees of freedom, rows and columns zeroed with a 1 on the diagonal.
    plaque = PETSc.IS().createStride(2 * (a1 - a0), first=2 * a0, step=1, comm=comm)
    plaque.setBlockSize(2)
    Kp = K.createSubMatrix(plaque, plaque)
    K.destroy()
    tenus = quart.tenus(xy)
    Kp.zeroRowsColumns(tenus[(tenus >= 2 * a0) & (tenus < 2 * a1)].astype(PETSc.IntType), diag=1.0)

    # 4. Load case: the traction on x = L2, nothing on the held degrees of freedom.
    f = quart.forces(xy, tri, sigma)
    f[tenus] = 0
    charge, u = Kp.createVecs()
    charge.setArray(f[2 * a0:2 * a1])

    # 5. Solve: the rigid-body modes of the plate (two translations, one rotation) from
    # the coordinates of each rank's nodes.
    coords = PETSc.Vec().createWithArray(np.ascontiguousarray(xy[a0:a1].ravel()), bsize=2, comm=comm)
    Kp.setNearNullSpace(PETSc.NullSpace().createRigidBody(coords))
    ksp = PETSc.KSP().create(comm=comm)
    ksp.setOperators(Kp)
    ksp.setType(PETSc.KSP.Type.CG)
    ksp.getPC().setType(PETSc.PC.Type.GAMG)
    ksp.setNormType(PETSc.KSP.NormType.UNPRECONDITIONED)
    ksp.setTolerances(rtol=rtol, atol=0.0, max_it=2000)
    ksp.setFromOptions()
    t = phase("contraintes", t)
    ksp.setUp()
    t = phase("preparation", t)
    ksp.solve(charge, u)
    t = phase("resolution", t)
    temps["total"] = time.perf_counter() - debut

    r = charge.duplicate()
    Kp.mult(u, r)
    r.aypx(-1.0, charge)
    residu = r.norm() / charge.norm()
    iterations, raison = ksp.getIterationNumber(), ksp.getConvergedReason()

    # 6. Check, on rank 0, with the whole displacement gathered there.
    vers_0, u0 = PETSc.Scatter().toZero(u)
    vers_0.scatter(u, u0)
    dire("phases (s) : " + ", ".join("%s %.2f" % (k, v) for k, v in temps.items()))
    dire("CG + GAMG : %d iterations, residu relatif %.3g (%s)"
         % (iterations, residu, "converge" if raison > 0 else "NON CONVERGE, raison %d" % raison))
    echec = raison <= 0
    if rang == 0 and not echec:
        ud = u0.getArray()
        k = quart.kt(xy, tri, ud, sigma, E, nu)
        dire("K_t = %.4f en (0, %g) ; largeur finie (Howland) %.4f"
             % (k, quart.A, quart.howland(2 * quart.A / (2 * quart.W2))))
        if n <= limite:
            import scipy.sparse.linalg
            t = time.perf_counter()
            if par_mtx:
                import kgvorn
                Kd = kgvorn.lire_mtx(fichier)
            else:
                Kd = lire_petsc(fichier)
            Kd = Kd.tocsr()[:2 * n, :2 * n].tocsc()
            libres = np.setdiff1d(np.arange(2 * n), tenus)
            direct = np.zeros(2 * n)
            direct[libres] = scipy.sparse.linalg.spsolve(Kd[libres][:, libres], f[libres])
            ecart = np.linalg.norm(ud - direct) / np.linalg.norm(direct)
            dire("solveur direct (scipy, rang 0) : %.2f s" % (time.perf_counter() - t))
            dire("ecart au solveur direct = %.3g" % ecart)
            echec = echec or not ecart <= ecart_max
    return 1 if echec else 0


if __name__ == "__main__":
    sys.exit(main())
