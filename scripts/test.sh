#!/usr/bin/env bash
# Builds and runs every test: a native build with warnings as errors and clang-tidy, the same
# suite under AddressSanitizer and UndefinedBehaviorSanitizer, a bounded fuzzing run of the stream
# reader, and the Windows cross build run under Wine. Installs what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
bash scripts/install-deps.sh build tools mesh

echo "== native build (warnings are errors)"
cmake -S . -B build/test-native -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLATTICEMODEL_WARNINGS_AS_ERRORS=ON >/dev/null
cmake --build build/test-native -j "$jobs"
ctest --test-dir build/test-native --output-on-failure -j "$jobs"

echo "== clang-tidy"
bash scripts/tidy.sh build/test-native

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/test-sanitize -DCMAKE_BUILD_TYPE=Sanitize \
  -DLATTICEMODEL_WARNINGS_AS_ERRORS=ON -DLATTICEMODEL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/test-sanitize -j "$jobs"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build/test-sanitize --output-on-failure -j "$jobs"

echo "== fuzzing the stream reader"
bash scripts/test-fuzz.sh

echo "== Windows: cross-built, run under Wine"
bash scripts/test-windows.sh
echo "== all test passes succeeded"
