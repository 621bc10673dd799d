#!/usr/bin/env bash
# The README's "Your own plate" run as written, in a scratch home folder: the programs
# installed under ~/.local as its first block installs them (from the build under test), then
# its commands in the plate's folder, then its Python block and its Octave block, each of
# which must print the line the README says they print (to its digits, within 1e-5).
#   readme.sh SOURCE-DIR BUILD-DIR SCRATCH-DIR [CMAKE [PYTHON [OCTAVE]]]
# Ends with status 77 (skipped) when gmsh, numpy and scipy, or Octave and its loaders are
# missing, after running what it can.
set -euo pipefail
source=$1 build=$2 dossier=$3 cmake=${4:-cmake} python=${5:-/usr/bin/python3} octave=${6:-octave}
fail() { echo "readme.sh: $*" >&2; exit 1; }
command -v gmsh > /dev/null || { echo "skipped: gmsh is not installed"; exit 77; }
"$python" -c "import numpy, scipy" 2> /dev/null ||
  { echo "skipped: $python cannot import numpy and scipy (python3-numpy python3-scipy)"; exit 77; }

# The fenced blocks of the section, each in its own file: 1.sh, 2.sh, ... 3.python, ...
rm -rf "$dossier"
mkdir -p "$dossier/blocs" "$dossier/home"
awk -v d="$dossier/blocs" '
  /^## / { dans = ($0 == "## Your own plate") }
  dans && /^```/ {
    if (langue == "") { langue = substr($0, 4); n++; f = d "/" n "." langue; next }
    langue = ""; close(f); next
  }
  dans && langue != "" { print > f }
' "$source/README.md"
blocs=$(cd "$dossier/blocs" && ls | sort -n)
[ "$(echo $blocs)" = "1.sh 2.sh 3.python 4.octave" ] ||
  fail "expected an install block, a shell block, a Python and an Octave block; found: $(echo $blocs)"
grep -q 'cmake --install build --prefix ~/.local$' "$dossier/blocs/1.sh" ||
  fail "the install block no longer installs under ~/.local: $(cat "$dossier/blocs/1.sh")"
attendu=$(grep -o 'Both print `[^`]*`' "$source/README.md" | sed 's/^Both print `//; s/`$//')
[ -n "$attendu" ] || fail "the README no longer says what the blocks print (Both print \`...\`)"

export HOME=$dossier/home
"$cmake" --install "$build" --prefix "$HOME/.local" > /dev/null
(cd "$HOME" && bash -euo pipefail "$dossier/blocs/2.sh") > "$dossier/commandes.txt" 2>&1 ||
  { cat "$dossier/commandes.txt" >&2; fail "the shell block failed"; }
plaque=$HOME/plaque
for f in maillage.msh maillage.vorn kg.mtx maillage.svg; do
  [ -s "$plaque/$f" ] || fail "the shell block wrote no $f in ~/plaque"
done

# The line printed against the README's: the same words, each number within 1e-5.
comparer() {
  awk -v a="$1" -v b="$2" 'BEGIN {
    n = split(a, x, " "); m = split(b, y, " ")
    if (n != m) exit 1
    for (i = 1; i <= n; i++) {
      if (x[i] ~ /^[0-9.e+-]+$/ && y[i] ~ /^[0-9.e+-]+$/) {
        d = x[i] - y[i]; if (d < 0) d = -d
        if (d > 1e-5 * (y[i] < 0 ? -y[i] : y[i])) exit 1
      } else if (x[i] != y[i]) exit 1
    }
  }'
}
sortie=$(cd "$plaque" && "$python" "$dossier/blocs/3.python" 2>&1) || fail "the Python block failed: $sortie"
comparer "$sortie" "$attendu" || fail "the Python block printed '$sortie', the README says '$attendu'"
echo "Python: $sortie"

command -v "$octave" > /dev/null || { echo "skipped: octave is not installed (the Python block passed)"; exit 77; }
[ -f "$HOME/.local/share/kgvorn/octave/lire_msh.m" ] ||
  { echo "skipped: lire_msh.m is not installed by this tree (the Python block passed)"; exit 77; }
sortie=$(cd "$plaque" && "$octave" --no-gui --quiet --no-history --norc "$dossier/blocs/4.octave" 2>&1) ||
  fail "the Octave block failed: $sortie"
comparer "$sortie" "$attendu" || fail "the Octave block printed '$sortie', the README says '$attendu'"
echo "Octave: $sortie"
