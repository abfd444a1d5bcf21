#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then builds again
# with AddressSanitizer and UBSan into ${BUILD_DIR:-build}-asan and runs every
# test there, leaks counting as failures. SANITIZE=0 skips the second stage.
# The first build also builds the benchmarks (never run here), so they keep
# compiling.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DCALVORO_BUILD_BENCH=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)" --timeout 300

if [ "${SANITIZE:-1}" != "0" ]; then
  ASAN_DIR="${BUILD_DIR:-build}-asan"
  # Also for the test discovery that runs the test programs while building.
  export ASAN_OPTIONS="detect_leaks=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
  BUILD_DIR="$ASAN_DIR" bash scripts/build.sh -DCALVORO_SANITIZE=ON
  # Sanitized programs are slower: a longer timeout per test.
  ctest --test-dir "$ASAN_DIR" --output-on-failure -j "$(nproc)" --timeout 900
fi
