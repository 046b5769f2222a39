#!/usr/bin/env bash
# Builds and runs every test: a native build with warnings as errors and clang-tidy, the
# libraries' ABI against the baseline in abi/, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, a bounded fuzzing run of the stream reader, and the Windows cross
# build run under Wine. Installs what is missing first. The builds are configured with
# LATTICEMODEL_REQUIRE_ALL_PARTS=ON: a part whose dependency is missing fails the run instead of
# switching itself off.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
bash scripts/install-deps.sh build tools mesh mechanics abi

echo "== native build (warnings are errors)"
cmake -S . -B build/test-native -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLATTICEMODEL_WARNINGS_AS_ERRORS=ON -DLATTICEMODEL_REQUIRE_ALL_PARTS=ON >/dev/null
cmake --build build/test-native -j "$jobs"
ctest --test-dir build/test-native --output-on-failure -j "$jobs"

echo "== Python"
bash scripts/install-deps.sh python
# Configured again now that Python's headers and pybind11 are there, which turns the module on.
cmake -S . -B build/test-native >/dev/null
cmake --build build/test-native -j "$jobs" --target latticemodel_python lattice
# The module and the tool of the native build; pytest fails on a failed test and on finding
# none (exit status 5).
LATTICEMODEL_TOOL=build/test-native/tools/lattice/lattice PYTHONPATH=build/test-native/python \
  PYTHONDONTWRITEBYTECODE=1 /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests

echo "== clang-tidy"
bash scripts/tidy.sh build/test-native

echo "== ABI against the baseline in abi/"
bash scripts/abi-check.sh

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/test-sanitize -DCMAKE_BUILD_TYPE=Sanitize \
  -DLATTICEMODEL_WARNINGS_AS_ERRORS=ON -DLATTICEMODEL_REQUIRE_ALL_PARTS=ON \
  -DLATTICEMODEL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/test-sanitize -j "$jobs"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build/test-sanitize --output-on-failure -j "$jobs"

echo "== Python under AddressSanitizer and UndefinedBehaviorSanitizer"
# The interpreter is not built with the sanitizers, so their runtimes are preloaded; leaks are
# not checked, as the interpreter leaves memory to the system at exit.
LD_PRELOAD="$(c++ -print-file-name=libasan.so) $(c++ -print-file-name=libubsan.so)" \
  ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LATTICEMODEL_TOOL=build/test-sanitize/tools/lattice/lattice \
  PYTHONPATH=build/test-sanitize/python PYTHONDONTWRITEBYTECODE=1 \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests

echo "== fuzzing the stream reader"
bash scripts/test-fuzz.sh

echo "== Windows: cross-built, run under Wine"
bash scripts/test-windows.sh
echo "== all test passes succeeded"
