"""Renders the pictures of kgvorn-dessin in a real browser and with librsvg, and checks each.

Usage: rendu.py KGVORN_DESSIN SOURCE_DIR SCRATCH_DIR

For a few meshes, runs the drawing program, renders "maillage.svg" with headless Chromium
(Debian ``chromium``) and with ``rsvg-convert`` (``librsvg2-bin``), and checks each PNG as a
reader would look at it: the picture has the size the SVG asks for and is not blank; the
plate's fill colour is found inside its triangles and not outside them; the springs, the
matrix terms and the reported triangles show in their colours. Some meshes are drawn in the
large form too (KGVORN_DESSIN_SEUIL lowered), where the plate is its filled outline: the
plate's colour must then be found inside the triangles of the same mesh's full picture,
which puts the plate at the same place on the page. The PNGs stay in
SCRATCH_DIR/<mesh>/ to be looked at. Needs PIL (Debian's python3 has it through
python3-matplotlib); exits with 77, which CTest takes as skipped, when a tool is missing.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

try:
    from PIL import Image
except ImportError:
    print("PIL is not installed for this Python (install python3-matplotlib)")
    sys.exit(77)

PLAQUE = (0xCF, 0xE0, 0xF0)   # .triangle fill
RESSORT = (0x2E, 0x7D, 0x32)  # .ressort stroke and .terme_ressort fill
TERME = (0x1F, 0x3B, 0x73)    # .terme fill
AIRE = (0xE5, 0x39, 0x35)     # .aire_nulle fill and stroke
FOND = (0xFF, 0xFF, 0xFF)

# Mesh folder, then colours that must show (besides the plate's), whether the middle of the
# plate's extent must be empty (the hole), and KGVORN_DESSIN_SEUIL for the large form (None:
# the full form, as the program draws these meshes).
MAILLAGES = [
    ("examples/plaque_trouee", [RESSORT, TERME], True, None),
    ("tests/cas/carre", [RESSORT, TERME], False, None),
    ("tests/cas/surface_nulle", [AIRE, RESSORT, TERME], False, None),
    ("examples/plaque_trouee", [RESSORT, TERME], True, "0"),
    ("tests/cas/surface_nulle", [AIRE, RESSORT, TERME], False, "0"),
]


def proche(c, ref, tol=14):
    return all(abs(a - b) <= tol for a, b in zip(c[:3], ref))


def triangles(svg):
    t = []
    for p in re.findall(r'<polygon class="triangle" points="([^"]+)"', svg):
        t.append([tuple(float(v) for v in q.split(",")) for q in p.split()])
    return t


def rayon_inscrit(t):
    (ax, ay), (bx, by), (cx, cy) = t
    a = ((bx - cx) ** 2 + (by - cy) ** 2) ** 0.5
    b = ((ax - cx) ** 2 + (ay - cy) ** 2) ** 0.5
    c = ((ax - bx) ** 2 + (ay - by) ** 2) ** 0.5
    aire = abs((bx - ax) * (cy - ay) - (cx - ax) * (by - ay)) / 2
    return 2 * aire / (a + b + c) if a + b + c > 0 else 0


def verifier(png, svg, couleurs, trou, plaque):
    """The faults found in one rendered picture, as a list of sentences; `plaque` is the
    triangles on the page."""
    fautes = []
    largeur = int(float(re.search(r'<svg [^>]*width="([\d.]+)"', svg).group(1)))
    hauteur = int(float(re.search(r'<svg [^>]*height="([\d.]+)"', svg).group(1)))
    img = Image.open(png).convert("RGB")
    if img.size != (largeur, hauteur):
        fautes.append("size %s, the SVG asks for %dx%d" % (img.size, largeur, hauteur))
        return fautes
    px = img.load()
    histogramme = img.getcolors(largeur * hauteur)  # (count, colour) for each colour used
    blancs = sum(n for n, c in histogramme if proche(c, FOND, 3))
    if blancs > 0.98 * largeur * hauteur:
        fautes.append("the picture is blank (%d of %d pixels white)" % (blancs, largeur * hauteur))

    # Inside the triangles that are large enough: points between the centre and each edge,
    # clear of the numbers written at the centre and beside the nodes.
    vus = bons = 0
    for t in plaque:
        if rayon_inscrit(t) < 9:
            continue
        gx = sum(p[0] for p in t) / 3
        gy = sum(p[1] for p in t) / 3
        for i in range(3):
            mx = (t[i][0] + t[(i + 1) % 3][0]) / 2
            my = (t[i][1] + t[(i + 1) % 3][1]) / 2
            x, y = int(gx + 0.6 * (mx - gx)), int(gy + 0.6 * (my - gy))
            vus += 1
            bons += proche(px[x, y], PLAQUE)
    if vus < 3 or bons < 0.8 * vus:
        fautes.append("plate colour at %d of %d points inside triangles" % (bons, vus))

    # Outside the plate: the corner of the page, and the hole when there is one.
    if not proche(px[largeur - 3, hauteur - 3], FOND, 3):
        fautes.append("the corner of the page is %s, not white" % (px[largeur - 3, hauteur - 3],))
    if trou:
        xs = [p[0] for t in plaque for p in t]
        ys = [p[1] for t in plaque for p in t]
        c = px[int((min(xs) + max(xs)) / 2), int((min(ys) + max(ys)) / 2)]
        if proche(c, PLAQUE):
            fautes.append("the middle of the hole has the plate's colour")
    for ref in couleurs:
        n = sum(k for k, c in histogramme if proche(c, ref, 20))
        if n < 10:
            fautes.append("colour #%02x%02x%02x on only %d pixels" % (ref + (n,)))
    return fautes


def dessiner(programme, d, seuil):
    """Runs the drawing program in d, with KGVORN_DESSIN_SEUIL=seuil unless seuil is None;
    returns the SVG it wrote."""
    env = dict(os.environ)
    env.pop("KGVORN_DESSIN_SEUIL", None)
    if seuil is not None:
        env["KGVORN_DESSIN_SEUIL"] = seuil
    subprocess.run([programme], cwd=d, check=True, env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    with open(os.path.join(d, "maillage.svg"), encoding="ascii") as f:
        return f.read()


def main():
    dessin, source, dossier = (os.path.abspath(a) for a in sys.argv[1:4])
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    rsvg = shutil.which("rsvg-convert")
    if not chromium or not rsvg:
        print("needs chromium and rsvg-convert (Debian chromium, librsvg2-bin)")
        sys.exit(77)
    fautes = []
    for nom, couleurs, trou, seuil in MAILLAGES:
        d = os.path.join(dossier, os.path.basename(nom) + ("_grand" if seuil else ""))
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
        shutil.copy(os.path.join(source, nom, "maillage.msh"), d)
        # The full form first: where its triangles are, the plate must show in both forms.
        plaque = triangles(dessiner(dessin, d, None))
        if seuil is not None:
            nom += " (KGVORN_DESSIN_SEUIL=%s)" % seuil
        svg = dessiner(dessin, d, seuil)
        svg_nom = os.path.join(d, "maillage.svg")
        if seuil is not None and 'class="contour"' not in svg:
            fautes.append("%s: not drawn in the large form" % nom)
        largeur = re.search(r'<svg [^>]*width="([\d.]+)"', svg).group(1)
        hauteur = re.search(r'<svg [^>]*height="([\d.]+)"', svg).group(1)

        png = os.path.join(d, "rsvg.png")
        subprocess.run([rsvg, "-o", png, svg_nom], check=True)
        fautes += ["%s, rsvg-convert: %s" % (nom, f)
                   for f in verifier(png, svg, couleurs, trou, plaque)]

        png = os.path.join(d, "chromium.png")
        with tempfile.TemporaryDirectory() as profil:
            cmd = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--hide-scrollbars", "--user-data-dir=" + profil,
                   "--window-size=%s,%s" % (largeur, hauteur), "--screenshot=" + png]
            if os.geteuid() == 0:
                cmd.append("--no-sandbox")
            subprocess.run(cmd + ["file://" + os.path.abspath(svg_nom)], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        fautes += ["%s, chromium: %s" % (nom, f)
                   for f in verifier(png, svg, couleurs, trou, plaque)]
        print("%s: rendered in %s" % (nom, d))
    for f in fautes:
        print("FAULT: " + f)
    sys.exit(1 if fautes else 0)


if __name__ == "__main__":
    main()
