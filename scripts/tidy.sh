#!/usr/bin/env bash
# Runs clang-tidy, with the checked-in .clang-tidy, over the libraries' sources, using the
# compile commands of a configured build folder (default build/test-native). Fails on a finding.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/test-native}
[ -f "$build/compile_commands.json" ] || {
  echo "tidy: no $build/compile_commands.json; configure that build first" >&2
  exit 1
}
# The Windows entry point only compiles against the Windows headers.
# LatticeMesh's sources are there only where the build found OpenVDB.
folders=(LatticeModel/src ZURMathStream/src LatticeDesign/src LatticeMemory/src LatticeJobs/src)
grep -q 'LatticeMesh/src/' "$build/compile_commands.json" && folders+=(LatticeMesh/src)
sources=$(find "${folders[@]}" -name '*.cpp' ! -name 'LatticeModuleEntry.cpp')
# The Python module's sources too, those that build compiled (the design and mesh bindings are
# compiled only where those libraries are built).
for source in python/src/*.cpp; do
  if grep -q "\"file\": \"$(pwd -P)/$source\"" "$build/compile_commands.json"; then
    sources+=$'\n'"$source"
  fi
done
printf '%s\0' $sources |
  xargs -0 -n 1 -P "$(nproc)" clang-tidy -p "$build" --quiet 2>/dev/null
echo "clang-tidy: no findings"
