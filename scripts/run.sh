#!/usr/bin/env bash
# The main job: builds the library and runs the example host program on it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build tools
cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DLATTICEMODEL_BUILD_TESTS=OFF \
  -DLATTICEMODEL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/run -j "$(nproc)" --target lattice_example
./build/run/examples/lattice_example
