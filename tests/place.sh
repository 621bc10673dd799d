#!/usr/bin/env bash
# kg.vorn that cannot fit where it goes is refused before any output is touched, on a real
# file system of 1 MiB (tmpfs; mounting it needs root: skipped otherwise, status 77): the
# 900-node plate's kg.vorn takes 54 MB. In that folder, the message names what kg.vorn
# would take and what is free, and --mtx writes kg.mtx instead; from a folder elsewhere, a
# kg.vorn that is a link into it, or a link to a file yet to be made there, is refused too;
# the unit square, whose kg.vorn fits, runs.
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
refuse() {  # folder: refused with the message, nothing written
  [ "$statut" = 1 ] || fail "$1: status $statut, expected 1 (stderr: $(head -c 300 "$d/erreur"))"
  [ "$(wc -l < "$d/erreur")" = 1 ] || fail "$1: expected one line on stderr: $(head -c 600 "$d/erreur")"
  printf "Erreur : kg.vorn ne tient pas dans l'espace libre de son dossier : il prendrait jusqu'\xE0 " > "$d/tete"
  cmp -s "$d/tete" <(head -c "$(wc -c < "$d/tete")" "$d/erreur") || fail "$1: unexpected message: $(cat "$d/erreur")"
  local libre
  libre=$(stat -f -c '%a %S' "$d/petit" | awk '{ print $1 * $2 }')
  printf "5[0-9],[0-9] Mo ([0-9]* octets), \xE9crit \xE0 c\xF4t\xE9 de l'ancien, et il reste [0-9]*,[0-9] ko ($libre octets) ; kgvorn --mtx \xE9crit \xE0 la place kg.mtx, les seuls termes non nuls de k, en pleine pr\xE9cision\$" > "$d/motif"
  grep -q -f "$d/motif" "$d/erreur" || fail "$1: message without the sizes or the way out: $(cat "$d/erreur")"
  grep -q TERMIN "$d/console" || fail "$1: the mesh report is missing"
  ! grep -q Remplissage "$d/console" || fail "$1: the matrix was assembled before the refusal"
}

cd "$d/petit"
"$maillages" plaque > maillage.msh
echo ancien > maillage.vorn
echo ancien > kg.vorn
lancer "$d/petit"
refuse "in the small file system"
[ "$(cat maillage.vorn kg.vorn)" = "$(printf 'ancien\nancien')" ] || fail "outputs were touched"
[ ! -e kg.mtx ] || fail "kg.mtx written without --mtx"
lancer "$d/petit" --mtx
[ "$statut" = 0 ] || fail "--mtx: status $statut ($(head -c 300 "$d/erreur"))"
[ "$(head -c 48 kg.mtx)" = "%%MatrixMarket matrix coordinate real symmetric" ] || fail "--mtx: no kg.mtx"
[ "$(cat kg.vorn)" = ancien ] || fail "--mtx touched kg.vorn"
rm kg.mtx

# From elsewhere, through a link to a file there, and to a file yet to be made there.
cp maillage.msh "$d/ailleurs/"
for cible in "$d/petit/kg.vorn" "$d/petit/nouveau.vorn"; do
  ln -sfn "$cible" "$d/ailleurs/kg.vorn"
  echo ancien > "$d/ailleurs/maillage.vorn"
  lancer "$d/ailleurs"
  refuse "link to $cible"
  [ "$(cat "$d/ailleurs/maillage.vorn" kg.vorn)" = "$(printf 'ancien\nancien')" ] || fail "link to $cible: outputs were touched"
  [ ! -e nouveau.vorn ] || fail "link to $cible: its target was made"
done

# What fits is written.
cp "$carre/maillage.msh" .
lancer "$d/petit"
[ "$statut" = 0 ] || fail "unit square: status $statut ($(head -c 300 "$d/erreur"))"
cmp -s kg.vorn "$carre/kg.vorn" || fail "unit square: kg.vorn differs"
echo "kg.vorn beyond the free space refused with its message, outputs untouched, --mtx written"
