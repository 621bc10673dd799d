#!/usr/bin/env bash
# Builds the programs and runs them on one example mesh, in a scratch folder so that the
# example is left as it is: kgvorn (maillage.vorn, kg.vorn), then kgvorn-dessin
# (maillage.svg). The console and the warnings (ISO-8859-1) are shown in the terminal's UTF-8.
# Options after the example's name go to kgvorn (--mtx: kg.mtx in place of kg.vorn).
#   bash examples/lancer.sh [carre|rectangle|plaque_trouee|traction [--mtx]]   (default: carre)
set -euo pipefail
cd "$(dirname "$0")/.."
nom=${1:-carre}
shift || true
[ -f "examples/$nom/maillage.msh" ] || { echo "no example named $nom" >&2; exit 2; }
cmake -S . -B build > /dev/null
cmake --build build --target kgvorn kgvorn-dessin -j "$(nproc)" > /dev/null
dossier=$(mktemp -d "${TMPDIR:-/tmp}/kgvorn-$nom.XXXXXX")
cp "examples/$nom/maillage.msh" "$dossier/"
bin=$PWD/build
cd "$dossier"
utf8() { iconv -f ISO-8859-1 -t UTF-8; }
# Runs a program with its report on standard output and its warnings and errors on
# standard error, each converted; returns the program's status.
lancer() {
  # Standard output leaves through descriptor 3, standard error through the inner pipe.
  { "$bin/$1" "${@:2}" 2>&1 1>&3 3>&- | utf8 >&2; } 3>&1 | utf8
}
statut=0
lancer kgvorn "$@" || statut=$?
[ "$statut" != 0 ] || lancer kgvorn-dessin || statut=$?
echo
echo "outputs in $dossier:"
ls -l "$dossier"
exit "$statut"
