"""Fixture maker: the kg.mtx the program would write for each run case of tests/cas that has
a kg.vorn, converted from that kg.vorn (so its values carry kg.vorn's 6 digits, not the 21
of the program), into tests/kg/mtx/CASE.mtx; and the malformed kg.mtx files under
tests/kg/mtx/malformes/, with malformes/lignes.txt naming the line each loader must name.
tests/kg/mtx/valeurs.mtx and zeros.mtx are written by hand, not by this script.
    /usr/bin/python3 tests/kg/faire_mtx.py"""
import os
import re

ici = os.path.dirname(os.path.abspath(__file__))
cas = os.path.join(ici, "..", "cas")
sortie = os.path.join(ici, "mtx")


def convertir(nom):
    """The kg.mtx of run case nom, from its kg.vorn and maillage.vorn."""
    texte = open(os.path.join(cas, nom, "kg.vorn"), "rb").read()
    lignes = re.findall(rb"k\[(\d+)\]\[(\d+)\]= (\S+)\n", texte)
    N = max(int(i) for i, _, _ in lignes)
    b = max(int(j) for _, j, _ in lignes) - N          # 2(n + b) columns, order 2n + b
    n = (N - b) // 2
    m = len(open(os.path.join(cas, nom, "maillage.vorn")).read().splitlines())
    valeurs = {(int(i), int(j)): v for i, j, v in lignes}
    # Column by column, rows ascending, the lower triangle, every entry that is not +0.
    entrees = [(i, j, valeurs[i, j]) for j in range(1, N + 1) for i in range(j, N + 1)
               if valeurs[i, j] != b"0"]
    t = [b"%%MatrixMarket matrix coordinate real symmetric",
         b"%% kgvorn : maillage.msh, %d noeuds, %d triangles, %d ressorts ; ordre %d, "
         b"les %d colonnes finales de kg.vorn (toutes nulles) sont omises" % (n, m, b, N, b),
         b"%d %d %d" % (N, N, len(entrees))]
    t += [b"%d %d %s" % (i, j, b"nan" if v == b"-nan" else v) for i, j, v in entrees]
    return b"".join(x + b"\n" for x in t)


for nom in sorted(os.listdir(cas)):
    p = os.path.join(cas, nom, "kg.vorn")
    if os.path.isfile(p) and os.path.getsize(p):
        open(os.path.join(sortie, nom + ".mtx"), "wb").write(convertir(nom))

L = convertir("carre").split(b"\n")[:-1]     # 3 header lines, then 27 entries


def texte(lignes):
    return b"".join(x + b"\n" for x in lignes)


def remplacer(n, ligne):
    return texte(L[:n - 1] + [ligne] + L[n:])


malformes = [
    # name, bytes, line the loaders name
    ("banniere", remplacer(1, b"%%MatrixMarket matrix array real general"), 1),
    ("sans_taille", texte(L[:2]), 3),
    ("taille", remplacer(3, b"10 10"), 3),
    ("non_carree", remplacer(3, b"10 12 27"), 3),
    ("trop_peu", texte(L[:-1]), 3),
    ("trop", texte(L + [b"10 10 1"]), 3),
    ("hors_ordre", remplacer(7, b"11 1 1.0"), 7),
    ("au_dessus", remplacer(8, b"1 2 1.0"), 8),
    ("deux_fois", remplacer(9, L[8 - 1]), 9),
    ("pas_un_nombre", remplacer(10, b"5 2 deux"), 10),
    ("indice_reel", remplacer(4, b"1.5 1 1.0"), 4),
    ("colonne_manquante", remplacer(5, b"3 1"), 5),
    ("hors_des_doubles", remplacer(4, b"1 1 1.51654411764705882351e+400"), 4),
    ("sous_les_doubles", remplacer(6, b"5 1 -3.4e-400"), 6),
]
d = os.path.join(sortie, "malformes")
os.makedirs(d, exist_ok=True)
with open(os.path.join(d, "lignes.txt"), "w") as f:
    for nom, octets, ligne in malformes:
        open(os.path.join(d, nom + ".mtx"), "wb").write(octets)
        f.write("%s %s\n" % (nom, ligne))
