#!/usr/bin/env bash
# kg.vorn that cannot fit where it goes is refused before any output is touched, on a real
# file system of 1 MiB (tmpfs; mounting it needs root: skipped otherwise, status 77): the
# 900-node plate's kg.vorn takes 54 MB. In that folder, the message names what kg.vorn
# would take and what is free, and --mtx writes kg.mtx instead; from a folder elsewhere, a
# kg.vorn that is a link into it, a link to a file yet to be made there, or a chain of links
# to one, is refused too; kg.mtx and kg.petsc are refused once a filler leaves too little
# room, and so are both together when each would fit alone; a kg.vorn linked to /dev/null
# and the unit square, whose kg.vorn fits, run.
#   place.sh PROGRAM MESH-MAKER CASE-DIR SCRATCH-DIR
set -euo pipefail
export LC_ALL=C  # the message is ISO-8859-1 bytes
prog=$1 maillages=$2 carre=$3 d=$4
fail() { echo "place.sh: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || { echo "skipped: mounting a tmpfs needs root"; exit 77; }

while mountpoint -q "$d/petit" 2>/dev/null; do umount "$d/petit"; done  # left by a killed run
rm -rf "$d" && mkdir -p "$d/petit" "$d/ailleurs"
mount -t tmpfs -o size=1m tmpfs "$d/petit" || { echo "skipped: cannot mount a tmpfs here"; exit 77; }
trap 'cd / && umount "$d/petit"' EXIT

# Runs the program in folder $1 with arguments $2...; sets statut, console and erreur.
lancer() {
  local dossier=$1
  shift
  statut=0
  (cd "$dossier" && exec "$prog" "$@") > "$d/console" 2> "$d/erreur" || statut=$?
}
refuse() {  # what, file, old ("ancien" or ""), way out: refused with the message, nothing written
  local quoi=$1 nom=$2 ancien=$3 conseil=$4 libre
  [ "$statut" = 1 ] || fail "$quoi: status $statut, expected 1 (stderr: $(head -c 300 "$d/erreur"))"
  [ "$(wc -l < "$d/erreur")" = 1 ] || fail "$quoi: expected one line on stderr: $(head -c 600 "$d/erreur")"
  printf "Erreur : $nom ne tient pas dans l'espace libre de son dossier : il prendrait jusqu'\xE0 " > "$d/tete"
  cmp -s "$d/tete" <(head -c "$(wc -c < "$d/tete")" "$d/erreur") || fail "$quoi: unexpected message: $(cat "$d/erreur")"
  libre=$(stat -f -c '%a %S' "$d/petit" | awk '{ print $1 * $2 }')
  [ -z "$ancien" ] || ancien=", \xE9crit \xE0 c\xF4t\xE9 de l'ancien,"
  printf "[0-9]*,[0-9] [kMG]o ([0-9]* octets)$ancien et il reste [0-9]*,[0-9] ko ($libre octets)$conseil\$" > "$d/motif"
  grep -q -f "$d/motif" "$d/erreur" || fail "$quoi: message without the sizes or the way out: $(cat "$d/erreur")"
  grep -q TERMIN "$d/console" || fail "$quoi: the mesh report is missing"
  ! grep -q Remplissage "$d/console" || fail "$quoi: the matrix was assembled before the refusal"
}
vers_mtx=" ; kgvorn --mtx \xE9crit \xE0 la place kg.mtx, les seuls termes non nuls de k, en pleine pr\xE9cision"

cd "$d/petit"
"$maillages" plaque > maillage.msh
echo ancien > maillage.vorn
echo ancien > kg.vorn
lancer "$d/petit"
refuse "in the small file system" kg.vorn ancien "$vers_mtx"
grep -q "jusqu'.* 5[0-9],[0-9] Mo" "$d/erreur" || fail "the size of the plate's kg.vorn is not about 54 MB"
[ "$(cat maillage.vorn kg.vorn)" = "$(printf 'ancien\nancien')" ] || fail "outputs were touched"
[ ! -e kg.mtx ] || fail "kg.mtx written without --mtx"
lancer "$d/petit" --mtx
[ "$statut" = 0 ] || fail "--mtx: status $statut ($(head -c 300 "$d/erreur"))"
[ "$(head -c 48 kg.mtx)" = "%%MatrixMarket matrix coordinate real symmetric" ] || fail "--mtx: no kg.mtx"
[ "$(cat kg.vorn)" = ancien ] || fail "--mtx touched kg.vorn"
rm kg.mtx

# From elsewhere, through a link to a file there, to a file yet to be made there, and
# through a chain of two links to a file yet to be made there.
cp maillage.msh "$d/ailleurs/"
for cible in "$d/petit/kg.vorn" "$d/petit/nouveau.vorn" l2; do
  ln -sfn "$cible" "$d/ailleurs/kg.vorn"
  ln -sfn "$d/petit/nouveau.vorn" "$d/ailleurs/l2"
  echo ancien > "$d/ailleurs/maillage.vorn"
  lancer "$d/ailleurs"
  refuse "link to $cible" kg.vorn "$([ "$cible" = "$d/petit/kg.vorn" ] && echo ancien)" "$vers_mtx"
  [ "$(cat "$d/ailleurs/maillage.vorn" kg.vorn)" = "$(printf 'ancien\nancien')" ] || fail "link to $cible: outputs were touched"
  [ ! -e nouveau.vorn ] || fail "link to $cible: its target was made"
done

# kg.mtx that cannot fit beside the earlier one and a file that fills the file system is
# refused the same way, nothing touched; with the filler gone, it is written.
echo ancien > kg.mtx
echo ancien > maillage.vorn
head -c $(( $(stat -f -c '%a %S' . | awk '{ print $1 * $2 }') - 200000 )) /dev/zero > plein
lancer "$d/petit" --mtx
refuse "kg.mtx in the nearly full file system" kg.mtx ancien ""
[ "$(cat maillage.vorn kg.vorn kg.mtx)" = "$(printf 'ancien\nancien\nancien')" ] || fail "--mtx refused: outputs were touched"
octets() { grep -o '([0-9]* octets)' "$d/erreur" | head -1 | tr -dc 0-9; }  # what it would take
borne_mtx=$(octets)
# kg.petsc the same way, and the size it gives is that of the file written once there is room.
echo ancien > kg.petsc
lancer "$d/petit" --petsc
refuse "kg.petsc in the nearly full file system" kg.petsc ancien ""
taille_petsc=$(octets)
[ "$(cat maillage.vorn kg.vorn kg.mtx kg.petsc)" = "$(printf 'ancien\nancien\nancien\nancien')" ] || fail "--petsc refused: outputs were touched"
rm plein
lancer "$d/petit" --mtx
[ "$statut" = 0 ] || fail "--mtx after the filler: status $statut ($(head -c 300 "$d/erreur"))"
rm kg.mtx
lancer "$d/petit" --petsc
[ "$statut" = 0 ] || fail "--petsc after the filler: status $statut ($(head -c 300 "$d/erreur"))"
[ "$(stat -c %s kg.petsc)" = "$taille_petsc" ] || fail "kg.petsc is not of the size its refusal gave"

# kg.mtx and kg.petsc given together, each fitting alone but not both: refused, the size
# they would take together named, nothing touched; with room for both, both are written.
echo ancien > kg.mtx
echo ancien > kg.petsc
echo ancien > maillage.vorn
head -c $(( $(stat -f -c '%a %S' . | awk '{ print $1 * $2 }') - borne_mtx - 100000 )) /dev/zero > plein
lancer "$d/petit" --mtx --petsc
[ "$statut" = 1 ] || fail "both: status $statut, expected 1 ($(head -c 300 "$d/erreur"))"
libre=$(stat -f -c '%a %S' . | awk '{ print $1 * $2 }')
printf "^Erreur : kg.mtx et kg.petsc ne tiennent pas ensemble dans l'espace libre de leur dossier : ils prendraient jusqu'\xE0 [0-9]*,[0-9] ko ($((borne_mtx + taille_petsc)) octets), \xE9crits \xE0 c\xF4t\xE9 des anciens, et il reste [0-9]*,[0-9] ko ($libre octets)\$" > "$d/motif"
grep -q -f "$d/motif" "$d/erreur" || fail "both: unexpected message: $(cat "$d/erreur")"
[ "$(cat maillage.vorn kg.vorn kg.mtx kg.petsc)" = "$(printf 'ancien\nancien\nancien\nancien')" ] || fail "both refused: outputs were touched"
rm plein
lancer "$d/petit" --mtx --petsc
[ "$statut" = 0 ] || fail "both with room: status $statut ($(head -c 300 "$d/erreur"))"
[ "$(stat -c %s kg.petsc)" = "$taille_petsc" ] && [ "$(head -c 48 kg.mtx)" = "%%MatrixMarket matrix coordinate real symmetric" ] ||
  fail "both with room: kg.mtx and kg.petsc not written"
[ "$(cat kg.vorn)" = ancien ] || fail "--mtx --petsc touched kg.vorn"
rm kg.mtx kg.petsc

# kg.vorn a link to /dev/null takes no room: the plate runs.
ln -sfn /dev/null kg.vorn
lancer "$d/petit"
[ "$statut" = 0 ] || fail "kg.vorn linked to /dev/null: status $statut ($(head -c 300 "$d/erreur"))"
[ -L kg.vorn ] || fail "kg.vorn linked to /dev/null is no longer a link"
rm kg.vorn

# What fits is written.
cp "$carre/maillage.msh" .
lancer "$d/petit"
[ "$statut" = 0 ] || fail "unit square: status $statut ($(head -c 300 "$d/erreur"))"
cmp -s kg.vorn "$carre/kg.vorn" || fail "unit square: kg.vorn differs"
echo "kg.vorn, kg.mtx and kg.petsc beyond the free space refused with their message, outputs untouched, --mtx and --petsc written"
