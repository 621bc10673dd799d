# What the benchmark scripts share, sourced by them.
# Wall time of one command, in microseconds. Each starts with no dirty pages pending, so
# that none pays for the writeback of the one before.
mesure() {
  local t0 t1
  sync
  t0=$(date +%s%N)
  "$@" > /dev/null 2>&1
  t1=$(date +%s%N)
  echo $(( (t1 - t0) / 1000 ))
}

mediane() {  # samples on stdin -> their median
  sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

# The plate with a hole of plaque_million.geo (957,014 nodes), meshed once (about 100 s) into
# folder $1 as million.msh, linked as maillage.msh; $1 becomes the current folder. Needs $top,
# the source folder.
million() {
  mkdir -p "$1"
  cd "$1"
  if [ ! -s million.msh ] || [ million.msh -ot "$top/bench/plaque_million.geo" ]; then
    gmsh -2 -format msh1 "$top/bench/plaque_million.geo" -o million.msh > gmsh.log
  fi
  ln -sf million.msh maillage.msh
}
