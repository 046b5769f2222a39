#!/usr/bin/env bash
# Fuzzes the readers of outside files: the lattice stream reader and the stream's byte decoding,
# the tool's 3MF import and fill's 3MF path, the custom cell reader, the STL reader and the
# hexahedral mesh readers. Builds every target in one clang tree with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, writes the seed corpora with the library and
# the tool themselves, and runs the fuzzers side by side (up to four at once), each for a bounded
# time. Fails if libFuzzer reports anything: a crash, a sanitizer report, a leak, a timeout, an
# out-of-memory or a broken property of a target.
#
#   FUZZ_SECONDS          the lattice stream reader (default 60)
#   ZMS_FUZZ_SECONDS      the byte decoding, FromBytes and LoadFromFile (default 30)
#   TOOL_FUZZ_SECONDS     the tool's 3MF import (default 30)
#   FILL_3MF_FUZZ_SECONDS fill's 3MF path (default 30)
#   FUZZ_CELL_SECONDS     the custom cell reader (default 20)
#   STL_FUZZ_SECONDS      the STL reader (default 30)
#   HEX_FUZZ_SECONDS      the hexahedral mesh readers (default 30)
#
# The flags of the stream targets, and why (the others are explained where they are set):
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
tool_seconds=${TOOL_FUZZ_SECONDS:-30}
fill_seconds=${FILL_3MF_FUZZ_SECONDS:-30}
cell_seconds=${FUZZ_CELL_SECONDS:-20}
stl_seconds=${STL_FUZZ_SECONDS:-30}
hex_seconds=${HEX_FUZZ_SECONDS:-30}
build=build/fuzz
bash scripts/install-deps.sh fuzz tools

# One clang tree for every fuzzer, the tool's 3MF targets included (they need the tool's
# sources), built in one call so the build uses every core.
# The Sanitize build type: -O1 with line tables, as libFuzzer's own guide builds its targets.
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Sanitize \
  -DLATTICEMODEL_BUILD_FUZZERS=ON -DLATTICEMODEL_WARNINGS_AS_ERRORS=ON \
  -DLATTICEMODEL_BUILD_TESTS=OFF -DLATTICEMODEL_BUILD_EXAMPLES=OFF -DLATTICEMODEL_BUILD_TOOLS=ON \
  -DLATTICEMODEL_BUILD_BENCHMARKS=OFF -DLATTICEMODEL_INSTALL=OFF \
  >/dev/null
cmake --build "$build" -j "$(nproc)" --target \
  lattice_stream_fuzzer zurmathstream_fuzzer lattice_stream_seeds \
  lattice_3mf_import_fuzzer lattice_3mf_import_seeds \
  lattice_3mf_fill_fuzzer lattice_3mf_fill_seeds \
  design_cell_fuzzer design_stl_fuzzer design_stl_seeds \
  design_hex_mesh_fuzzer design_hex_mesh_seeds

# Seed corpora, each written by the library or the tool that reads it (the cell seeds are
# hand-written, in fuzz/cell-seeds).
work="$build/fuzz/run"
tool_work="$build/tools/lattice/fuzz/run"
fill_work="$build/tools/lattice/fuzz/fill-run"
cell_work="$build/fuzz/cell-run"
stl_work="$build/LatticeDesign/fuzz/run"
hex_work="$build/LatticeDesign/fuzz/hex-run"
rm -rf "$work" "$tool_work" "$fill_work" "$cell_work" "$stl_work" "$hex_work"
mkdir -p "$work/seeds" "$tool_work/seeds" "$fill_work/seeds" "$stl_work/seeds" "$hex_work/seeds"
"$build/fuzz/lattice_stream_seeds" "$work/seeds"
"$build/tools/lattice/fuzz/lattice_3mf_import_seeds" "$tool_work/seeds"
"$build/tools/lattice/fuzz/lattice_3mf_fill_seeds" "$fill_work/seeds"
"$build/LatticeDesign/fuzz/design_stl_seeds" "$stl_work/seeds"
"$build/LatticeDesign/fuzz/design_hex_mesh_seeds" "$hex_work/seeds"
echo "seed corpora: $(ls "$work/seeds" | wc -l) streams, $(ls "$tool_work/seeds" | wc -l) and" \
  "$(ls "$fill_work/seeds" | wc -l) 3MF packages, $(ls "$stl_work/seeds" | wc -l) STL files," \
  "$(ls "$hex_work/seeds" | wc -l) hexahedral meshes"

# Runs one fuzzer for a bounded time and records its verdict:
#   run_fuzzer <label> <program> <seconds> <work folder> <seed folder> [libFuzzer flags...]
# The corpus grows in <work folder>/corpus, and what libFuzzer finds is kept in
# <work folder>/artifacts; a finding is a non-zero exit or anything left there. The verdict goes
# to <work folder>/verdict, read by report_fuzzer once every run has ended.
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
  if [ "$status" -ne 0 ] || [ -n "$(ls -A "$dir/artifacts")" ]; then
    echo "found a problem (exit $status)" >"$dir/verdict"
  else
    echo "no findings" >"$dir/verdict"
  fi
}

