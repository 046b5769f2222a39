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
find LatticeModel/src ZURMathStream/src LatticeDesign/src -name '*.cpp' ! -name 'LatticeModuleEntry.cpp' -print0 |
  xargs -0 -n 1 -P "$(nproc)" clang-tidy -p "$build" --quiet 2>/dev/null
echo "clang-tidy: no findings"
