#!/usr/bin/env bash
# Runs the default program on a mesh past the limit of kg.vorn: 1,901 nodes (a strip of 1,900
# and one more node) and 1,898 triangles, 2 nodes on y = 0. It refuses it and says that
# --mtx writes it as it is, which it does; then the program is built once with the limit
# that the refusal gives (-DNBRNDS), and writes kg.vorn.
#   capacite.sh SOURCE-DIR BUILD-DIR DEFAULT-PROGRAM CXX-COMPILER
set -euo pipefail
export LC_ALL=C  # the console is ISO-8859-1 bytes
src=$1 bin=$2 defaut=$3 cxx=$4
mkdir -p "$bin"

d=$bin/essai
rm -rf "$d" && mkdir -p "$d" && cd "$d"
awk 'BEGIN {
  print "$NOD"; print 1901
  for (j = 0; j < 950; j++) { printf "%d 0 %d 0\n", 2 * j + 1, j; printf "%d 1 %d 0\n", 2 * j + 2, j }
  print "1901 5 5 0"; print "$ENDNOD"; print "$ELM"; print 1898
  e = 0
  for (j = 0; j < 949; j++) {
    a = 2 * j + 1
    printf "%d 2 1 1 3 %d %d %d\n", ++e, a, a + 1, a + 3
    printf "%d 2 1 1 3 %d %d %d\n", ++e, a, a + 3, a + 2
  }
  print "$ENDELM" }' > maillage.msh

fail() { echo "capacite.sh: $*" >&2; exit 1; }

mkdir -p defaut && cp maillage.msh defaut/
(cd defaut && if "$defaut" > console 2> erreur; then fail "the default build accepted 1901 nodes"; fi)
# The mesh needs 1901 + 2 nodes' room (the springs): exactly what is asked, with the command
# that builds the program in its own build folder, from any folder.
suggestion=$(grep -o 'cmake -S [^ ]* -B [^ ]* -DNBRNDS=[0-9]* && cmake --build [^ ]*$' defaut/erreur) ||
  fail "the refusal suggests no build command: $(cat defaut/erreur)"
case $suggestion in
  "cmake -S $src -B "*" -DNBRNDS=1903 && cmake --build "*) ;;
  *) fail "suggested: $suggestion" ;;
esac
grep -q "kgvorn --mtx .crit la matrice de ce maillage dans kg.mtx telle quelle" defaut/erreur ||
  fail "the refusal does not say that --mtx writes the mesh"
(cd defaut && "$defaut" --mtx > console.mtx) || fail "--mtx refused the mesh"
head -1 defaut/kg.mtx | grep -qx '%%MatrixMarket matrix coordinate real symmetric' || fail "no kg.mtx"
cmake -S "$src" -B "$bin" -DCMAKE_CXX_COMPILER="$cxx" -DNBRNDS=1903 -DKGVORN_TESTS=OFF > "$bin.log"
cmake --build "$bin" --target kgvorn >> "$bin.log"

"$bin/kgvorn" > console || fail "the larger build refused the mesh (status $?)"
grep -q "^nombre de nds est  *1901$" console || fail "node count not announced"
grep -q "^nombre des .l.ments est  *1898$" console || fail "triangle count not announced"
grep -q "^nbre de nds du bord = 2$" console || fail "spring count not announced"
[ "$(wc -l < maillage.vorn)" = 1898 ] || fail "maillage.vorn does not hold 1898 triangles"
# 2 (1901 + 2) blocks of 2 x 1901 + 2 lines, each block followed by an empty line.
[ "$(wc -l < kg.vorn)" = $((3806 * 3805)) ] || fail "kg.vorn is not 3806 blocks of 3804 lines"
grep -qx 'k\[3804\]\[3806\]= 0' kg.vorn || fail "last line of kg.vorn missing"
grep -qx 'k\[3803\]\[2\]= -2e+12' kg.vorn || fail "first spring missing"
rm -f kg.vorn

cd defaut
grep -q "### Augmentez nbrnds ou r.duisez le nbre de nds ###" console || fail "no refusal"
[ ! -e kg.vorn ] || fail "the refused run wrote kg.vorn"
echo "default build refuses kg.vorn and writes kg.mtx; the suggested build writes kg.vorn for 1901 nodes"
