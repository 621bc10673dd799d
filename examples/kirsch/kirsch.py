"""The plate with a circular hole under uniaxial tension: the stress concentration K_t at the
hole's top, on four meshes, each with half the element size at the hole of the one before.

The quarter plate of plaque.geo (hole radius a = 1, half-width W/2 = 5, half-length L/2 = 20;
the model in quart.py) is held by its symmetry lines: u_x = 0 on x = 0, and on y = 0 the
springs that kgvorn ties to the nodes there, their far ends held. A traction sigma pulls the
edge x = 20, as consistent nodal forces. For each mesh the script meshes plaque.geo with
gmsh, runs kgvorn --mtx in a scratch folder, loads kg.mtx, solves, and takes sigma_xx at
(0, a) from the constant stresses of the triangles there (their mean, weighted by area). It
prints a table: nodes, h/a, K_t = sigma_xx / sigma, its distance to the finite-width closed
form (Howland's solution as the stress-concentration tables give it) and to Kirsch's 3 for
the infinite plate; then the value K_t converges to (the straight line K_t = K_inf + C h
through the four), how far each mesh is from it, and the order that gives. It draws
"kirsch.png" in the current folder (sigma_xx around the hole on the finest mesh; K_t
against h) and ends with the line "K_t = <value>" of the finest mesh.

With the default sizes (h/a from 0.08 down to 0.01; 56,290 nodes for the finest) it ends with
status 0 when the error against K_inf halves with h at every step (first order: each ratio
between 1.5 and 3) and the finest mesh is within 1 % of K_inf. The second argument sets
another finest size (the sizes are 8, 4, 2 and 1 times it); a coarser one stops short of the
meshes where that holds, and both are then reported, not required.

    /usr/bin/python3 examples/kirsch/kirsch.py build/kgvorn [FINEST_H]

Needs gmsh, numpy, scipy and matplotlib (Debian: gmsh python3-numpy python3-scipy
python3-matplotlib).
"""
import os
import shutil
import subprocess
import sys
import tempfile

import numpy as np
import scipy.sparse.linalg

ici = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, ici)
sys.path.insert(0, os.path.join(ici, "..", "..", "python"))
import kgvorn  # noqa: E402
import quart  # noqa: E402

E, nu = 2e11, 0.36        # kgvorn's material, unit thickness
sigma = 1e8               # the traction on x = L2, Pa
FIN = 0.01                # the finest element size at the hole, by default (x a)
BUT = 0.01                # the finest mesh's distance to K_inf, with the default sizes


def resoudre(programme, h, dossier):
    """One mesh: mesh, run, load, constrain, load case, solve. Returns the mesh, its
    displacements and the equilibrium residual."""
    # 1. Mesh.
    quart.mailler(h, dossier, shutil.which("gmsh") or "gmsh")
    # 2. Run: kgvorn --mtx writes kg.mtx there.
    run = subprocess.run([os.path.abspath(programme), "--mtx"], cwd=dossier,
                         capture_output=True, stdin=subprocess.DEVNULL)
    if run.returncode != 0:
        sys.exit("kgvorn --mtx failed on the mesh of h = %g (status %d): %s"
                 % (h, run.returncode, run.stderr.decode("latin-1").strip()))
    # 3. Load. Node k owns dofs 2k, 2k + 1 (0-based), the m-th spring 2n + m.
    m = kgvorn.lire_msh(os.path.join(dossier, "maillage.msh"))
    K = kgvorn.lire_kg(os.path.join(dossier, "kg.mtx"))
    xy, tri = m.xy, m.triangles - 1
    n, b = len(xy), len(m.bord)
    # 4. Constrain: the springs' far ends (the symmetry line y = 0 stands on them), and
    # u_x on x = 0.
    tenus = np.r_[quart.tenus(xy), 2 * n + np.arange(b)]
    libres = np.setdiff1d(np.arange(2 * n + b), tenus)
    # 5. Load case: the traction on x = L2.
    F = np.zeros(2 * n + b)
    F[:2 * n] = quart.forces(xy, tri, sigma)
    # 6. Solve. The matrix is symmetric positive definite: SuperLU pivots on its diagonal,
    # in an ordering of its own pattern (ten times faster here than its defaults). The
    # reactions on the held dofs balance the load.
    u = np.zeros(2 * n + b)
    u[libres] = scipy.sparse.linalg.splu(
        K[libres][:, libres].tocsc(), permc_spec="MMD_AT_PLUS_A", diag_pivot_thresh=0.0,
        options=dict(SymmetricMode=True)).solve(F[libres])
    R = K @ u - F
    residu = np.hypot(R[tenus[tenus < 2 * n]].sum() + F[0::2].sum(),
                      R[2 * n:].sum() + F[1:2 * n:2].sum()) / np.abs(F).sum()
    return xy, tri, u, residu


