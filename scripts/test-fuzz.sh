#!/usr/bin/env bash
# Fuzzes the lattice stream reader and the stream's byte decoding: builds fuzz/ with clang's
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, writes a seed corpus with the
# library itself (streams of an empty lattice, the two-node example, a pattern lattice and a few
# more), and runs each target for a bounded time on it. Fails if libFuzzer reports anything: a
# crash, a sanitizer report, a leak, a timeout, an out-of-memory or a broken property of a target.
#
#   FUZZ_SECONDS   how long to fuzz the lattice stream reader (default 60)
#   ZMS_FUZZ_SECONDS  how long to fuzz the byte decoding, FromBytes and LoadFromFile (default 30)
#
# The flags, and why:
#   -max_total_time=...    bounded, so the script can run in the test pass.
#   -max_len=4096          inputs of up to 4 KiB: enough for hundreds of entries, small enough to
#                          keep every run fast. Bigger inputs add nothing new to the reader.
#   -timeout=10            one input running 10 s is a hang (an input runs in well under 1 ms).
#   -malloc_limit_mb=40    the memory budget: any single allocation above 40 MiB is a finding.
#                          A stream of S bytes loads within 16 x S + 32 MiB of heap, whatever its
#                          node ids (40 MiB at most for these inputs), so no input is filtered out.
#   -rss_limit_mb=1024     the process in all, the sanitizers' own memory (quarantine, shadow)
#                          included, which a leak or a model growing with the ids would exceed.
#   -use_value_profile=1   guides mutations through the reader's comparisons (tag 4202, the kind).
#   detect_leaks=1         (libFuzzer's default with ASan) every model created must be deleted.
# The lattice target accepts ZURMathStreamError, std::bad_alloc and std::length_error as clean
# outcomes; the decoding target ZURMathStreamError alone.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
zms_seconds=${ZMS_FUZZ_SECONDS:-30}
build=build/fuzz
bash scripts/install-deps.sh fuzz tools

# One clang tree for every fuzzer, the tool's 3MF target included (it needs the tool's sources).
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLATTICEMODEL_BUILD_FUZZERS=ON -DLATTICEMODEL_WARNINGS_AS_ERRORS=ON \
  -DLATTICEMODEL_BUILD_TESTS=OFF -DLATTICEMODEL_BUILD_EXAMPLES=OFF -DLATTICEMODEL_BUILD_TOOLS=ON \
  -DLATTICEMODEL_BUILD_BENCHMARKS=OFF -DLATTICEMODEL_INSTALL=OFF >/dev/null
cmake --build "$build" -j 6 --target lattice_stream_fuzzer zurmathstream_fuzzer \
  lattice_stream_seeds

work="$build/fuzz/run"
rm -rf "$work"
mkdir -p "$work/seeds"
"$build/fuzz/lattice_stream_seeds" "$work/seeds"
echo "seed corpus: $(ls "$work/seeds" | wc -l) streams written by the library"

# Runs one fuzzer for a bounded time and fails on any finding:
#   run_fuzzer <label> <program> <seconds> <work folder> <seed folder> [libFuzzer flags...]
# The corpus grows in <work folder>/corpus, and what libFuzzer finds is kept in
# <work folder>/artifacts; a finding is a non-zero exit or anything left there.
run_fuzzer() {
  local label=$1 program=$2 time=$3 dir=$4 seeds=$5
  shift 5
  mkdir -p "$dir/corpus" "$dir/artifacts"
  local status=0
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$program" -max_total_time="$time" -timeout=10 -print_final_stats=1 "$@" \
    -artifact_prefix="$dir/artifacts/" "$dir/corpus" "$seeds" >"$dir/fuzz.log" 2>&1 ||
    status=$?
  echo "== $label"
  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb)' \
    "$dir/fuzz.log" || true
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$dir/artifacts")" ]; then
    tail -n 60 "$dir/fuzz.log" >&2
    echo "fuzzing $label found a problem (exit $status); inputs kept in $dir/artifacts" >&2
    return 1
  fi
  echo "fuzzing $label: no findings"
}

stream_flags=(-max_len=4096 -rss_limit_mb=1024 -malloc_limit_mb=40 -use_value_profile=1)
failed=0
run_fuzzer lattice_stream_fuzzer "$build/fuzz/lattice_stream_fuzzer" "$seconds" \
  "$work/lattice_stream_fuzzer" "$work/seeds" "${stream_flags[@]}" || failed=1
run_fuzzer zurmathstream_fuzzer "$build/fuzz/zurmathstream_fuzzer" "$zms_seconds" \
  "$work/zurmathstream_fuzzer" "$work/seeds" "${stream_flags[@]}" || failed=1
if [ "$failed" -ne 0 ]; then
  exit 1
fi

