#!/usr/bin/env bash
# Runs clang-tidy, with the checked-in .clang-tidy, over the libraries' sources and the Python
# module's, using the compile commands of a configured build folder (default build/test-native).
# Where the build compiles sources in batches (LATTICEMODEL_UNITY_BUILD), each batch is checked
# as the compiler sees it, once: the heavy headers are parsed and searched once a batch. Fails on
# a finding.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/test-native}
[ -f "$build/compile_commands.json" ] || {
  echo "tidy: no $build/compile_commands.json; configure that build first" >&2
  exit 1
}
# What the build compiles of the libraries (an optional library is there only where its
# dependencies were found) and of the Python module: their sources compiled alone, and the
# batches that include them. The tool, the tests and the benchmarks are not checked here. The
# Windows entry point only compiles against the Windows headers.
mapfile -t sources < <(/usr/bin/python3 - "$build" "$(pwd -P)" <<'PY'
import json, re, sys
build, root = sys.argv[1], sys.argv[2]
ours = re.compile(re.escape(root) + r'/((Lattice[A-Za-z]+|ZURMathStream)/src|python/src)/[^/]+\.cpp$')
seen = []
for entry in json.load(open(f'{build}/compile_commands.json')):
    source = entry['file']
    if source.endswith('LatticeModuleEntry.cpp') or source in seen:
        continue
    if '/Unity/unity_' in source:
        batch = [line.split('"')[1] for line in open(source) if line.startswith('#include "')]
        if batch and all(ours.search(member) for member in batch):
            seen.append(source)
    elif ours.search(source):
        seen.append(source)
print('\n'.join(seen))
PY
)
[ "${#sources[@]}" -gt 0 ] || { echo "tidy: nothing to check in $build" >&2; exit 1; }
# A batch includes its sources by design: bugprone-suspicious-include is left to the sources
# compiled alone.
check() {
  case $1 in
  */Unity/unity_*) clang-tidy -p "$build" --quiet --checks=-bugprone-suspicious-include "$1" ;;
  *) clang-tidy -p "$build" --quiet "$1" ;;
  esac
}
export -f check
export build
printf '%s\0' "${sources[@]}" | xargs -0 -n 1 -P "$(nproc)" bash -c 'check "$0"' 2>/dev/null
echo "clang-tidy: no findings in ${#sources[@]} units"
