#!/usr/bin/env bash
# Writes again the expected files of the run cases of this folder, after a change made on
# purpose: each case (all, or those named) is run by the test of the run cases, exactly as
# it runs it, which writes what the run gives in place of comparing. Then review the diff
# (git diff tests/cas).
#   bash tests/cas/refaire.sh BUILD-FOLDER [CASE ...]
#   bash tests/cas/refaire.sh --nouveau BUILD-FOLDER CASE ...
# Only the expected files a case has are written; a file the run calls for that the case
# has not (a report where there was none, an output written that was to be left alone)
# fails its test, which names it: with --nouveau it is written too, as for a new case (a
# folder holding its maillage.msh and its "preparer", if any, and no expected file yet).
# An expected output the run no longer writes is removed: the case then checks that the
# run leaves it alone. KGVORN_CAS_DOSSIER, if set, is the folder of cases written.
set -euo pipefail
usage() {
  echo "usage: bash tests/cas/refaire.sh [--nouveau] BUILD-FOLDER [CASE ...]" >&2
  exit 2
}
mode=1
if [ "${1:-}" = --nouveau ]; then
  mode=nouveau
  shift
fi
[ $# -ge 1 ] || usage
build=$(cd "$1" && pwd) || usage
shift
[ $mode = 1 ] || [ $# -ge 1 ] || { echo "--nouveau: name the new cases" >&2; exit 2; }
test=$build/tests/test_runs
[ -x "$test" ] || { echo "no $test: build the tests first (cmake --build $build)" >&2; exit 2; }
# The cases hold the runs of the default limit of kg.vorn (trop_de_noeuds is one node beyond).
grep -qx "NBRNDS:STRING=1900" "$build/CMakeCache.txt" ||
  { echo "$build is not built with NBRNDS=1900, the limit the cases expect" >&2; exit 2; }
filtre="Cas.RunLeavesExactlyTheExpectedBytes/*"
if [ $# -gt 0 ]; then
  filtre=""
  for c in "$@"; do c=${c%/}; filtre="$filtre${filtre:+:}Cas.RunLeavesExactlyTheExpectedBytes/${c##*/}"; done
fi
KGVORN_REFAIRE=$mode "$test" --gtest_filter="$filtre" --gtest_brief=1
