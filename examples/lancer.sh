#!/usr/bin/env bash
# Builds the program and runs it on one example mesh, in a scratch folder so that the
# example is left as it is. The console (ISO-8859-1) is shown in the terminal's UTF-8.
#   bash examples/lancer.sh [carre|rectangle|plaque_trouee]      (default: carre)
set -euo pipefail
cd "$(dirname "$0")/.."
nom=${1:-carre}
[ -f "examples/$nom/maillage.msh" ] || { echo "no example named $nom" >&2; exit 2; }
cmake -S . -B build > /dev/null
cmake --build build --target kgvorn -j "$(nproc)" > /dev/null
dossier=$(mktemp -d "${TMPDIR:-/tmp}/kgvorn-$nom.XXXXXX")
cp "examples/$nom/maillage.msh" "$dossier/"
programme=$PWD/build/kgvorn
cd "$dossier"
statut=0
"$programme" | iconv -f ISO-8859-1 -t UTF-8 || statut=$?
echo
echo "outputs in $dossier:"
ls -l "$dossier"
exit "$statut"
