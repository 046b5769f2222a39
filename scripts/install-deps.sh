#!/usr/bin/env bash
# Installs, with Debian's apt-get, whichever of the named package groups' packages are missing.
# Groups:
#   build    compiler, CMake, Boost, GoogleTest, Google Benchmark, clang-tidy, and the design
#            library's muparser and nlohmann-json, voro++ (Voronoi lattices) and gmsh (the
#            conformal tests make their meshes with it)
#   tools    the lattice tool's libraries: CLI11, nlohmann-json, lib3mf 1.x and zlib; prusa-slicer,
#            which writes the 3MF packages its tests read
#   mesh     OpenVDB, TBB and OpenMesh for the mesh library, admesh and prusa-slicer for its tests
#   mechanics  Eigen, CHOLMOD (SuiteSparse), Spectra and TBB for the frame solver, PETSc (with
#            Open MPI and its mpirun) for its multigrid and distributed solvers, OpenBLAS (it
#            becomes the libblas.so.3 alternative: CHOLMOD's supernodal factorisation is about 10x
#            faster on it), and CalculiX's ccx for its tests
#   python   the Python module's headers, pybind11, numpy and pytest; meshio (MIT), which the
#            tests read the exported .vtk back with
#   abi      abidw and abidiff, for scripts/abi-check.sh
#   bench    python3, which prints the benchmark table; Google Benchmark's compare.py with the
#            SciPy it needs, for bench/compare; NetworkX, which the Python benchmark compares with
#   fuzz     clang and its libFuzzer runtime
#   windows  MinGW-w64 cross compiler, Wine
#   check    Chromium, in which the lattice view's test loads its page headless (the view's
#            three.js bundle is committed, so no npm is needed to build)
set -euo pipefail

declare -A groups=(
  [build]="build-essential cmake pkg-config libboost-dev libgtest-dev libgmock-dev googletest libbenchmark-dev clang-tidy libmuparser-dev nlohmann-json3-dev voro++-dev gmsh"
  [tools]="libcli11-dev nlohmann-json3-dev lib3mf-dev zlib1g-dev prusa-slicer"
  [mesh]="libopenvdb-dev libtbb-dev libopenmesh-dev admesh prusa-slicer"
  [mechanics]="libeigen3-dev libsuitesparse-dev libspectra-dev libtbb-dev nlohmann-json3-dev calculix-ccx petsc-dev openmpi-bin libopenblas0-pthread"
  [python]="python3 python3-dev pybind11-dev python3-numpy python3-pytest python3-meshio python3-pytest-xdist"
  [abi]="abigail-tools xz-utils"
  [bench]="python3 libbenchmark-tools python3-scipy python3-networkx"
  [fuzz]="clang libclang-rt-dev"
  [windows]="g++-mingw-w64-x86-64-posix wine wine64"
  [check]="chromium"
)

missing=()
for group in "$@"; do
  for package in ${groups[$group]:?unknown package group: $group}; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
      missing+=("$package")
    fi
  done
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
