"""What lire_msh of python/kgvorn.py gives for each mesh of a list, for test_lire_msh.m: for
the k-th, OUT/k.xy, OUT/k.tri and OUT/k.bord (float64 and int64, little-endian), or OUT/k.err
(the message of its ValueError, in ISO-8859-1). Exits with 77 when numpy or scipy is missing.
  msh_python.py SOURCE_DIR LIST OUT
"""
import os
import sys

racine, liste, sortie = sys.argv[1:4]
sys.path.insert(0, os.path.join(racine, "python"))
try:
    import kgvorn
except ImportError as e:
    print("skipped: %s" % e)
    sys.exit(77)

with open(liste, "rb") as f:
    chemins = f.read().decode().splitlines()
for k, chemin in enumerate(chemins, 1):
    base = os.path.join(sortie, str(k))
    try:
        m = kgvorn.lire_msh(chemin)
    except ValueError as e:
        with open(base + ".err", "wb") as f:
            f.write(str(e).encode("latin-1"))
        continue
    m.xy.astype("<f8").tofile(base + ".xy")
    m.triangles.astype("<i8").tofile(base + ".tri")
    m.bord.astype("<i8").tofile(base + ".bord")
