#!/usr/bin/env bash
# Runs every fuzz harness of the given build folder for the given number of seconds each, in parallel.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
secs=$2
pids=()
names=()
mkdir -p "$dir/fuzz-runs"
for src in fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  corpus="$dir/fuzz-runs/$name"
  mkdir -p "$corpus"
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
  ( cd "$dir/fuzz-runs" && ASAN_OPTIONS=detect_leaks=0 "../fuzz/$name" -max_total_time="$secs" -rss_limit_mb=2048 \
      -print_final_stats=1 "$name" >"$name.log" 2>&1 ) &
  pids+=($!)
  names+=("$name")
done
fail=0
for i in "${!pids[@]}"; do
  if wait "${pids[$i]}"; then
    echo "fuzz ${names[$i]}: clean ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$dir/fuzz-runs/${names[$i]}.log" || true))"
  else
    echo "fuzz ${names[$i]}: FAILED"; tail -n 60 "$dir/fuzz-runs/${names[$i]}.log"; fail=1
  fi
done
exit $fail
