#!/usr/bin/env bash
# The table k is reserved at start-up as address space; where the system refuses it (here a
# limit of 200,000 KB on the address space, below the 233 MB of the default table), the run
# ends at once with one message and status 1, and leaves earlier outputs untouched.
#   espace.sh PROGRAM CASE-DIR SCRATCH-DIR
set -euo pipefail
export LC_ALL=C  # the message is ISO-8859-1 bytes
prog=$1 cas=$2 d=$3
fail() { echo "espace.sh: $*" >&2; exit 1; }

rm -rf "$d" && mkdir -p "$d" && cd "$d"
cp "$cas/maillage.msh" .
echo ancien > maillage.vorn
echo ancien > kg.vorn
statut=0
( ulimit -v 200000; exec "$prog" ) > console 2> erreur || statut=$?
[ "$statut" = 1 ] || fail "status $statut, expected 1 (stderr: $(head -c 300 erreur))"
[ ! -s console ] || fail "the refused run printed a report"
[ "$(wc -l < erreur)" = 1 ] || fail "expected one line on stderr, got: $(head -c 300 erreur)"
printf 'Erreur : impossible de r\xE9server la matrice de rigidit\xE9 k (' > tete
cmp -s tete <(head -c "$(wc -c < tete)" erreur) || fail "unexpected message: $(cat erreur)"
grep -q " octets d'espace d'adressage pour NBRNDS = [0-9]*) : Cannot allocate memory$" erreur ||
  fail "message does not name the size and the reason: $(cat erreur)"
[ "$(cat maillage.vorn kg.vorn)" = "$(printf 'ancien\nancien')" ] || fail "outputs were touched"
echo "address space refused: one message, status 1, outputs untouched"
