"""The quarter plate with a hole of plaque.geo under tension along x: its mesh, its loads,
its held degrees of freedom and its stress concentration factor K_t.

Provisional: the interface that examples/petsc/resoudre.py imports, until the example of
this folder brings its own.
"""
import os
import subprocess

import numpy as np

A, W2, L2 = 1.0, 5.0, 20.0  # hole radius, half-width, half-length

ICI = os.path.dirname(os.path.abspath(__file__))


def mailler(h, dossier, gmsh="gmsh"):
    """Mesh plaque.geo with element size h (at the hole; 10 h far away) into
    dossier/maillage.msh, Gmsh 1.0 ASCII; return its path."""
    os.makedirs(dossier, exist_ok=True)
    sortie = os.path.join(dossier, "maillage.msh")
    subprocess.run([gmsh, "-2", "-format", "msh1", "-setnumber", "h", repr(float(h)),
                    os.path.join(ICI, "plaque.geo"), "-o", sortie],
                   check=True, stdout=subprocess.DEVNULL)
    return sortie


def forces(xy, triangles, sigma):
    """The consistent nodal forces (length 2n, x then y of each node) of the traction sigma
    along x on the edge x = L2, unit thickness: half of each edge's sigma x length to each of
    its two nodes. triangles are 1-based, as kgvorn.lire_msh gives them."""
    f = np.zeros(2 * len(xy))
    t = np.asarray(triangles) - 1
    sur = xy[:, 0] == L2
    for p, q in ((0, 1), (1, 2), (2, 0)):
        a, b = t[:, p], t[:, q]
        bord = sur[a] & sur[b]
        moitie = 0.5 * sigma * np.abs(xy[b[bord], 1] - xy[a[bord], 1])
        np.add.at(f, 2 * a[bord], moitie)
        np.add.at(f, 2 * b[bord], moitie)
    return f


def tenus(xy):
    """The degrees of freedom (0-based, 2k for u_x of node k) that the plate's symmetry line
    x = 0 holds: u_x of its nodes. Those of y = 0 are held by kgvorn's springs."""
    return 2 * np.flatnonzero(xy[:, 0] == 0)


def kt(xy, triangles, u, sigma, E, nu, deformations_planes=False):
    """sigma_xx / sigma at (0, A), the top of the hole: the constant stresses of the
    triangles that share the node there, weighted by their areas. u holds at least the 2n
    node displacements; triangles are 1-based."""
    t = np.asarray(triangles) - 1
    noeud = np.flatnonzero((xy[:, 0] == 0) & (np.abs(xy[:, 1] - A) < 1e-12))
    if len(noeud) != 1:
        raise ValueError("no single node at (0, %g)" % A)
    autour = t[np.any(t == noeud[0], axis=1)]
    x, y = xy[autour, 0], xy[autour, 1]
    d2 = (x[:, 1] - x[:, 0]) * (y[:, 2] - y[:, 0]) - (x[:, 2] - x[:, 0]) * (y[:, 1] - y[:, 0])
    b = np.stack([y[:, 1] - y[:, 2], y[:, 2] - y[:, 0], y[:, 0] - y[:, 1]], axis=1) / d2[:, None]
    c = np.stack([x[:, 2] - x[:, 1], x[:, 0] - x[:, 2], x[:, 1] - x[:, 0]], axis=1) / d2[:, None]
    ux, uy = u[2 * autour], u[2 * autour + 1]
    exx, eyy = np.sum(b * ux, axis=1), np.sum(c * uy, axis=1)
    if deformations_planes:
        E, nu = E / (1 - nu * nu), nu / (1 - nu)
    sxx = E / (1 - nu * nu) * (exx + nu * eyy)
    aires = np.abs(d2) / 2
    return float(np.sum(sxx * aires) / np.sum(aires) / sigma)


def howland(d_sur_w):
    """K_t of a circular hole of diameter d across a strip of width w under tension, on the
    gross stress: the polynomial fit of Howland's series on the net section,
    3 - 3.13 r + 3.66 r^2 - 1.53 r^3, divided by 1 - r (r = d / w)."""
    r = d_sur_w
    return (3.0 - 3.13 * r + 3.66 * r ** 2 - 1.53 * r ** 3) / (1.0 - r)
