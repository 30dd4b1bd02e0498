#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the plain build, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzzer for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

echo "=== build and test ==="
bash scripts/build.sh build
(cd build && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$jobs")

echo "=== sanitizers (address, undefined) ==="
bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DVARNEL_SANITIZE=ON -DVARNEL_BENCH=OFF
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"$jobs")

if ls fuzz/*.cpp >/dev/null 2>&1; then
  echo "=== fuzzing ==="
  bash scripts/build.sh build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DVARNEL_FUZZ=ON -DVARNEL_TESTS=OFF -DVARNEL_BENCH=OFF
  bash scripts/fuzz.sh build-fuzz "${FUZZ_SECONDS:-60}"
fi
echo "all tests passed"