def main(programme, fin=FIN):
    tailles = [8 * fin, 4 * fin, 2 * fin, fin]
    kt_howland = quart.howland(2 * quart.A / (2 * quart.W2))
    print("quarter plate, hole a = %g, W/2 = %g, L/2 = %g (d/W = %g); sigma = %g Pa; "
          "E = %g Pa, nu = %g" % (quart.A, quart.W2, quart.L2, quart.A / quart.W2, sigma, E, nu))
    print("finite-width closed form (Howland, gross stress): K_t = %.4f; infinite plate "
          "(Kirsch): 3" % kt_howland)
    print()
    print("%8s %8s %9s %12s %12s %12s" % ("nodes", "h/a", "K_t", "vs Howland", "vs Kirsch 3",
                                          "residual"))
    kts, noeuds = [], []
    with tempfile.TemporaryDirectory(prefix="kgvorn-kirsch-") as racine:
        for h in tailles:
            dossier = os.path.join(racine, "h%g" % h)
            os.mkdir(dossier)
            xy, tri, u, residu = resoudre(programme, h, dossier)
            # 7. Compare: sigma_xx at the hole's top.
            k = quart.kt(xy, tri, u, sigma, E, nu)
            kts.append(k)
            noeuds.append(len(xy))
            print("%8d %8.4g %9.4f %+11.2f%% %+11.2f%% %12.1e"
                  % (len(xy), h / quart.A, k, 100 * (k / kt_howland - 1), 100 * (k / 3 - 1),
                     residu))
    # K_t = K_inf + C h through the four meshes (least squares); each error against K_inf
    # halves with h at first order.
    h = np.array(tailles) / quart.A
    C, kinf = np.polyfit(h, kts, 1)
    erreurs = kinf - np.array(kts)
    rapports = erreurs[:-1] / erreurs[1:]
    print()
    print("converged (K_t = K_inf + C h, least squares): K_inf = %.4f, C = %.3f; K_inf is "
          "%+.2f %% from Howland's, %+.2f %% from Kirsch's" % (
              kinf, C, 100 * (kinf / kt_howland - 1), 100 * (kinf / 3 - 1)))
    print("K_inf - K_t: %s; each over the next: %s (order %s)" % (
        ", ".join("%.4f" % e for e in erreurs), ", ".join("%.2f" % r for r in rapports),
        ", ".join("%.2f" % np.log2(r) if r > 0 else "-" for r in rapports)))
    ecart = erreurs[-1] / kinf
    premier = bool(np.all((rapports >= 1.5) & (rapports <= 3)))
    proche = ecart <= BUT
    print("first order in h: %s; the finest mesh (%d nodes) is %.2f %% from K_inf (%s 1 %%)%s"
          % ("yes" if premier else "NO", noeuds[-1], 100 * ecart,
             "within" if proche else "NOT within",
             "" if fin <= FIN else "; both are the claims of the default sizes, h/a down to %g"
             % FIN))
    # 8. Draw: sigma_xx around the hole on the finest mesh, and K_t against h.
    dessiner(xy, tri, quart.contraintes(xy, tri, u, E, nu)[:, 0] / sigma, h, kts, kinf, C,
             kt_howland, noeuds)
    print("drawn: kirsch.png")
    print("K_t = %.4f" % kts[-1])
    return 0 if fin > FIN or (premier and proche) else 1


def dessiner(xy, tri, sxx, h, kts, kinf, C, kt_howland, noeuds):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from matplotlib.tri import Triangulation

    fig, (ax, bx) = plt.subplots(1, 2, figsize=(10, 4.2), dpi=80,
                                 gridspec_kw=dict(width_ratios=[1.15, 1]))
    # The triangles near the hole, each in the colour of its own constant sigma_xx.
    pres = (xy[tri, 0].min(axis=1) < 4) & (xy[tri, 1].min(axis=1) < 4)
    t = Triangulation(xy[:, 0], xy[:, 1], tri[pres])
    image = ax.tripcolor(t, facecolors=sxx[pres], cmap="viridis", vmin=-0.2, vmax=3.2)
    fig.colorbar(image, ax=ax, label="sigma_xx / sigma", shrink=0.9)
    ax.set_xlim(0, 4)
    ax.set_ylim(0, 4)
    ax.set_aspect("equal")
    ax.set_xlabel("x / a")
    ax.set_ylabel("y / a")
    ax.annotate("K_t = %.3f" % kts[-1], xy=(0, 1), xytext=(0.6, 2.2), color="white",
                arrowprops=dict(arrowstyle="->", color="white"), fontsize=9)
    ax.set_title("sigma_xx near the hole, finest mesh (%d nodes)" % noeuds[-1], fontsize=9)
    # K_t against h, the straight line to h = 0, and the closed forms.
    hh = np.linspace(0, 1.1 * h[0], 50)
    bx.plot(hh, kinf + C * hh, color="0.6", lw=1, label="K_inf + C h, K_inf = %.3f" % kinf)
    bx.plot(h, kts, "o", color="tab:blue", label="kgvorn, CST stresses at (0, a)")
    for x, y, n in zip(h, kts, noeuds):
        bx.annotate("%d nodes" % n, (x, y), textcoords="offset points", xytext=(-6, -12),
                    ha="right", fontsize=7)
    bx.axhline(kt_howland, color="tab:red", ls="--", lw=1,
               label="Howland, finite width: %.3f" % kt_howland)
    bx.axhline(3, color="tab:green", ls=":", lw=1, label="Kirsch, infinite plate: 3")
    bx.set_xlim(0, 1.1 * h[0])
    bx.set_xlabel("h / a (element size at the hole)")
    bx.set_ylabel("K_t = sigma_xx(0, a) / sigma")
    bx.legend(fontsize=8, loc="lower left", frameon=False)
    bx.set_title("K_t converges at first order in h", fontsize=9)
    for a_ in (ax, bx):
        a_.tick_params(labelsize=8)
    fig.tight_layout()
    fig.savefig("kirsch.png", metadata={"Software": None})
    plt.close(fig)


if __name__ == "__main__":
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: python3 %s PATH/TO/kgvorn [FINEST_H]" % sys.argv[0])
    sys.exit(main(sys.argv[1], *(float(x) for x in sys.argv[2:])))
