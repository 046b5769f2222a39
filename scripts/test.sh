#!/usr/bin/env bash
# Builds and runs every test: a native build with warnings as errors and clang-tidy, the
# libraries' ABI against the baseline in abi/, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, a bounded fuzzing run of the readers of outside files, and the
# Windows cross build run under Wine. Installs what is missing first. The builds are configured
# with LATTICEMODEL_REQUIRE_ALL_PARTS=ON: a part whose dependency is missing fails the run instead
# of switching itself off. Nothing is built twice: the native tree serves the tests, the tool,
# Python and the ABI check; one clang tree serves every fuzzer. Each stage prints its wall time,
# and the run ends with the whole time and the processor time it took.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
started=$SECONDS
stage_started=$SECONDS
stage_name=""
# stage <name>: closes the stage before (printing its wall time) and opens the next.
stage() {
  if [ -n "$stage_name" ]; then
    echo "-- $stage_name took $((SECONDS - stage_started)) s"
  fi
  stage_name=$1
  stage_started=$SECONDS
  [ -n "$stage_name" ] && echo "== $stage_name"
  return 0
}

stage "installing what is missing"
bash scripts/install-deps.sh build tools mesh mechanics abi python check fuzz windows

stage "native build (warnings are errors)"
cmake -S . -B build/test-native -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLATTICEMODEL_WARNINGS_AS_ERRORS=ON -DLATTICEMODEL_REQUIRE_ALL_PARTS=ON \
  -DLATTICEMODEL_LEAN_DEBUG_INFO=ON >/dev/null
cmake --build build/test-native -j "$jobs"
stage "native tests"
ctest --test-dir build/test-native --output-on-failure -j "$jobs"

stage "Python"
# The module and the tool of the native build; pytest fails on a failed test and on finding
# none (exit status 5). The tests run in one worker process per core (pytest-xdist).
LATTICEMODEL_TOOL=build/test-native/tools/lattice/lattice PYTHONPATH=build/test-native/python \
  PYTHONDONTWRITEBYTECODE=1 LATTICEMODEL_REQUIRE_ALL_PARTS=1 \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider -n "$jobs" python/tests

stage "clang-tidy"
bash scripts/tidy.sh build/test-native

stage "ABI against the baseline in abi/"
bash scripts/abi-check.sh --build build/test-native

stage "AddressSanitizer and UndefinedBehaviorSanitizer: build"
# Built with clang: its sanitized build takes a third less processor time than GCC's, the tests
# run as fast, and the suite meets a second compiler's warnings (the native tree is GCC's).
cmake -S . -B build/test-sanitize -DCMAKE_BUILD_TYPE=Sanitize -DCMAKE_CXX_COMPILER=clang++ \
  -DLATTICEMODEL_WARNINGS_AS_ERRORS=ON -DLATTICEMODEL_REQUIRE_ALL_PARTS=ON \
  -DLATTICEMODEL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/test-sanitize -j "$jobs"
stage "AddressSanitizer and UndefinedBehaviorSanitizer: tests"
ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build/test-sanitize --output-on-failure -j "$jobs"

stage "Python under AddressSanitizer and UndefinedBehaviorSanitizer"
# The interpreter is not built with the sanitizers, so their runtime is preloaded (clang's shared
# AddressSanitizer runtime, which holds the undefined-behaviour checks' too); leaks are not
# checked, as the interpreter leaves memory to the system at exit.
LD_PRELOAD="$(clang++ -print-file-name=libclang_rt.asan-x86_64.so)" \
  ASAN_OPTIONS=detect_leaks=0:halt_on_error=1:abort_on_error=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LATTICEMODEL_TOOL=build/test-sanitize/tools/lattice/lattice \
  PYTHONPATH=build/test-sanitize/python PYTHONDONTWRITEBYTECODE=1 LATTICEMODEL_REQUIRE_ALL_PARTS=1 \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider -n "$jobs" python/tests

stage "fuzzing the readers of outside files"
bash scripts/test-fuzz.sh

stage "Windows: cross-built, run under Wine"
bash scripts/test-windows.sh
stage ""
times
echo "== all test passes succeeded in $((SECONDS - started)) s (processor time of the run and its children above: user, then system)"
