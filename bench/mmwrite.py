"""The yardstick of the benchmark of kg.mtx: scipy.io.mmwrite writing a matrix that is already
in memory, with as many digits as kg.mtx (21 significant).

    python3 mmwrite.py prepare kg.mtx ijv.npz   reads kg.mtx once (slow) into ijv.npz
    python3 mmwrite.py write ijv.npz out.mtx    loads ijv.npz, then times mmwrite alone and
                                                prints its wall seconds
"""
import sys
import time

import numpy as np
import scipy.io
import scipy.sparse


def main():
    verbe, source, cible = sys.argv[1:4]
    if verbe == "prepare":
        m = scipy.io.mmread(source).tocoo()
        bas = m.row >= m.col  # mmread gives both triangles back
        np.savez(cible, i=m.row[bas].astype(np.int32), j=m.col[bas].astype(np.int32),
                 v=m.data[bas], n=np.array(m.shape[0]))
        return
    d = np.load(source)
    n = int(d["n"])
    a = scipy.sparse.coo_matrix((d["v"], (d["i"], d["j"])), shape=(n, n))
    t0 = time.perf_counter()
    scipy.io.mmwrite(cible, a, precision=21, symmetry="symmetric")
    print(f"{time.perf_counter() - t0:.3f}")


if __name__ == "__main__":
    main()
