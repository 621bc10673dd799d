"""Traction of a tall plate on its support springs, checked against the exact uniaxial state.

The plate of this folder, 1 x 4 (maillage.msh, meshed by gmsh from plaque.geo), stands on
the springs that kgvorn ties to the nodes of its bottom edge, and its top edge is pulled by
a uniform traction. kgvorn assembles the stiffness matrix and writes it twice: kg.vorn
(6 significant digits) and, with --mtx, kg.mtx (full precision). This script loads each,
holds the ground, applies the load, solves, and prints the equilibrium residual of each
solution: how far the reactions of the springs and of the held node are from balancing the
load, relative to the load. It checks that the residual from kg.mtx is within 1e-12 and that
away from the supports the plate is in the uniaxial state of plane stress: strain
eps_y = sigma / E and eps_x = -nu sigma / E, within 1 %. It prints the comparison, draws the
deformed plate over the undeformed one in "traction.png" in the current folder, and ends
with status 0 only when both checks hold.

Run, once the program is built (cmake -S . -B build && cmake --build build):

    /usr/bin/python3 examples/traction/traction.py build/kgvorn

Needs numpy, scipy and matplotlib (Debian: python3-numpy python3-scipy python3-matplotlib).
"""
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
import scipy.sparse.linalg

ici = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ici, "..", "..", "python"))
import kgvorn  # noqa: E402

E, nu = 2e11, 0.36          # the program's material, unit thickness
sigma = 1e8                 # the traction on the top edge, Pa
tolerance = 0.01           # of the strains
equilibre = 1e-12          # of the equilibrium residual from kg.mtx


def main(programme):
    # 1. Mesh: the plate as the program reads it.
    msh = os.path.join(ici, "maillage.msh")
    m = kgvorn.lire_msh(msh)
    xy, tri, bord = m.xy, m.triangles - 1, m.bord - 1    # 0-based from here on
    n, b = len(xy), len(bord)
    W, H = xy[:, 0].max(), xy[:, 1].max()
    print("1. mesh       %d nodes, %d triangles, %d nodes on y = 0, plate %g x %g"
          % (n, len(tri), b, W, H))

    # 2. Run: the program in a scratch folder, which it fills with its outputs; then
    # again with --mtx, which writes kg.mtx and leaves kg.vorn as it is.
    with tempfile.TemporaryDirectory(prefix="kgvorn-traction-") as dossier:
        shutil.copy(msh, dossier)
        for options in ([], ["--mtx"]):
            run = subprocess.run([os.path.abspath(programme)] + options, cwd=dossier,
                                 capture_output=True, stdin=subprocess.DEVNULL)
            if run.returncode != 0:
                sys.exit("kgvorn %sfailed (status %d): %s"
                         % ("".join(o + " " for o in options), run.returncode,
                            run.stderr.decode("latin-1").strip()))
        print("2. run        kgvorn, kgvorn --mtx: %s"
              % run.stdout.decode("latin-1").split("\n")[-3].strip())

        # 3. Load: k, of order 2n + b, from each file. Node k owns dofs 2k, 2k + 1 (x, y;
        # 0-based from here), the spring of the m-th node of bord dof 2n + m.
        fichiers = ("kg.vorn", "kg.mtx")
        Ks = [kgvorn.lire_kg(os.path.join(dossier, f)) for f in fichiers]
    for f, K in zip(fichiers, Ks):
        print("3. load       %-8s k: order %d, %d stored entries" % (f, K.shape[0], K.nnz))
        assert K.shape == (2 * n + b, 2 * n + b)

    # 4. Constrain: each spring's own dof is the ground, held at 0; one node of the
    # bottom edge is held in x, so that the plate neither slides nor turns.
    coin = bord[np.argmin(xy[bord, 0])]
    tenus = np.r_[2 * n + np.arange(b), 2 * coin]
    libres = np.setdiff1d(np.arange(2 * n + b), tenus)
    print("4. constrain  %d springs grounded, node %d held in x (at x = %g)"
          % (b, coin + 1, xy[coin, 0]))

    # 5. Load case: the uniform traction sigma on the top edge, as consistent nodal forces:
    # each edge of length l on y = H gives sigma l / 2 to each of its two nodes, in y.
    F = np.zeros(2 * n + b)
    haut = np.abs(xy[:, 1] - H) <= 1e-9 * H
    for t in tri:
        for p, q in ((t[0], t[1]), (t[1], t[2]), (t[2], t[0])):
            if haut[p] and haut[q]:
                l = abs(xy[p, 0] - xy[q, 0])
                F[2 * p + 1] += sigma * l / 2
                F[2 * q + 1] += sigma * l / 2
    print("5. load case  sigma = %g Pa on %d top nodes, total %g N (sigma W = %g N)"
          % (sigma, haut.sum(), F.sum(), sigma * W))

    # 6. Solve K u = F on the free dofs, with each file's k. The reactions are K u - F on
    # the held dofs: the springs' (in y) and the held node's (in x). In equilibrium they
    # balance the load; what they miss, relative to the load, is the residual. (kg.vorn's
    # k is printed to 6 digits: its rows balance to about 1e-6 of their terms.)
    us = []
    for f, K in zip(fichiers, Ks):
        u = np.zeros(2 * n + b)
        u[libres] = scipy.sparse.linalg.spsolve(K[libres][:, libres].tocsc(), F[libres])
        R = K @ u - F
        ressorts, rx = R[2 * n:].sum(), R[2 * coin]
        residu = np.hypot(ressorts + F[1::2].sum(), rx + F[0::2].sum()) / np.abs(F).sum()
        print("6. solve      %-8s max |u| = %.6g m; the springs take %.9g N; equilibrium "
              "residual %.1e" % (f, np.abs(u[:2 * n]).max(), -ressorts, residu))
        us.append(u)

    # 7. Compare: the constant strain of each triangle whose centroid lies in the upper
    # half, two widths and more above the springs, with the uniaxial state.
    x, y = xy[tri, 0], xy[tri, 1]
    # Gradients of the linear shape functions: dN_i/dx = (y_j - y_k) / 2A, and so on.
    b_ = np.stack([y[:, 1] - y[:, 2], y[:, 2] - y[:, 0], y[:, 0] - y[:, 1]], axis=1)
    c_ = np.stack([x[:, 2] - x[:, 1], x[:, 0] - x[:, 2], x[:, 1] - x[:, 0]], axis=1)
    A2 = (x[:, 1] - x[:, 0]) * (y[:, 2] - y[:, 0]) - (x[:, 2] - x[:, 0]) * (y[:, 1] - y[:, 0])
    loin = y.mean(axis=1) >= H / 2
    ey0, ex0 = sigma / E, -nu * sigma / E
    print("7. compare    %d triangles with centroid y >= %g:" % (loin.sum(), H / 2))
    print("              %-8s %-8s %12s %12s %12s %10s"
          % ("", "", "exact", "min", "max", "max dev"))
    pire = 0.0
    for f, u in zip(fichiers, us):
        ux, uy = u[0:2 * n:2], u[1:2 * n:2]
        ex = (b_ * ux[tri]).sum(axis=1) / A2
        ey = (c_ * uy[tri]).sum(axis=1) / A2
        gxy = ((c_ * ux[tri]) + (b_ * uy[tri])).sum(axis=1) / A2
        for nom, v, v0 in (("eps_y", ey[loin], ey0), ("eps_x", ex[loin], ex0)):
            ecart = np.abs(v / v0 - 1).max()
            pire = max(pire, ecart)
            print("              %-8s %-8s %12.6g %12.6g %12.6g %9.3f %%"
                  % (f, nom, v0, v.min(), v.max(), 100 * ecart))
        print("              %-8s %-8s %12.6g %12.6g %12.6g %9.3f %% of sigma/E" % (
            f, "gamma_xy", 0, gxy[loin].min(), gxy[loin].max(),
            100 * np.abs(gxy[loin]).max() / ey0))
        pire = max(pire, np.abs(gxy[loin]).max() / ey0)
    ok = pire <= tolerance and residu <= equilibre

    # 8. Draw the deformed plate over the undeformed one, the springs and the load
    # (kg.mtx's solution, the last).
    dessiner(xy, tri, ux, uy, bord, haut, W, H,
             "%d nodes, %d triangles\n%d springs\n\nfor y >= %g, strains\nwithin %.2f %% of\n"
             "eps_y = sigma / E\neps_x = -nu sigma / E" % (n, len(tri), b, H / 2, 100 * pire))
    print("8. draw       traction.png")
    print("the strains are %s the uniaxial state within %g %% (worst %.3f %%); the "
          "equilibrium residual from kg.mtx is %s %g"
          % ("those of" if pire <= tolerance else "NOT those of", 100 * tolerance, 100 * pire,
             "within" if residu <= equilibre else "NOT within", equilibre))
    return 0 if ok else 1


