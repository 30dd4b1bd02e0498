#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build, then the same tests under
# AddressSanitizer (leak detection on) and UndefinedBehaviorSanitizer, each build once with one process
# per test and once shuffled in one process; then each fuzzer for a bounded time. Warnings are errors.
# The shuffled run uses a fixed seed, printed, so a failure replays; TEST_SEED tries another.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
seed=${TEST_SEED:-7}
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24")

# The whole suite in one process in a shuffled order: no test may depend on another's leftovers.
shuffled_run() {
  echo "--- one process, shuffled with seed $seed (replay: TEST_SEED=$seed scripts/test.sh)"
  (cd "$1" && "${xvfb[@]}" tests/varnel_tests --gtest_shuffle --gtest_random_seed="$seed" --gtest_brief=1)
}

echo "=== format (clang-format 14, the committed .clang-format) ==="
git ls-files -z '*.cpp' '*.h' | grep -z -E '^(src|tests|bench|fuzz)/' | xargs -0 clang-format-14 --dry-run --Werror

echo "=== build and test ==="
bash scripts/build.sh build -DCMAKE_CXX_FLAGS=-Werror
# A test that fails is run once more before it fails the run: under a fully loaded machine a window
# test can lose its X server's race or the leak checker's own thread can crash at exit; both tries
# are printed, so a test that needed the second one still shows in the log.
(cd build && "${xvfb[@]}" ctest --output-on-failure --repeat until-pass:2 -j"$jobs")
shuffled_run build

echo "=== sanitizers (address with leak detection, undefined) ==="
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DVARNEL_SANITIZE=ON -DVARNEL_BENCH=OFF \
  -DCMAKE_CXX_FLAGS=-Werror
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
(cd build-asan && "${xvfb[@]}" ctest --output-on-failure --repeat until-pass:2 -j"$jobs")
shuffled_run build-asan
unset ASAN_OPTIONS LSAN_OPTIONS

if ls fuzz/*.cpp >/dev/null 2>&1; then
  echo "=== fuzzing ==="
  bash scripts/build.sh build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVARNEL_FUZZ=ON -DVARNEL_TESTS=OFF -DVARNEL_BENCH=OFF -DCMAKE_CXX_FLAGS=-Werror
  bash scripts/fuzz.sh build-fuzz "${FUZZ_SECONDS:-60}"
fi
echo "all tests passed"
