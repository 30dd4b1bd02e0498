#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build, then the same tests under
# AddressSanitizer (leak detection on) and UndefinedBehaviorSanitizer, each build once with one process
# per test and once shuffled in a few processes; then each fuzzer for a bounded time. Warnings are errors.
# The shuffled run uses a fixed seed, printed, so a failure replays; TEST_SEED tries another.
set -euo pipefail
cd "$(dirname "$0")/.."
# Seconds since the run began, at the start of each stage, so the slow stages show.
stage() { echo "=== $* (at $SECONDS s) ==="; }
stage "installing what is missing"
bash scripts/install-deps.sh
jobs=$(nproc)
seed=${TEST_SEED:-7}
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24")

# The tests that passed only at ctest's second try, listed when the run ends (whatever its outcome):
# a second try hides a race, so each one seen is to be mended.
retried_log=$(mktemp)
print_retried() {
  echo "=== tests whose first try failed (passed at the second unless reported failing above) ==="
  if [ -s "$retried_log" ]; then sort -u "$retried_log"; else echo "none"; fi
  rm -f "$retried_log"
}
trap print_retried EXIT

# ctest in the given build folder, each failing test tried once more; the first tries that failed are
# noted for the list at the end.
ctest_run() {
  local out status
  out=$(mktemp)
  set +e
  (cd "$1" && "${xvfb[@]}" ctest --output-on-failure --repeat until-pass:2 -j"$jobs") 2>&1 | tee "$out"
  status=${PIPESTATUS[0]}
  set -e
  # ctest marks a skipped test with the same "***" as a failed try: only the tries that failed count
  grep -E 'Test +#[0-9]+: [^ ]+ .*[*][*][*]' "$out" | grep -v -E '[*][*][*]Skipped' | sed -E "s/^.*Test +#[0-9]+: ([^ ]+) .*$/$1: \1/" >>"$retried_log" || true
  rm -f "$out"
  return "$status"
}

# The whole suite shuffled in a few processes at once, each running its own share of the tests in a
# shuffled order: no test may depend on another's leftovers. Every share shows the same fixed seed, so a
# failure replays with the printed command.
shards=$jobs
shuffled_run() {
  local dir=$1
  echo "--- shuffled with seed $seed in $shards shares (replay: TEST_SEED=$seed scripts/test.sh)"
  # one X server for the shares, as ctest's parallel tests share one
  "${xvfb[@]}" bash -c '
    dir=$1; seed=$2; shards=$3; fail=0; pids=()
    for ((i = 0; i < shards; i++)); do
      (cd "$dir" && GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i tests/varnel_tests --gtest_shuffle \
        --gtest_random_seed="$seed" --gtest_brief=1 >"shuffled-$i.log" 2>&1) &
      pids+=($!)
    done
    for ((i = 0; i < shards; i++)); do
      if wait "${pids[$i]}"; then
        echo "share $i: $(grep -E "tests? ran|PASSED" "$dir/shuffled-$i.log" | tr "\n" " ")"
      else
        fail=1
        echo "share $i FAILED (replay: cd $dir && GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i" \
          "tests/varnel_tests --gtest_shuffle --gtest_random_seed=$seed):"
        grep -E "^\[  FAILED|Failure|error:|ERROR|Sanitizer|SUMMARY" "$dir/shuffled-$i.log" | head -n 80
        tail -n 30 "$dir/shuffled-$i.log"
      fi
    done
    exit $fail
  ' shuffled "$dir" "$seed" "$shards"
}

stage "format (clang-format 14, the committed .clang-format)"
git ls-files -z '*.cpp' '*.h' | grep -z -E '^(src|tests|bench|fuzz)/' | xargs -0 clang-format-14 --dry-run --Werror

stage "build and test"
bash scripts/build.sh build -DCMAKE_CXX_FLAGS=-Werror
# A test that fails is run once more before it fails the run: under a fully loaded machine a window
# test can lose its X server's race or the leak checker's own thread can crash at exit; both tries
# are printed, and every test that needed the second one is listed at the end of the run.
ctest_run build
shuffled_run build

stage "sanitizers (address with leak detection, undefined)"
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DVARNEL_SANITIZE=ON -DVARNEL_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-Werror
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest_run build-asan
shuffled_run build-asan
unset ASAN_OPTIONS LSAN_OPTIONS

if ls fuzz/*.cpp >/dev/null 2>&1; then
  stage "fuzzing"
  bash scripts/build.sh build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVARNEL_FUZZ=ON -DVARNEL_TESTS=OFF -DVARNEL_BENCH=OFF -DCMAKE_CXX_FLAGS=-Werror
  bash scripts/fuzz.sh build-fuzz "${FUZZ_SECONDS:-60}"
fi
stage "all tests passed"
