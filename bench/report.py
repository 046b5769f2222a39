#!/usr/bin/env python3
"""Prints the benchmark suite's table from Google Benchmark's JSON output.

Each operation of each lattice is one row: the library's time and the floor's time in ns per
beam, each the median of its rounds (a repetition's median stands for the repetition), their
ratio, and, for the operations that have one, the target for that ratio and whether it holds;
for the building rows, the heap bytes per beam of both and their ratio. Ratios without a target
are information. The targets apply to the medium and large lattices.

The ratio is the median of the rounds' ratios, each round's library run against the floor run
next to it, not the ratio of the two medians: on a shared machine the speed of the same work
drifts by a tenth or more over seconds, both ways, and a round's two runs share a drift that
the rounds do not. The building, UnStream and reading operations (walks, SetMinRadius,
components), whose passes take milliseconds, pair closer still: each round is one benchmark
that alternates a library pass with a floor pass (side "paired", see bench/PairedPasses.h),
and gives each side's median pass and the median of its pass ratios, which stand for that
round.
"""

import json
import statistics
import sys

# operation: (what the library is measured against, target ratio or None)
TARGETS = {
    "BuildCalls": ("bare graph", 1.10),
    "BuildAddPattern": ("bare graph", 1.15),
    "UnStream": ("BuildCalls", 1.15),
    "ReadValues": ("BuildCalls", None),
    "Stream": ("memcpy", None),
    "Components": ("boost search", 0.25),
    "SetMinRadius": ("bare graph", None),
    "WalkBeams": ("bare graph", None),
    "WalkOutEdges": ("bare graph", None),
    "WalkBeamRecords": ("bare graph", None),
    "WalkOutEdgeRecords": ("bare graph", None),
    "SaveFile": ("fwrite", None),
    "LoadFile": ("fread", None),
}
BYTES_TARGET = 1.05
TARGETED_SIZES = ("medium", "large")
ORDER = list(TARGETS)
TIME_UNITS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def load(path):
    with open(path) as handle:
        data = json.load(handle)
    # (layout, size, operation, side) -> {"median": {round: ...}, "runs": {round: ...}} of
    # (ns, bytes) per beam
    samples = {}
    for entry in data["benchmarks"]:
        if entry.get("error_occurred"):
            print("skipped: %s: %s" % (entry["name"], entry.get("error_message", "")),
                  file=sys.stderr)
            continue
        aggregate = entry.get("aggregate_name")
        if entry.get("run_type") == "aggregate" and aggregate != "median":
            continue
        parts = entry.get("run_name", entry["name"]).split("/")
        layout, size, operation, side = parts[:4]
        round_index = next((int(p[len("round:"):]) for p in parts if p.startswith("round:")), 0)
        beams = entry["beams"]
        kind = "median" if aggregate == "median" else "runs"

        def add(as_side, value, bytes_per_beam=None):
            samples.setdefault((layout, size, operation, as_side), {"median": {}, "runs": {}})[
                kind].setdefault(round_index, (value, bytes_per_beam))

        if side == "paired":
            # One run timed both sides' passes in alternation (ModelBenchmarks.cpp).
            if "pass_ratio" in entry:
                add("library", entry["library_pass_ns"] / beams,
                    entry.get("library_bytes_per_beam"))
                add("floor", entry["floor_pass_ns"] / beams, entry.get("floor_bytes_per_beam"))
                add("ratio", entry["pass_ratio"])
        else:
            add(side, entry["real_time"] * TIME_UNITS[entry["time_unit"]] / beams,
                entry.get("bytes_per_beam"))
    runs = {}
    for (layout, size, operation, side), kinds in samples.items():
        # Medians of repetitions, when there are any, stand for the runs they summarise.
        values = kinds["median"] or kinds["runs"]
        byte_values = [b for _, b in values.values() if b is not None]
        runs.setdefault((layout, size, operation), {})[side] = {
            "ns": statistics.median(ns for ns, _ in values.values()),
            "rounds": {k: ns for k, (ns, _) in values.items()},
            "bytes": statistics.median(byte_values) if byte_values else None,
        }
    return data.get("context", {}), runs


def round_ratio(library, floor, paired=None):
    """The median of the ratios of the rounds both sides ran, each side's round against the
    other's of the same round, which ran just before or after it; for operations whose sides ran
    in one benchmark, the median of its rounds' own ratios (paired)."""
    if paired is not None:
        return statistics.median(paired["rounds"].values())
    if library is None or floor is None:
        return None
    ratios = [library["rounds"][k] / floor["rounds"][k]
              for k in library["rounds"] if k in floor["rounds"] and floor["rounds"][k] > 0]
    return statistics.median(ratios) if ratios else None


def ratio(numerator, denominator):
    if numerator is None or denominator is None or denominator == 0:
        return None
    return numerator / denominator


def verdict(value, target, size):
    if value is None or target is None or size not in TARGETED_SIZES:
        return ""
    return "ok" if value <= target else "MISS"


def number(value, digits):
    return "-" if value is None else "%.*f" % (digits, value)


def main(argv):
    if len(argv) != 2:
        print("usage: report.py <benchmark JSON>", file=sys.stderr)
        return 2
    context, runs = load(argv[1])
    sizes = []
    for layout, size, _ in runs:
        if size not in sizes:
            sizes.append(size)

    header = ("lattice", "operation", "lib ns/beam", "floor ns/beam", "against", "ratio",
              "target", "", "lib B/beam", "floor B/beam", "B ratio", "")
    rows = []
    misses = 0
    for size in sizes:
        for layout in ("SharedGrid", "StampedCells"):
            for operation in ORDER:
                row = runs.get((layout, size, operation))
                if not row or "library" not in row:
                    continue
                against, target = TARGETS[operation]
                library = row["library"]
                if operation == "ReadValues":
                    floor = runs.get((layout, size, "UnStream"), {}).get("floor")
                else:
                    floor = row.get("floor")
                if not operation.startswith("Build"):
                    library = dict(library, bytes=None)
                    floor = floor and dict(floor, bytes=None)
                time_ratio = round_ratio(library, floor, row.get("ratio"))
                bytes_ratio = ratio(library["bytes"], floor and floor["bytes"])
                time_verdict = verdict(time_ratio, target, size)
                bytes_verdict = verdict(bytes_ratio, BYTES_TARGET, size)
                misses += (time_verdict == "MISS") + (bytes_verdict == "MISS")
                rows.append((
                    "%s/%s" % (layout, size), operation, number(library["ns"], 1),
                    number(floor and floor["ns"], 1), against, number(time_ratio, 3),
                    "<= %.2f" % target if target else "", time_verdict,
                    number(library["bytes"], 1), number(floor and floor["bytes"], 1),
                    number(bytes_ratio, 3), bytes_verdict))

    widths = [max(len(str(cells[i])) for cells in [header] + rows) for i in range(len(header))]
    if context:
        print("%s, %s CPUs at %s MHz, %s" % (context.get("host_name", "?"),
                                           context.get("num_cpus", "?"),
                                           context.get("mhz_per_cpu", "?"),
                                           context.get("date", "?")))
    for cells in [header] + rows:
        print("  ".join(str(cell).ljust(width) if i < 2 or i == 4 else str(cell).rjust(width)
                        for i, (cell, width) in enumerate(zip(cells, widths))).rstrip())
    rounds = sorted({len(side["rounds"]) for row in runs.values() for side in row.values()})
    print("targets missed: %d (targets apply to %s; times are medians of %s rounds, ratios the "
          "medians of the rounds' ratios)" %
          (misses, " and ".join(TARGETED_SIZES), "/".join(str(r) for r in rounds)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
