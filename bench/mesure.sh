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
