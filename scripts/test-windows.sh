#!/usr/bin/env bash
# The Windows pass: cross-builds the libraries, the example and every test program for 64-bit
# Windows with MinGW-w64 (warnings are errors), runs the whole suite under Wine, headless, in a
# Wine prefix of the build folder's own, and checks the DLLs' export and import tables (CTest
# tests WindowsDll.*). Fails when this machine cannot run it: it never passes without running.
# JOBS=<n> caps the parallel build and test jobs (default: nproc).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd -P)
build="$root/build/test-windows"
jobs=${JOBS:-$(nproc)}
started=$SECONDS

fail() {
  echo "test-windows: $*" >&2
  echo "test-windows: the Windows pass did NOT run to the end: FAILED" >&2
  exit 1
}

bash scripts/install-deps.sh build windows ||
  fail "could not install the MinGW-w64 cross compiler and Wine (install-deps.sh windows)"
command -v x86_64-w64-mingw32-g++-posix >/dev/null ||
  fail "no MinGW-w64 compiler x86_64-w64-mingw32-g++-posix on this machine"
command -v wine >/dev/null && command -v wineserver >/dev/null && command -v wineboot >/dev/null ||
  fail "no Wine on this machine (wine, wineserver, wineboot)"

# The same prefix and settings as the build's emulator, cmake/toolchains/wine-run.sh.
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$WINEPREFIX"

finish() {
  local status=$?
  wineserver -k >/dev/null 2>&1 || true
  local took=$((SECONDS - started))
  echo "== Windows pass took $((took / 60))m $((took % 60))s (exit status $status)"
}
trap finish EXIT

# A persistent wineserver, and Wine's own services started now, their output in a log: started
# by the first test instead, they would inherit that test's output and keep CTest waiting.
wineserver -k >/dev/null 2>&1 || true
wineserver -p || fail "wineserver does not start on this machine"
if ! wineboot --init >"$build/wineboot.log" 2>&1 </dev/null; then
  cat "$build/wineboot.log" >&2
  fail "wineboot --init failed: Wine cannot start on this machine"
fi
if ! wine cmd.exe /c "exit 0" </dev/null >"$build/wine-check.log" 2>&1; then
  cat "$build/wine-check.log" >&2
  fail "Wine does not run a Windows program on this machine"
fi

echo "== cross build with MinGW-w64 (warnings are errors)"
# The DLLs optimised as they ship; no ABI is read from them here, so line tables are enough
# everywhere, and the tests are compiled as the native test tree's are.
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLATTICEMODEL_WARNINGS_AS_ERRORS=ON \
  -DLATTICEMODEL_BUILD_TOOLS=OFF -DLATTICEMODEL_BUILD_BENCHMARKS=OFF \
  -DLATTICEMODEL_LEAN_DEBUG_INFO=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" >/dev/null
cmake --build "$build" -j "$jobs"

echo "== the test suite under Wine"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs"

for dll in "$build"/bin/*.dll; do
  imports=$(x86_64-w64-mingw32-objdump -p "$dll" | sed -n 's/^[[:space:]]*DLL Name: //p' | paste -sd ' ')
  echo "$(basename "$dll") imports from: $imports"
done
