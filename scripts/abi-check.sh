#!/usr/bin/env bash
# Compares the binary interface of every shared library of the project (the core LatticeModel,
# ZURMathStream and each library beside them that this build has) with the baseline in abi/,
# and fails on a change that could break a host built against the baseline, unless the
# library's SOVERSION moved with it.
#
#   bash scripts/abi-check.sh                  check
#   bash scripts/abi-check.sh --update         rewrite the baseline from this tree
#   bash scripts/abi-check.sh --build DIR ...  use the libraries of an existing RelWithDebInfo
#                                              build folder (scripts/test.sh passes its native
#                                              tree, so nothing is built twice)
#
# The libraries are built with -g (RelWithDebInfo), in build/abi unless --build names a
# folder; abidw writes each one's
# interface (exported symbols and every type reachable from them: the public classes' layouts,
# and the Boost and standard library types inside them, such as Graph's) and abidiff compares
# it with abi/<library>.abi. Added functions and variables are compatible and only listed;
# anything else that abidiff reports (a removed or changed symbol, a changed size, offset or
# base of a type reachable from the interface) fails the check. abi/suppressions.abignore
# holds the suppressions and the reasons for each.
set -euo pipefail
cd "$(dirname "$0")/.."

update=0
build=""
while [ $# -gt 0 ]; do
  case "$1" in
  --update) update=1 ;;
  --build)
    [ $# -ge 2 ] || {
      echo "usage: $0 [--update] [--build DIR]" >&2
      exit 2
    }
    build=$2
    shift
    ;;
  *)
    echo "usage: $0 [--update] [--build DIR]" >&2
    exit 2
    ;;
  esac
  shift
done

bash scripts/install-deps.sh build abi

jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
if [ -z "$build" ]; then
  build=build/abi
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLATTICEMODEL_BUILD_TESTS=OFF \
    -DLATTICEMODEL_BUILD_EXAMPLES=OFF -DLATTICEMODEL_BUILD_TOOLS=OFF \
    -DLATTICEMODEL_BUILD_BENCHMARKS=OFF -DLATTICEMODEL_INSTALL=OFF >/dev/null
else
  grep -q '^CMAKE_BUILD_TYPE:STRING=RelWithDebInfo$' "$build/CMakeCache.txt" 2>/dev/null || {
    echo "abi-check: $build is not a configured RelWithDebInfo build folder" >&2
    exit 1
  }
fi
# Each library with the folders of the public headers its interface draws on: its own and those
# of the libraries whose types appear in its declarations.
declare -A public_headers=(
  [ZURMathStream]="ZURMathStream/include"
  [LatticeModel]="LatticeModel/public ZURMathStream/include"
  [LatticeProgress]="LatticeProgress/public"
  [LatticeMemory]="LatticeMemory/public"
  [LatticeJobs]="LatticeJobs/public LatticeDesign/public LatticeModel/public ZURMathStream/include LatticeMemory/public LatticeProgress/public"
  [LatticeDesign]="LatticeDesign/public LatticeModel/public ZURMathStream/include LatticeMemory/public LatticeProgress/public"
  [LatticeThreeMf]="LatticeThreeMf/public LatticeDesign/public LatticeModel/public ZURMathStream/include LatticeMemory/public LatticeProgress/public"
  [LatticeMesh]="LatticeMesh/public LatticeDesign/public LatticeModel/public ZURMathStream/include LatticeMemory/public LatticeProgress/public"
  [LatticeCheck]="LatticeCheck/public LatticeMesh/public LatticeDesign/public LatticeModel/public ZURMathStream/include LatticeMemory/public LatticeProgress/public"
  [LatticeMechanics]="LatticeMechanics/public LatticeDesign/public LatticeModel/public ZURMathStream/include LatticeMemory/public LatticeProgress/public"
)
order=(ZURMathStream LatticeModel LatticeProgress LatticeMemory LatticeJobs LatticeDesign
  LatticeThreeMf LatticeMesh LatticeCheck LatticeMechanics)
# The libraries this build configured: an optional one is there only where its
# dependencies were found (a baseline without its library in this build
# is a failure, caught below).
targets=$(cmake --build "$build" --target help 2>/dev/null)
libraries=()
for library in "${order[@]}"; do
  if grep -qx "\.\.\. $library" <<<"$targets"; then
    libraries+=("$library")
  fi
done
cmake --build "$build" --target "${libraries[@]}" -j "$jobs" >/dev/null

