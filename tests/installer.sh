#!/usr/bin/env bash
# `cmake --install` into a scratch prefix: exactly the files below, the manual pages render
# without a groff warning, and the installed programs run.
#   installer.sh BUILD_DIR SCRATCH_DIR CASE_DIR [CMAKE]
set -euo pipefail
build=$1 dossier=$2 cas=$3 cmake=${4:-cmake}
rm -rf "$dossier"
mkdir -p "$dossier/run"
"$cmake" --install "$build" --prefix "$dossier/prefix" > /dev/null
fail() { echo "installer.sh: $*" >&2; exit 1; }

attendus='bin/kgvorn
bin/kgvorn-dessin
bin/kgvorn-verifier
share/doc/kgvorn/README.md
share/doc/kgvorn/docs/interne.md
share/doc/kgvorn/docs/maillage.md
share/doc/kgvorn/docs/performances.md
share/doc/kgvorn/docs/plaque_trouee.png
share/doc/kgvorn/docs/sorties.md
share/doc/kgvorn/docs/traction.png
share/kgvorn/examples/carre/maillage.msh
share/kgvorn/examples/kirsch/README.md
share/kgvorn/examples/kirsch/kirsch.png
share/kgvorn/examples/kirsch/kirsch.py
share/kgvorn/examples/kirsch/plaque.geo
share/kgvorn/examples/kirsch/quart.py
share/kgvorn/examples/petsc/README.md
share/kgvorn/examples/petsc/resoudre.py
share/kgvorn/examples/plaque_trouee/maillage.msh
share/kgvorn/examples/plaque_trouee/plaque.geo
share/kgvorn/examples/rectangle/maillage.msh
share/kgvorn/examples/rectangle/plaque.geo
share/kgvorn/examples/traction/README.md
share/kgvorn/examples/traction/maillage.msh
share/kgvorn/examples/traction/plaque.geo
share/kgvorn/examples/traction/traction.py
share/kgvorn/octave/lire_kg.m
share/kgvorn/octave/lire_msh.m
share/kgvorn/python/kgvorn.py
share/man/man1/kgvorn-dessin.1
share/man/man1/kgvorn-verifier.1
share/man/man1/kgvorn.1'
installes=$(cd "$dossier/prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$installes" = "$attendus" ] ||
  fail "installed files differ from the list:"$'\n'"$(diff <(echo "$attendus") <(echo "$installes"))"
for p in kgvorn kgvorn-dessin kgvorn-verifier; do
  [ -x "$dossier/prefix/bin/$p" ] || fail "$p is not executable"
done

# The manual pages: no warning from groff at its strictest, and a NAME section that man shows.
if command -v groff > /dev/null; then
  for page in kgvorn kgvorn-dessin kgvorn-verifier; do
    f=$dossier/prefix/share/man/man1/$page.1
    avis=$(groff -ww -man -Tutf8 "$f" 2>&1 > /dev/null) || fail "groff failed on $page.1"
    [ -z "$avis" ] || fail "groff warns on $page.1: $avis"
    groff -man -Tutf8 "$f" 2> /dev/null | sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g' | grep "^NAME" > /dev/null || fail "$page.1 has no NAME section"
  done
fi

cp "$cas/maillage.msh" "$dossier/run/"
cd "$dossier/run"
"$dossier/prefix/bin/kgvorn" > /dev/null
"$dossier/prefix/bin/kgvorn-dessin" > /dev/null
for f in maillage.vorn kg.vorn maillage.svg; do
  [ -s "$f" ] || fail "the installed programs did not write $f"
done
cmp -s maillage.vorn "$cas/maillage.vorn" && cmp -s kg.vorn "$cas/kg.vorn" ||
  fail "the installed kgvorn wrote other files than the case expects"

# The installed verifier finds the installed loaders and passes the run's kg.vorn (it needs
# Debian's python3 with numpy and scipy: without them, only its refusal to run is checked).
statut=0
"$dossier/prefix/bin/kgvorn-verifier" > verdict 2> erreur || statut=$?
if /usr/bin/python3 -c "import numpy, scipy" 2> /dev/null; then
  [ "$statut" = 0 ] || fail "the installed kgvorn-verifier ended with status $statut: $(cat erreur)"
  tail -n 1 verdict | grep -q "^verdict : les 5 propri" || fail "kgvorn-verifier: $(cat verdict)"
else
  [ "$statut" = 2 ] || fail "kgvorn-verifier without numpy ended with status $statut"
fi
[ "$("$dossier/prefix/bin/kgvorn-verifier" --version)" = \
  "$("$dossier/prefix/bin/kgvorn" --version | head -n 1 | sed 's/^kgvorn/kgvorn-verifier/')" ] ||
  fail "kgvorn-verifier --version does not give the version of kgvorn"