# Prints one fuzzer's figures and verdict; fails on a finding or on a run that left no verdict.
report_fuzzer() {
  local label=$1 dir=$2
  echo "== $label"
  grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb)' \
    "$dir/fuzz.log" || true
  if [ "$(cat "$dir/verdict" 2>/dev/null)" != "no findings" ]; then
    tail -n 60 "$dir/fuzz.log" >&2 || true
    echo "fuzzing $label: $(cat "$dir/verdict" 2>/dev/null || echo "no verdict");" \
      "inputs kept in $dir/artifacts" >&2
    return 1
  fi
  echo "fuzzing $label: no findings"
}

# Each fuzzer runs on one core; up to four run side by side (fewer on a smaller machine), the
# longest first, so the stage takes about the sum of the times over the number of slots.
slots=$(nproc)
[ "$slots" -gt 4 ] && slots=4
# start_fuzzer <args of run_fuzzer>: waits for a free slot, then runs it in the background.
start_fuzzer() {
  while [ "$(jobs -rp | wc -l)" -ge "$slots" ]; do
    wait -n || true
  done
  run_fuzzer "$@" &
}

# The lattice stream reader and the stream's byte decoding:
#   -max_len=4096          inputs of up to 4 KiB: enough for hundreds of entries, small enough to
#                          keep every run fast. Bigger inputs add nothing new to the reader.
#   -malloc_limit_mb=40    see the header: a stream loads within 16 x S + 32 MiB of heap.
#   -use_value_profile=1   guides mutations through the reader's comparisons (tag 4202, the kind).
stream_flags=(-max_len=4096 -rss_limit_mb=1024 -malloc_limit_mb=40 -use_value_profile=1)
# The 3MF import path (the census of the zip archive and model parts, lib3mf reading the package
# from memory, the lattice built from it; seeds written by the 3MF module's writer) and fill's 3MF
# path (the relationships, the census of every placed triangle, the 3MF module's solid reader and
# the solid; seeded with a box placed once, by 64 and 300 build items and through components
# that fan out):
#   -max_len=16384         a package of three small parts deflated fits well within this.
#   -malloc_limit_mb=512   lib3mf sizes some buffers from the package; the targets hold the
#                          tool's memory budget at 256 MiB, so no allocation of ours reaches this.
package_flags=(-max_len=16384 -rss_limit_mb=2048 -malloc_limit_mb=512)
# The custom cell reader (JSON cells of the design library, from a few hand-written cells), the
# STL reader (inputs up to 16 KiB hold a few hundred binary triangles; a binary header's count is
# checked against the size before allocating) and the hexahedral mesh readers (Gmsh,
# Abaqus/CalculiX, VTK) with the conformal mapping of what they accept (every announced count is
# checked against the bytes left).
reader_flags=(-rss_limit_mb=2048 -malloc_limit_mb=256)

start_fuzzer lattice_stream_fuzzer "$build/fuzz/lattice_stream_fuzzer" "$seconds" \
  "$work/lattice_stream_fuzzer" "$work/seeds" "${stream_flags[@]}"
start_fuzzer zurmathstream_fuzzer "$build/fuzz/zurmathstream_fuzzer" "$zms_seconds" \
  "$work/zurmathstream_fuzzer" "$work/seeds" "${stream_flags[@]}"
start_fuzzer lattice_3mf_import_fuzzer "$build/tools/lattice/fuzz/lattice_3mf_import_fuzzer" \
  "$tool_seconds" "$tool_work" "$tool_work/seeds" "${package_flags[@]}"
start_fuzzer lattice_3mf_fill_fuzzer "$build/tools/lattice/fuzz/lattice_3mf_fill_fuzzer" \
  "$fill_seconds" "$fill_work" "$fill_work/seeds" "${package_flags[@]}"
start_fuzzer design_stl_fuzzer "$build/LatticeDesign/fuzz/design_stl_fuzzer" "$stl_seconds" \
  "$stl_work" "$stl_work/seeds" -max_len=16384 "${reader_flags[@]}" -use_value_profile=1
start_fuzzer design_hex_mesh_fuzzer "$build/LatticeDesign/fuzz/design_hex_mesh_fuzzer" \
  "$hex_seconds" "$hex_work" "$hex_work/seeds" -max_len=16384 "${reader_flags[@]}" \
  -use_value_profile=1
start_fuzzer design_cell_fuzzer "$build/fuzz/design_cell_fuzzer" "$cell_seconds" "$cell_work" \
  fuzz/cell-seeds -max_len=4096 "${reader_flags[@]}"
wait

failed=0
report_fuzzer lattice_stream_fuzzer "$work/lattice_stream_fuzzer" || failed=1
report_fuzzer zurmathstream_fuzzer "$work/zurmathstream_fuzzer" || failed=1
report_fuzzer lattice_3mf_import_fuzzer "$tool_work" || failed=1
report_fuzzer lattice_3mf_fill_fuzzer "$fill_work" || failed=1
report_fuzzer design_stl_fuzzer "$stl_work" || failed=1
report_fuzzer design_hex_mesh_fuzzer "$hex_work" || failed=1
report_fuzzer design_cell_fuzzer "$cell_work" || failed=1
exit "$failed"
