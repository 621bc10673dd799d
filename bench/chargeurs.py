"""Times python/kgvorn.py's lire_kg against the regex snippet the README gave before it,
alternating, in one process, on the same kg.vorn; prints best and median seconds and the
ratios. With --memoire, only loads the file once (for the peak memory measured outside).
    /usr/bin/python3 bench/chargeurs.py KG.VORN [repetitions] | --memoire KG.VORN"""
import os
import re
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python"))
import numpy as np  # noqa: E402
import kgvorn  # noqa: E402


def extrait(chemin):
    # The README's snippet, as it stood.
    t = open(chemin, encoding="latin-1").read()
    e = [(int(i), int(j), float(v)) for i, j, v in re.findall(r"k\[(\d+)\]\[(\d+)\]= (\S+)", t)]
    n = max(i for i, _, _ in e)                 # 2 nodes + springs
    K = [[0.0] * n for _ in range(n)]
    for i, j, v in e:
        if j <= n:                              # the last blocks are zero columns
            K[i - 1][j - 1] = v
    return K


def chrono(f, *a):
    t0 = time.perf_counter()
    r = f(*a)
    return time.perf_counter() - t0, r


if sys.argv[1] == "--memoire":
    K = kgvorn.lire_kg(sys.argv[2])
    print("order %d, %d entries" % (K.shape[0], K.nnz))
    sys.exit(0)
chemin, rep = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 3
ts, tl = [], []
for _ in range(rep):
    t, A = chrono(extrait, chemin)
    ts.append(t)
    del A
    t, K = chrono(kgvorn.lire_kg, chemin)
    tl.append(t)
A = np.array(extrait(chemin))
ecart = np.abs(K.toarray() - A).max()
print("  snippet (regex)  %.3f / %.3f s   best / median of %d" % (min(ts), statistics.median(ts), rep))
print("  lire_kg          %.3f / %.3f s   order %d, %d entries, max |difference| %g"
      % (min(tl), statistics.median(tl), K.shape[0], K.nnz, ecart))
print("  snippet / lire_kg  %.1f (median)  %.1f (best)   goal >= 10"
      % (statistics.median(ts) / statistics.median(tl), min(ts) / min(tl)))
