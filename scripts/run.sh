#!/usr/bin/env bash
# The main job: builds the lattice tool, generates the default lattice (10 x 10 x 10 BCC cells
# joined into one part), prints what it holds, and writes its SVG picture and its 3MF file.
# Everything it writes goes to out/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build tools
cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DLATTICEMODEL_BUILD_TESTS=OFF \
  -DLATTICEMODEL_BUILD_BENCHMARKS=OFF -DLATTICEMODEL_BUILD_EXAMPLES=OFF >/dev/null
cmake --build build/run -j "$(nproc)" --target lattice >/dev/null

lattice=build/run/tools/lattice/lattice
mkdir -p out
"$lattice" generate -o out/lattice.zms
echo
"$lattice" info out/lattice.zms
echo
# Turned off the exact isometric view, in which the repeats of a regular block line up and the
# picture reads flat.
"$lattice" export out/lattice.zms -o out/lattice.svg --azimuth 30 --elevation 25
"$lattice" export out/lattice.zms -o out/lattice.3mf

out=$(pwd)/out
echo
echo "The lattice file:   $out/lattice.zms"
echo "Its picture:        $out/lattice.svg (open it in a web browser)"
echo "Its 3MF file:       $out/lattice.3mf (beam lattice; open it in a 3MF viewer or slicer)"
echo "The tool itself:    $(pwd)/$lattice --help"
