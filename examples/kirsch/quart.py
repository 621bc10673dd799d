"""The quarter plate with a circular hole under uniaxial tension, as a model: its mesh, its
load, what the plate itself holds, the stress concentration read from a solution, and the
closed form of the finite-width plate. kirsch.py (beside it) uses it, and so may any solver:

    sys.path.insert(0, "path/to/examples/kirsch")
    import quart

Conventions: xy is the n x 2 array of node coordinates (node k of maillage.msh in row
k - 1), triangles the m x 3 array of corner indices, 0-BASED (kgvorn.lire_msh(...).triangles
- 1), and u the displacements, 0-based too: u[2k] and u[2k + 1] are u_x and u_y of row k
of xy (the dofs 2k + 1 and 2k + 2 of kg.mtx); the spring dofs 2n ... 2n + b - 1 that may
follow are the solver's to hold (at their far ends), as the symmetry line y = 0.
Needs numpy (Debian: python3-numpy); mailler needs gmsh.
"""
import os
import subprocess

import numpy as np

A, W2, L2 = 1.0, 5.0, 20.0       # hole radius, half-width, half-length (m)
GEO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "plaque.geo")


def mailler(h, dossier, gmsh="gmsh"):
    """Meshes plaque.geo with the element size h at the hole (10 h far from it) into
    dossier/maillage.msh (Gmsh 1.0 ASCII, as kgvorn reads it); returns that path."""
    chemin = os.path.join(dossier, "maillage.msh")
    r = subprocess.run([gmsh, "-2", "-format", "msh1", "-setnumber", "h", repr(float(h)),
                        GEO, "-o", chemin], capture_output=True, stdin=subprocess.DEVNULL)
    if r.returncode != 0 or not os.path.isfile(chemin):
        raise RuntimeError("gmsh failed on %s with h = %g (status %d): %s"
                           % (GEO, h, r.returncode, r.stderr.decode("latin-1").strip()[-500:]))
    return chemin


def _coins(xy, triangles):
    t = np.asarray(triangles)
    if t.ndim != 2 or t.shape[1] != 3 or len(t) == 0:
        raise ValueError("triangles must be an m x 3 array of corner indices")
    if t.min() < 0 or t.max() >= len(xy):
        raise ValueError("corner index %d outside 0 ... %d: triangles are 0-based here "
                         "(kgvorn.lire_msh(...).triangles - 1)"
                         % (t.min() if t.min() < 0 else t.max(), len(xy) - 1))
    return t


def _sur(v, c):
    """Where the coordinates v lie on the line at c, within the digits gmsh writes."""
    return np.abs(v - c) <= 1e-9 * L2


def forces(xy, triangles, sigma, epaisseur=1.0):
    """The consistent nodal forces of the uniform traction sigma (Pa, along x) on the edge
    x = L2: each edge of length l there gives sigma t l / 2 to each of its two nodes, in x.
    Returns an array of length 2n (0-based dofs); append zeros for the spring dofs."""
    t = _coins(xy, triangles)
    F = np.zeros(2 * len(xy))
    bord = _sur(xy[:, 0], L2)
    for p, q in ((0, 1), (1, 2), (2, 0)):
        a, b = t[:, p], t[:, q]
        cote = bord[a] & bord[b]
        l = np.abs(xy[b[cote], 1] - xy[a[cote], 1])
        np.add.at(F, 2 * a[cote], sigma * epaisseur * l / 2)
        np.add.at(F, 2 * b[cote], sigma * epaisseur * l / 2)
    return F


def tenus(xy):
    """The 0-based dofs that the plate itself holds: u_x of the nodes on x = 0 (the
    symmetry line of the whole plate across x)."""
    return 2 * np.flatnonzero(_sur(xy[:, 0], 0.0))


def matrice_d(E, nu, deformations_planes=False):
    """The 3 x 3 elasticity matrix D of sigma = D eps, eps = (eps_xx, eps_yy, gamma_xy)."""
    if deformations_planes:
        c = E / ((1 + nu) * (1 - 2 * nu))
        return c * np.array([[1 - nu, nu, 0], [nu, 1 - nu, 0], [0, 0, (1 - 2 * nu) / 2]])
    c = E / (1 - nu * nu)
    return c * np.array([[1, nu, 0], [nu, 1, 0], [0, 0, (1 - nu) / 2]])


def contraintes(xy, triangles, u, E, nu, deformations_planes=False):
    """The constant stress (sigma_xx, sigma_yy, tau_xy) of each triangle, m x 3."""
    t = _coins(xy, triangles)
    x, y = xy[t, 0], xy[t, 1]
    # Gradients of the linear shape functions: dN_i/dx = (y_j - y_k) / 2A, dN_i/dy =
    # (x_k - x_j) / 2A, (i, j, k) in turn; 2A signed, so either orientation gives the same.
    bx = np.stack([y[:, 1] - y[:, 2], y[:, 2] - y[:, 0], y[:, 0] - y[:, 1]], axis=1)
    by = np.stack([x[:, 2] - x[:, 1], x[:, 0] - x[:, 2], x[:, 1] - x[:, 0]], axis=1)
    A2 = (x[:, 1] - x[:, 0]) * (y[:, 2] - y[:, 0]) - (x[:, 2] - x[:, 0]) * (y[:, 1] - y[:, 0])
    ux, uy = u[0:2 * len(xy):2][t], u[1:2 * len(xy):2][t]
    eps = np.stack([(bx * ux).sum(1), (by * uy).sum(1), (by * ux + bx * uy).sum(1)], 1)
    return eps / A2[:, None] @ matrice_d(E, nu, deformations_planes).T


def sommet(xy):
    """The row of the node at the hole's top (0, A)."""
    k = int(np.argmin(np.hypot(xy[:, 0], xy[:, 1] - A)))
    if np.hypot(xy[k, 0], xy[k, 1] - A) > 1e-9 * A:
        raise ValueError("no node at (0, %g), the hole's top: not a mesh of plaque.geo" % A)
    return k


def kt(xy, triangles, u, sigma, E, nu, deformations_planes=False):
    """K_t = sigma_xx / sigma at the hole's top (0, A): the mean of the constant stresses
    of the triangles that have that point as a corner, weighted by their areas."""
    t = _coins(xy, triangles)
    k = sommet(xy)
    autour = np.flatnonzero((t == k).any(axis=1))
    s = contraintes(xy, t[autour], u, E, nu, deformations_planes)[:, 0]
    x, y = xy[t[autour], 0], xy[t[autour], 1]
    aire = np.abs((x[:, 1] - x[:, 0]) * (y[:, 2] - y[:, 0])
                  - (x[:, 2] - x[:, 0]) * (y[:, 1] - y[:, 0]))
    return float((s * aire).sum() / aire.sum() / sigma)


def howland(d_sur_w):
    """K_t of a plate of finite width W with a central hole of diameter d in tension,
    referred to the gross stress (the stress far from the hole): the fit of Howland's
    solution that the stress-concentration tables give for the net section,
    3 - 3.13 x + 3.66 x^2 - 1.53 x^3 with x = d / W, divided by 1 - x (gross = net
    (1 - d / W)). Good to about half a percent; 3 for x = 0 (Kirsch)."""
    x = float(d_sur_w)
    if not 0 <= x < 1:
        raise ValueError("d / W = %g: the hole must be narrower than the plate" % x)
    return (3 - 3.13 * x + 3.66 * x ** 2 - 1.53 * x ** 3) / (1 - x)
