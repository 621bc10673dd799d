#!/usr/bin/env bash
# Writes again the expected files of the run cases of this folder: each case (all, or those
# named) is run as tests/test_runs.cpp runs it (its maillage.msh in a scratch folder, every
# output file holding "ancien", the set-up of its "preparer", the same command and
# environment), and the expected files it has among console, erreur, statut, maillage.vorn,
# kg.vorn and kg.mtx are written with what the run gives. Run it after a change made on
# purpose, then review the diff (git diff tests/cas).
#   bash tests/cas/refaire.sh BUILD-FOLDER [CASE ...]
#   bash tests/cas/refaire.sh --nouveau BUILD-FOLDER CASE ...
# A file the run calls for that the case does not have (a report where there was none, an
# output written that was to be left alone) is named, and the status is 1: with --nouveau,
# it is written too, as for a new case (a folder holding its maillage.msh and its
# "preparer", if any, and no expected file yet). An expected output the run no longer
# writes is removed: the case then checks that the run leaves it alone.
set -euo pipefail
usage() {
  echo "usage: bash tests/cas/refaire.sh [--nouveau] BUILD-FOLDER [CASE ...]" >&2
  exit 2
}
nouveau=0
if [ "${1:-}" = --nouveau ]; then
  nouveau=1
  shift
fi
[ $# -ge 1 ] || usage
build=$(cd "$1" && pwd) || usage
shift
[ $nouveau = 0 ] || [ $# -ge 1 ] || { echo "--nouveau: name the new cases" >&2; exit 2; }
ici=$(cd "$(dirname "$0")" && pwd)
prog=$build/kgvorn
partage=$build/src/app/kgvorn_partage    # the program with the C library shared, for the shim
panne=$build/tests/libpanne.so
for f in "$prog" "$partage" "$panne"; do
  [ -e "$f" ] || { echo "no $f: build the tests first (cmake --build $build)" >&2; exit 2; }
done
command -v perl > /dev/null || { echo "refaire.sh needs perl" >&2; exit 2; }
# The cases hold the runs of the default capacities (trop_de_noeuds is one node beyond).
for v in NBRNDS=1900 NBRELTS=1700; do
  grep -qx "${v%=*}:STRING=${v#*=}" "$build/CMakeCache.txt" ||
    { echo "$build is not built with $v, the capacity the cases expect" >&2; exit 2; }
done

if [ $# -eq 0 ]; then
  set -- "$ici"/*/
fi
travail=$(mktemp -d)
trap 'rm -rf "$travail"' EXIT
printf 'ancien\n' > "$travail/ancien"
manque=0

# The case's folder $1 run in $2: sets statut, prepares (the names the set-up made).
lancer() {
  local cas=$1 d=$2 ligne quoi nom cible arguments="" environnement="" programme=$prog
  [ -f "$cas/maillage.msh" ] && cp "$cas/maillage.msh" "$d/"
  for f in maillage.vorn kg.vorn kg.mtx; do cp "$travail/ancien" "$d/$f"; done
  prepares=" "
  if [ -f "$cas/preparer" ]; then
    while IFS= read -r ligne || [ -n "$ligne" ]; do
      read -r quoi nom cible _ <<< "$ligne" || true
      case $quoi in
        arguments) arguments=${ligne:10}; continue ;;
        panne)
          environnement="env ASAN_OPTIONS=\"verify_asan_link_order=0:\$ASAN_OPTIONS\" LD_PRELOAD='$panne' PANNE='${ligne:6}'"
          programme=$partage
          continue ;;
        deplacer) mv "$d/$nom" "$d/$cible"; continue ;;
      esac
      rm -rf "${d:?}/$nom"
      prepares="$prepares$nom "
      case $quoi in
        dossier) mkdir "$d/$nom" ;;
        lien) ln -s "$cible" "$d/$nom" ;;
        dur) ln "$d/$cible" "$d/$nom" ;;
        fifo) mkfifo "$d/$nom" ;;
        creux) truncate -s "$cible" "$d/$nom" ;;
        *) echo "$cas/preparer: unknown line: $ligne" >&2; exit 1 ;;
      esac
    done < "$cas/preparer"
  fi
  # What the set-up's own outputs hold before the run, to tell, for a new case, whether
  # the run wrote them (through a link, say).
  mkdir "$d.avant"
  for f in $prepares; do
    [ -f "$d/$f" ] && cat "$d/$f" > "$d.avant/$f"
  done
  # Run by /bin/sh as std::system runs it, with the signals at their default actions; a
  # death by signal N gives -N.
  statut=$(perl -e '$SIG{$_} = "DEFAULT" for qw(HUP INT TERM PIPE XFSZ);
                    system("/bin/sh", "-c", $ARGV[0]);
                    print $? & 127 ? -($? & 127) : $? >> 8' \
    "cd '$d' && exec $environnement '$programme' $arguments >console.out 2>erreur.out </dev/null")
}

# Expected file $1 of the case, written from the run's file $2 when the case has it or,
# with --nouveau, when the run calls for it ($3 = 1).
ecrire() {
  if [ -e "$cas/$1" ] || { [ "$3" = 1 ] && [ $nouveau = 1 ]; }; then
    cat "$2" > "$cas/$1"
    ecrits+=("$1")
  elif [ "$3" = 1 ]; then
    echo "$nom: the run calls for $1, which the case does not have (--nouveau writes it)" >&2
    manque=1
  fi
}

for cas in "$@"; do
  cas=${cas%/}
  [ -d "$cas" ] || cas=$ici/$cas
  [ -d "$cas" ] || { echo "no case $cas" >&2; exit 2; }
  nom=$(basename "$cas")
  d=$travail/$nom
  mkdir "$d"
  lancer "$cas" "$d"
  ecrits=()
  ecrire console "$d/console.out" "$([ -s "$d/console.out" ] && echo 1 || echo 0)"
  ecrire erreur "$d/erreur.out" "$([ -s "$d/erreur.out" ] && echo 1 || echo 0)"
  printf '%s\n' "$statut" > "$d/statut.out"
  ecrire statut "$d/statut.out" "$([ "$statut" != 0 ] && echo 1 || echo 0)"
  for f in maillage.vorn kg.vorn kg.mtx; do
    if [ "${prepares#* $f }" != "$prepares" ]; then
      # Made by the set-up: checked only where the case has it (read through a link); a
      # new case has it when the run wrote it.
      if [ -f "$d/$f" ] && ! cmp -s "$d/$f" "$d.avant/$f" 2> /dev/null; then
        ecrire "$f" "$d/$f" "$nouveau"
      elif [ -e "$cas/$f" ]; then
        ecrire "$f" "$d/$f" 0
      fi
    elif cmp -s "$d/$f" "$travail/ancien"; then
      [ -e "$cas/$f" ] && { rm "$cas/$f"; echo "$nom: the run leaves $f alone: $nom/$f removed" >&2; }
    else
      ecrire "$f" "$d/$f" 1
    fi
  done
  echo "$nom: ${ecrits[*]}"
  rm -rf "$d" "$d.avant"
done
exit $manque