# The lattice tool's 3MF import path: its census of the zip archive and model parts, lib3mf
# reading the package from memory, and the lattice built from it. Seeds are packages written by
# the 3MF module's writer. Bounded like the run above.
#
#   TOOL_FUZZ_SECONDS    how long to fuzz it (default 30)
#
#   -max_len=16384         a package of three small parts deflated fits well within this.
#   -malloc_limit_mb=512   lib3mf sizes some buffers from the package; the target holds the
#                          tool's memory budget at 256 MiB, so no allocation of ours reaches this.
tool_seconds=${TOOL_FUZZ_SECONDS:-30}
tool_build=$build
cmake --build "$tool_build" -j 6 --target lattice_3mf_import_fuzzer lattice_3mf_import_seeds

tool_work="$tool_build/tools/lattice/fuzz/run"
rm -rf "$tool_work"
mkdir -p "$tool_work/seeds"
"$tool_build/tools/lattice/fuzz/lattice_3mf_import_seeds" "$tool_work/seeds"
echo "3MF seed corpus: $(ls "$tool_work/seeds" | wc -l) packages written by the tool"

run_fuzzer lattice_3mf_import_fuzzer "$tool_build/tools/lattice/fuzz/lattice_3mf_import_fuzzer" \
  "$tool_seconds" "$tool_work" "$tool_work/seeds" -max_len=16384 -rss_limit_mb=2048 \
  -malloc_limit_mb=512 || exit 1

# fill's 3MF path (the relationships, the census of every placed triangle, the 3MF module's
# solid reader and the solid), from a box placed once, by many build items and through components
# that fan out: FILL_3MF_FUZZ_SECONDS (default 30). Same flags as the import target.
fill_seconds=${FILL_3MF_FUZZ_SECONDS:-30}
cmake --build "$tool_build" -j 6 --target lattice_3mf_fill_fuzzer lattice_3mf_fill_seeds
fill_work="$tool_build/tools/lattice/fuzz/fill-run"
rm -rf "$fill_work"
mkdir -p "$fill_work/seeds"
"$tool_build/tools/lattice/fuzz/lattice_3mf_fill_seeds" "$fill_work/seeds"
run_fuzzer lattice_3mf_fill_fuzzer "$tool_build/tools/lattice/fuzz/lattice_3mf_fill_fuzzer" \
  "$fill_seconds" "$fill_work" "$fill_work/seeds" -max_len=16384 -rss_limit_mb=2048 \
  -malloc_limit_mb=512 || exit 1

# The custom cell reader (JSON cells of the design library), from a few hand-written cells, for a
# bounded time of its own: FUZZ_CELL_SECONDS (default 20). Same flags and verdict as above.
cell_seconds=${FUZZ_CELL_SECONDS:-20}
cmake --build "$build" -j 6 --target design_cell_fuzzer
cell_work="$build/fuzz/cell-run"
rm -rf "$cell_work"
run_fuzzer design_cell_fuzzer "$build/fuzz/design_cell_fuzzer" "$cell_seconds" "$cell_work" \
  fuzz/cell-seeds -max_len=4096 -rss_limit_mb=2048 -malloc_limit_mb=256 || exit 1

# The STL reader of LatticeDesign: the same build folder, its own target, seeds and a shorter
# bounded run (STL_FUZZ_SECONDS, default 30). Same flags as above; inputs up to 16 KiB hold a few
# hundred binary triangles, and the reader checks a binary header's count against the size
# before it allocates, so no allocation comes near -malloc_limit_mb.
stl_seconds=${STL_FUZZ_SECONDS:-30}
cmake --build "$build" -j 6 --target design_stl_fuzzer design_stl_seeds
stl_work="$build/LatticeDesign/fuzz/run"
rm -rf "$stl_work"
mkdir -p "$stl_work/seeds"
"$build/LatticeDesign/fuzz/design_stl_seeds" "$stl_work/seeds"
run_fuzzer design_stl_fuzzer "$build/LatticeDesign/fuzz/design_stl_fuzzer" "$stl_seconds" \
  "$stl_work" "$stl_work/seeds" -max_len=16384 -rss_limit_mb=2048 -malloc_limit_mb=256 \
  -use_value_profile=1 || exit 1

# The hexahedral mesh readers (Gmsh, Abaqus/CalculiX, VTK) and the conformal mapping of what they
# accept: the same build folder, a seed file per format, HEX_FUZZ_SECONDS (default 30). Every
# count a file announces is checked against the bytes left, so allocations stay near the input.
hex_seconds=${HEX_FUZZ_SECONDS:-30}
cmake --build "$build" -j 6 --target design_hex_mesh_fuzzer design_hex_mesh_seeds
hex_work="$build/LatticeDesign/fuzz/hex-run"
rm -rf "$hex_work"
mkdir -p "$hex_work/seeds"
"$build/LatticeDesign/fuzz/design_hex_mesh_seeds" "$hex_work/seeds"
run_fuzzer design_hex_mesh_fuzzer "$build/LatticeDesign/fuzz/design_hex_mesh_fuzzer" \
  "$hex_seconds" "$hex_work" "$hex_work/seeds" -max_len=16384 -rss_limit_mb=2048 \
  -malloc_limit_mb=256 -use_value_profile=1 || exit 1
