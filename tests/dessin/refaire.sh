#!/usr/bin/env bash
# Draws again the expected picture of every case of this folder: each NAME/maillage.svg is
# what the kgvorn-dessin of the build folder given writes for NAME/maillage.msh, with
# KGVORN_DESSIN_SEUIL set to the number in NAME/seuil when there is one (the large form of
# a small mesh). Run it when the picture changes on purpose, then look at the pictures and
# review the diff.
#   bash tests/dessin/refaire.sh BUILD-FOLDER
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: bash tests/dessin/refaire.sh BUILD-FOLDER" >&2; exit 2; }
dessin=$(cd "$1" && pwd)/kgvorn-dessin
[ -x "$dessin" ] || { echo "no kgvorn-dessin in $1: build it first" >&2; exit 2; }
ici=$(cd "$(dirname "$0")" && pwd)
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
for cas in "$ici"/*/; do
  cas=${cas%/}
  [ -f "$cas/maillage.msh" ] || continue
  rm -f "$travail"/*
  cp "$cas/maillage.msh" "$travail/"
  seuil=()
  [ ! -f "$cas/seuil" ] || seuil=("KGVORN_DESSIN_SEUIL=$(cat "$cas/seuil")")
  (cd "$travail" && env "${seuil[@]}" "$dessin" > /dev/null 2> erreur) ||
    { cat "$travail/erreur" >&2; exit 1; }
  cp "$travail/maillage.svg" "$cas/maillage.svg"
  echo "$(basename "$cas")/maillage.svg"
done
