#!/usr/bin/env bash
# Meshes every plate of this folder with the installed gmsh, in the two ways a user saves
# a version-1 mesh: NAME_tout.msh with every element (points and lines come before the
# triangles), NAME_surface.msh with the physical surface only (triangles alone).
#   bash tests/gmsh/refaire.sh [OUTPUT-FOLDER]      (default: this folder)
set -euo pipefail
ici=$(cd "$(dirname "$0")" && pwd)
sortie=${1:-$ici}
for geo in "$ici"/*.geo; do
  nom=$(basename "$geo" .geo)
  gmsh -2 -format msh1 -save_all "$geo" -o "$sortie/${nom}_tout.msh" > /dev/null
  gmsh -2 -format msh1 "$geo" -o "$sortie/${nom}_surface.msh" > /dev/null
done