def dessiner(xy, tri, ux, uy, bord, haut, W, H, bilan):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from matplotlib.tri import Triangulation

    # Displacements magnified so that the top rises by a quarter of the height.
    echelle = float("%.1g" % (0.25 * H / np.abs(uy).max()))
    fig, ax = plt.subplots(figsize=(4.8, 5.6), dpi=72)
    ax.plot([0, W, W, 0, 0], [0, 0, H, H, 0], color="0.55", lw=1, ls="--",
            label="undeformed")
    ax.triplot(Triangulation(xy[:, 0] + echelle * ux, xy[:, 1] + echelle * uy, tri),
               color="tab:blue", lw=0.35)
    ax.plot([], [], color="tab:blue", lw=1, label="deformed, x %.0f" % echelle)
    # The springs below the bottom nodes, on the ground; the traction above the top.
    r = 0.08 * W
    for k in bord:
        x0, y0 = xy[k, 0] + echelle * ux[k], echelle * uy[k]
        ax.plot(x0 + 0.25 * r * np.array([0, 0, 1, -1, 1, -1, 0, 0]),
                np.linspace(y0, -r, 8), color="tab:green", lw=0.8)
    ax.plot([-0.1 * W, 1.1 * W], [-r, -r], color="tab:green", lw=2, label="springs, ground")
    for k in np.flatnonzero(haut)[::2]:
        x0, y0 = xy[k, 0] + echelle * ux[k], H + echelle * uy[k]
        ax.annotate("", xy=(x0, y0 + 2.5 * r), xytext=(x0, y0),
                    arrowprops=dict(arrowstyle="->", color="tab:red", lw=0.8))
    ax.plot([], [], color="tab:red", lw=1, label="traction %g Pa" % sigma)
    ax.set_aspect("equal")
    ax.set_xlim(-0.2 * W, 1.2 * W)
    ax.set_ylim(-2 * r, 1.25 * H + 4 * r)
    ax.legend(loc="lower left", fontsize=8, frameon=False, bbox_to_anchor=(1.02, 0.45))
    ax.text(1.06, 0.42, bilan, transform=ax.transAxes, fontsize=8, va="top")
    ax.set_title("a 1 x 4 plate pulled on its springs", fontsize=9)
    ax.tick_params(labelsize=7)
    fig.tight_layout()
    fig.savefig("traction.png", metadata={"Software": None})
    plt.close(fig)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: python3 %s PATH/TO/kgvorn" % sys.argv[0])
    sys.exit(main(sys.argv[1]))