for baseline in abi/*.abi abi/*.abi.xz; do
  [ -f "$baseline" ] || continue
  name=$(basename "${baseline%.xz}" .abi)
  if [[ ! " ${libraries[*]} " == *" $name "* ]]; then
    echo "abi-check: $baseline has no library in $build (switched off?)" >&2
    exit 1
  fi
done

# Source locations and build paths change with every edit and every checkout: left out, so that
# the baseline changes only when the interface does.
dump() {
  abidw --no-corpus-path --no-comp-dir-path --no-show-locs --type-id-style hash \
    --drop-private-types "$@"
}

soname() {
  sed -n "1s/.* soname='\([^']*\)'.*/\1/p" "$1"
}

# Each library is dumped and compared as one job, the jobs side by side (abidw and abidiff work
# on one core each; the mechanics and mesh libraries take them the better part of a minute), and
# their lines printed in the libraries' order once all are done.
check_library() {
  local library=$1
  local headers=()
  local folder
  for folder in ${public_headers[$library]}; do
    [ -d "$folder" ] && headers+=(--headers-dir "$folder")
  done
  rm -f "$build/$library.abi"
  dump "${headers[@]}" --out-file "$build/$library.abi" "$build/$library/lib$library.so"
  binary="$build/$library/lib$library.so"
  current="$build/$library.abi"
  # A baseline over 2 MB is kept compressed (abi/<library>.abi.xz: the libraries built on Eigen
  # and OpenVDB carry those types in their debug information) and unpacked here to compare.
  baseline="abi/$library.abi"
  shown=$baseline
  if [ -f "$baseline.xz" ] && [ "$update" -eq 0 ]; then
    shown=$baseline.xz
    xz -dc "$baseline.xz" >"$build/$library.baseline.abi"
    baseline="$build/$library.baseline.abi"
  fi
  if ! grep -q '<elf-function-symbols>' "$current" 2>/dev/null ||
    ! grep -q '<class-decl' "$current"; then
    echo "abi-check: $binary has no exported functions or no type information (built with -g?)" >&2
    return 1
  fi

  if [ "$update" -eq 1 ]; then
    rm -f "$baseline" "$baseline.xz"
    if [ "$(stat -c %s "$current")" -gt 2000000 ]; then
      xz -9 -T0 -c "$current" >"$baseline.xz"
      echo "abi-check: $baseline.xz rewritten ($(soname "$current"))"
    else
      cp "$current" "$baseline"
      echo "abi-check: $baseline rewritten ($(soname "$baseline"))"
    fi
    return 0
  fi
  if [ ! -f "$baseline" ]; then
    echo "abi-check: no baseline $baseline: run bash scripts/abi-check.sh --update" >&2
    return 1
  fi

  # The full report, added symbols included, for the record; the verdict leaves additions out.
  report="$build/$library.abidiff"
  abidiff --suppressions abi/suppressions.abignore --no-default-suppression \
    "$baseline" "$current" >"$report" 2>&1 || true
  verdict=0
  abidiff --suppressions abi/suppressions.abignore --no-default-suppression --no-added-syms \
    "$baseline" "$current" >/dev/null 2>&1 || verdict=$?

  if [ "$verdict" -eq 0 ]; then
    if [ -s "$report" ] && ! grep -q 'Functions changes summary: 0 Removed, 0 Changed, 0 Added' "$report"; then
      echo "abi-check: $library: compatible additions only:"
      sed 's/^/  /' "$report"
    else
      echo "abi-check: $library: the same interface as $shown"
    fi
    return 0
  fi
  # abidiff's status is a bit set: 1 an error, 2 a usage error, 4 a change, 8 an incompatible one.
  if [ $((verdict & 3)) -ne 0 ]; then
    cat "$report" >&2
    echo "abi-check: abidiff could not compare $library (status $verdict)" >&2
    return 1
  fi
  old=$(soname "$baseline")
  new=$(soname "$current")
  if [ "$old" != "$new" ]; then
    echo "abi-check: $library: the interface changed and the SOVERSION moved ($old -> $new):" \
      "allowed; take the new interface as the baseline with bash scripts/abi-check.sh --update"
    return 0
  fi
  sed 's/^/  /' "$report" >&2
  echo "abi-check: $library: the interface changed incompatibly but the SOVERSION stays $new." \
    "Undo the change, or raise the project's major version (which sets SOVERSION) and run" \
    "bash scripts/abi-check.sh --update" >&2
  return 1
}

for library in "${libraries[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$(nproc)" ]; do
    wait -n || true
  done
  (
    verdict=0
    check_library "$library" >"$build/$library.check" 2>&1 || verdict=$?
    echo "$verdict" >"$build/$library.check.status"
  ) &
done
wait

status=0
for library in "${libraries[@]}"; do
  cat "$build/$library.check"
  [ "$(cat "$build/$library.check.status" 2>/dev/null)" = "0" ] || status=1
done
exit $status
