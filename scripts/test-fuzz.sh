#!/usr/bin/env bash
# Fuzzes the lattice stream reader: builds fuzz/ with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, writes a seed corpus with the library itself (streams of an empty
# lattice, the two-node example, a pattern lattice and a few more), and runs the target for a
# bounded time. Fails if libFuzzer reports anything: a crash, a sanitizer report, a leak, a
# timeout, an out-of-memory or a broken property of the target.
#
#   FUZZ_SECONDS   how long to fuzz (default 60)
#
# The flags, and why:
#   -max_total_time=$FUZZ_SECONDS  bounded, so the script can run in the test pass.
#   -max_len=4096          inputs of up to 4 KiB: enough for hundreds of entries, small enough to
#                          keep every run fast. Bigger inputs add nothing new to the reader.
#   -timeout=10            one input running 10 s is a hang (an input runs in well under 1 ms).
#   -rss_limit_mb=2048     the process may use 2 GiB in all (libFuzzer's default, kept explicit).
#   -malloc_limit_mb=256   any single allocation above 256 MiB is reported as a finding. Node ids
#                          size the id table (16 bytes x (largest id + 1)) by design, so the
#                          target itself skips inputs whose node ids exceed 2^21 (a 32 MiB
#                          table) before reading them: under AddressSanitizer a larger table would
#                          end the run as out-of-memory instead of the std::bad_alloc that a host
#                          sees. With that filter no allocation of the reader comes near the limit,
#                          so one that does is a bug.
#   -use_value_profile=1   guides mutations through the reader's comparisons (tag 4202, the kind).
#   detect_leaks=1         (libFuzzer's default with ASan) every model created must be deleted.
# The target accepts ZURMathStreamError, std::bad_alloc and std::length_error as clean outcomes.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
build=build/fuzz
bash scripts/install-deps.sh fuzz

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DLATTICEMODEL_BUILD_FUZZERS=ON -DLATTICEMODEL_WARNINGS_AS_ERRORS=ON \
  -DLATTICEMODEL_BUILD_TESTS=OFF -DLATTICEMODEL_BUILD_EXAMPLES=OFF -DLATTICEMODEL_BUILD_TOOLS=OFF \
  -DLATTICEMODEL_BUILD_BENCHMARKS=OFF -DLATTICEMODEL_INSTALL=OFF >/dev/null
cmake --build "$build" -j 6 --target lattice_stream_fuzzer lattice_stream_seeds

work="$build/fuzz/run"
rm -rf "$work"
mkdir -p "$work/seeds" "$work/corpus" "$work/artifacts"
"$build/fuzz/lattice_stream_seeds" "$work/seeds"
echo "seed corpus: $(ls "$work/seeds" | wc -l) streams written by the library"

status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$build/fuzz/lattice_stream_fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
  -rss_limit_mb=2048 -malloc_limit_mb=256 -use_value_profile=1 -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" "$work/corpus" "$work/seeds" >"$work/fuzz.log" 2>&1 ||
  status=$?

grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb)' \
  "$work/fuzz.log" || true
if [ "$status" -ne 0 ] || [ -n "$(ls -A "$work/artifacts")" ]; then
  tail -n 60 "$work/fuzz.log" >&2
  echo "fuzzing found a problem (exit $status); inputs kept in $work/artifacts" >&2
  exit 1
fi
echo "fuzzing: no findings"

# The custom cell reader (JSON cells of the design library), from a few hand-written cells, for a
# bounded time of its own: FUZZ_CELL_SECONDS (default 20). Same flags and verdict as above.
cell_seconds=${FUZZ_CELL_SECONDS:-20}
cmake --build "$build" -j 6 --target design_cell_fuzzer
cell_work="$build/fuzz/cell-run"
rm -rf "$cell_work"
mkdir -p "$cell_work/corpus" "$cell_work/artifacts"
cell_status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$build/fuzz/design_cell_fuzzer" -max_total_time="$cell_seconds" -max_len=4096 -timeout=10 \
  -rss_limit_mb=2048 -malloc_limit_mb=256 -print_final_stats=1 \
  -artifact_prefix="$cell_work/artifacts/" "$cell_work/corpus" fuzz/cell-seeds \
  >"$cell_work/fuzz.log" 2>&1 || cell_status=$?
grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb)' \
  "$cell_work/fuzz.log" || true
if [ "$cell_status" -ne 0 ] || [ -n "$(ls -A "$cell_work/artifacts")" ]; then
  tail -n 60 "$cell_work/fuzz.log" >&2
  echo "fuzzing the cell reader found a problem (exit $cell_status); inputs kept in $cell_work/artifacts" >&2
  exit 1
fi
echo "fuzzing the cell reader: no findings"

# The STL reader of LatticeDesign: the same build folder, its own target, seeds and a shorter
# bounded run (STL_FUZZ_SECONDS, default 30). Same flags as above; inputs up to 16 KiB hold a few
# hundred binary triangles, and the reader checks a binary header's count against the size
# before it allocates, so no allocation comes near -malloc_limit_mb.
stl_seconds=${STL_FUZZ_SECONDS:-30}
cmake --build "$build" -j 6 --target design_stl_fuzzer design_stl_seeds
stl_work="$build/LatticeDesign/fuzz/run"
rm -rf "$stl_work"
mkdir -p "$stl_work/seeds" "$stl_work/corpus" "$stl_work/artifacts"
"$build/LatticeDesign/fuzz/design_stl_seeds" "$stl_work/seeds"
stl_status=0
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:symbolize=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  "$build/LatticeDesign/fuzz/design_stl_fuzzer" -max_total_time="$stl_seconds" -max_len=16384 \
  -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=256 -use_value_profile=1 -print_final_stats=1 \
  -artifact_prefix="$stl_work/artifacts/" "$stl_work/corpus" "$stl_work/seeds" \
  >"$stl_work/fuzz.log" 2>&1 || stl_status=$?
grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added|stat::peak_rss_mb)' \
  "$stl_work/fuzz.log" || true
if [ "$stl_status" -ne 0 ] || [ -n "$(ls -A "$stl_work/artifacts")" ]; then
  tail -n 60 "$stl_work/fuzz.log" >&2
  echo "STL fuzzing found a problem (exit $stl_status); inputs kept in $stl_work/artifacts" >&2
  exit 1
fi
echo "STL fuzzing: no findings"
