#!/usr/bin/env bash
# `cmake --install` puts both programs in PREFIX/bin, and the installed ones run.
#   installer.sh BUILD_DIR SCRATCH_DIR CASE_DIR [CMAKE]
set -euo pipefail
build=$1 dossier=$2 cas=$3 cmake=${4:-cmake}
rm -rf "$dossier"
mkdir -p "$dossier/run"
"$cmake" --install "$build" --prefix "$dossier/prefix" > /dev/null
for p in kgvorn kgvorn-dessin; do
  [ -x "$dossier/prefix/bin/$p" ] || { echo "$p is not in $dossier/prefix/bin" >&2; exit 1; }
done
cp "$cas/maillage.msh" "$dossier/run/"
cd "$dossier/run"
"$dossier/prefix/bin/kgvorn" > /dev/null
"$dossier/prefix/bin/kgvorn-dessin" > /dev/null
for f in maillage.vorn kg.vorn maillage.svg; do
  [ -s "$f" ] || { echo "the installed programs did not write $f" >&2; exit 1; }
done
cmp -s maillage.vorn "$cas/maillage.vorn" && cmp -s kg.vorn "$cas/kg.vorn" ||
  { echo "the installed kgvorn wrote other files than the case expects" >&2; exit 1; }
