#!/usr/bin/env bash
# Runs every fuzz harness of the given build folder for the given number of seconds each, in parallel,
# at most as many at once as there are cores.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
secs=$2
pids=()
names=()
max_jobs=$(nproc)
fail=0
mkdir -p "$dir/fuzz-runs"

# Waits for harness i of the running list and reports it.
report() {
  local i=$1
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: clean ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$dir/fuzz-runs/${names[$i]}.log" || true))"
  else
    echo "fuzz ${names[$i]}: FAILED"; tail -n 60 "$dir/fuzz-runs/${names[$i]}.log"; fail=1
  fi
}
for src in fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  corpus="$dir/fuzz-runs/$name"
  mkdir -p "$corpus"
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
  ( cd "$dir/fuzz-runs" && ASAN_OPTIONS=detect_leaks=0 "../fuzz/$name" -max_total_time="$secs" -rss_limit_mb=2048 \
      -print_final_stats=1 "$name" >"$name.log" 2>&1 ) &
  pids+=($!)
  names+=("$name")
  # a full set of cores: wait for the oldest harness before starting another
  if [ "${#pids[@]}" -ge "$max_jobs" ]; then
    report 0
    pids=("${pids[@]:1}")
    names=("${names[@]:1}")
  fi
done
while [ "${#pids[@]}" -gt 0 ]; do
  report 0
  pids=("${pids[@]:1}")
  names=("${names[@]:1}")
done
exit $fail
