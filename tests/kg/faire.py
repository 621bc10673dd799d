"""Makes the kg.vorn fixtures of the loaders from the unit square's kg.vorn (10 rows,
12 column blocks of 11 lines): valeurs.vorn, with values of every kind, and one malformed
file per fault under malformes/, with malformes/lignes.txt naming the line each loader
must name (- for none).
    /usr/bin/python3 tests/kg/faire.py"""
import os

ici = os.path.dirname(os.path.abspath(__file__))
carre = open(os.path.join(ici, "..", "cas", "carre", "kg.vorn"), "rb").read()
L = carre.split(b"\n")[:-1]          # 132 lines, without their line ends


def texte(lignes):
    return b"".join(x + b"\n" for x in lignes)


def remplacer(n, ligne):
    return L[:n - 1] + [ligne] + L[n:]


# Values of every kind where the square has zeros: -0, nan, -nan, inf, -inf.
valeurs = L[:]
for n, v in ((2, b"-0"), (5, b"nan"), (9, b"-inf"), (12, b"-nan"), (17, b"inf")):
    assert valeurs[n - 1].endswith(b"= 0")
    valeurs[n - 1] = valeurs[n - 1][:-1] + v
open(os.path.join(ici, "valeurs.vorn"), "wb").write(texte(valeurs))

# Zeros in other decimal forms, where the square has values (which they replace) and
# where it has zeros, and one without a minus sign in a trailing column.
zeros = L[:]
for n, v in ((1, b"0e+00"), (2, b"0.000"), (3, b"-0.0"), (13, b"+0"), (14, b"0E-5"),
             (25, b"00"), (119, b"0e+00")):
    zeros[n - 1] = zeros[n - 1][:zeros[n - 1].index(b"= ") + 2] + v
open(os.path.join(ici, "zeros.vorn"), "wb").write(texte(zeros))

cas = [
    # name, bytes, line the loaders name
    ("vide", b"", "-"),
    ("maillage", open(os.path.join(ici, "..", "cas", "carre", "maillage.msh"), "rb").read(), 1),
    ("coupe_dans_une_ligne", texte(L[:50]) + L[50][:4], 51),
    ("coupe_dans_un_bloc", texte(L[:60]), 61),
    ("coupe_entre_deux_blocs", texte(L[:77]), 78),
    ("sans_ligne_vide_finale", texte(L[:131]), 132),
    ("sans_ligne_vide", texte([x for x in L if x]), 121),
    ("bloc_manquant", texte(L[:33] + L[44:]), 34),
    ("dernier_bloc_manquant", texte(L[:121]), 122),
    ("ligne_vide_manquante", texte(L[:21] + L[22:]), 22),
    ("ligne_vide_en_trop", texte(L[:14] + [b""] + L[14:]), 15),
    ("ligne_en_trop", texte(L[:17] + [L[16]] + L[17:]), 18),
    ("rang_modifie", texte(remplacer(9, b"k[8][1]= 0")), 9),
    ("colonne_modifiee", texte(remplacer(2, b"k[2][l]= 0")), 2),
    ("chiffre_en_trop", texte(remplacer(29, b"k[77][3]= 0")), 29),
    ("zero_allonge", texte(remplacer(5, b"k[5][1]= 7= 0")), 5),
    ("valeur_mal_placee", texte(remplacer(24, b"k[2][4]= 3.67647e+10")), 24),
    ("pas_un_nombre", texte(remplacer(13, b"k[2][2]= deux")), 13),
    ("exposant_sans_signe", texte(remplacer(3, b"k[3][1]= -1.1489e11")), 3),
    ("colonne_finale_non_nulle", texte(remplacer(123, b"k[2][12]= 1e-05")), 123),
    ("moins_zero_colonne_finale", texte(remplacer(115, b"k[5][11]= -0")), 115),
    ("fins_de_ligne_crlf", b"".join(x + b"\r\n" for x in L), 1),
    ("hors_des_doubles", texte(remplacer(1, b"k[1][1]= 1.51654e+400")), 1),
    ("moins_zero_decimal_colonne_finale", texte(remplacer(115, b"k[5][11]= -0.0e+00")), 115),
    ("zero_mal_forme", texte(remplacer(3, b"k[3][1]= 0.0.0")), 3),
    ("zero_hexadecimal", texte(remplacer(7, b"k[7][1]= 0x0")), 7),
]
d = os.path.join(ici, "malformes")
os.makedirs(d, exist_ok=True)
with open(os.path.join(d, "lignes.txt"), "w") as f:
    for nom, octets, ligne in cas:
        open(os.path.join(d, nom + ".vorn"), "wb").write(octets)
        f.write("%s %s\n" % (nom, ligne))
