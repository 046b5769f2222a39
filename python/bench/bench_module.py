#!/usr/bin/python3
"""Speed of the Python module, as information (the test command does not run it).

    PYTHONPATH=<build>/python /usr/bin/python3 python/bench/bench_module.py --build <build>

Builds a grid lattice of about a million beams (--cells 70: 70**3 nodes, each joined to its
+x, +y and +z neighbours) from numpy arrays and prints three figures:

- building: add_nodes + add_beams against the same arrays built by AddNode/AddBeam calls in
  C++ (<build>/python/bench/latticemodel_build_by_calls, the same compiler flags). Rounds
  alternate the two sides; each side's time is its fastest pass in the round, and the ratio is
  the median of the rounds' ratios. Target: at most 1.15.
- reading: every array out (positions, node_ids, node_radii, beam_ids, beam_node_ids,
  beam_vertices, radii), the arrays' bytes per second over the median pass (the fastest is
  printed beside it), property by property and with the four beam arrays from one
  beam_arrays() call. Target: at least 1 GB/s.
- NetworkX: the same graph built with networkx.Graph from the same arrays (nodes with their
  positions, edges with their ids and radii), against the module's build. Target: the module
  at least 30 times faster.
"""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

import numpy as np

import latticemodel


def grid_arrays(cells):
    n = cells
    node_ids = np.arange(n**3, dtype=np.uint32)
    axes = np.arange(n, dtype=np.float64)
    z, y, x = np.meshgrid(axes, axes, axes, indexing="ij")
    positions = np.stack([x.ravel(), y.ravel(), z.ravel()], axis=1)
    index = node_ids.reshape(n, n, n)  # [z, y, x], x fastest
    pairs = [np.stack([index[:, :, :-1].ravel(), index[:, :, 1:].ravel()], 1),
             np.stack([index[:, :-1, :].ravel(), index[:, 1:, :].ravel()], 1),
             np.stack([index[:-1, :, :].ravel(), index[1:, :, :].ravel()], 1)]
    ends = np.concatenate(pairs)
    ends = ends[np.argsort(ends[:, 0], kind="stable")]
    beam_ids = np.arange(len(ends), dtype=np.uint32)
    rng = np.random.default_rng(1)
    radii = rng.uniform(0.02, 0.08, size=(len(ends), 2))
    return node_ids, positions, beam_ids, np.ascontiguousarray(ends), radii


def write_arrays(path, arrays):
    node_ids, positions, beam_ids, ends, radii = arrays
    with open(path, "wb") as out:
        out.write(np.array([len(node_ids), len(beam_ids)], dtype=np.uint64).tobytes())
        for array in arrays:
            out.write(np.ascontiguousarray(array).tobytes())


def build_in_python(arrays):
    node_ids, positions, beam_ids, ends, radii = arrays
    lattice = latticemodel.Lattice()
    start = time.perf_counter()
    lattice.add_nodes(node_ids, positions)
    accepted = lattice.add_beams(beam_ids, ends, radii)
    took = time.perf_counter() - start
    return took, lattice, int(accepted.sum())


def fastest(passes, run):
    best = None
    for _ in range(passes):
        took, *rest = run()
        best = took if best is None or took < best else best
        del rest
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--cells", type=int, default=70)
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--passes", type=int, default=3)
    args = parser.parse_args()
    by_calls = os.path.join(args.build, "python", "bench", "latticemodel_build_by_calls")

    arrays = grid_arrays(args.cells)
    print(f"grid of {args.cells}**3 nodes: {len(arrays[0])} nodes, {len(arrays[2])} beams")

    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "arrays.bin")
        write_arrays(path, arrays)
        ratios, python_times, cpp_times = [], [], []
        for _ in range(args.rounds):
            run = subprocess.run([by_calls, path, str(args.passes)], capture_output=True,
                                 text=True, check=True)
            cpp_seconds, cpp_accepted = run.stdout.split()
            cpp_seconds = float(cpp_seconds)
            python_seconds = fastest(args.passes, lambda: build_in_python(arrays))
            ratios.append(python_seconds / cpp_seconds)
            python_times.append(python_seconds)
            cpp_times.append(cpp_seconds)
    beams = len(arrays[2])
    _, lattice, accepted = build_in_python(arrays)
    assert accepted == int(cpp_accepted) == beams
    ratio = statistics.median(ratios)
    print(f"building: module {statistics.median(python_times) * 1e9 / beams:.1f} ns/beam, "
          f"C++ by calls {statistics.median(cpp_times) * 1e9 / beams:.1f} ns/beam, "
          f"ratio {ratio:.3f} (median of {args.rounds} rounds; target <= 1.15: "
          f"{'met' if ratio <= 1.15 else 'NOT met'})")

    names = ("positions", "node_ids", "node_radii", "beam_ids", "beam_node_ids",
             "beam_vertices", "radii")

    def read_all():
        start = time.perf_counter()
        out = [getattr(lattice, name) for name in names]
        return time.perf_counter() - start, sum(array.nbytes for array in out)

    def read_all_beams_at_once():
        start = time.perf_counter()
        out = [getattr(lattice, name) for name in names[:3]] + list(lattice.beam_arrays())
        return time.perf_counter() - start, sum(array.nbytes for array in out)

    for label, read in (("one property at a time", read_all),
                        ("node properties and beam_arrays()", read_all_beams_at_once)):
        read()
        total = read()[1]
        times = sorted(read()[0] for _ in range(args.passes * 3))
        seconds = statistics.median(times)
        rate = total / seconds / 1e9
        print(f"reading, {label}: {total / 1e6:.0f} MB of arrays in {seconds * 1e3:.1f} ms "
              f"(median of {len(times)} passes; fastest {times[0] * 1e3:.1f} ms), {rate:.2f} GB/s "
              f"(target >= 1 GB/s: {'met' if rate >= 1 else 'NOT met'})")
    # The floor: numpy copying the same bytes from arrays it holds into new arrays, which is
    # what fresh memory costs on this machine.
    held = [getattr(lattice, name) for name in names]

    def copy_held():
        start = time.perf_counter()
        out = [array.copy() for array in held]
        return time.perf_counter() - start, out

    seconds = fastest(args.passes * 3, copy_held)
    print(f"  floor: numpy copies the same {total / 1e6:.0f} MB into new arrays at "
          f"{total / seconds / 1e9:.2f} GB/s")
    del held

    def read_one(name):
        start = time.perf_counter()
        size = getattr(lattice, name).nbytes
        return time.perf_counter() - start, size

    for name in names:
        one = fastest(args.passes * 3, lambda: read_one(name))
        size = read_one(name)[1]
        print(f"  {name:14s} {size / 1e6:7.1f} MB {size / one / 1e9:6.2f} GB/s")

    try:
        import networkx as nx
    except ImportError:
        print("NetworkX: not installed (bash scripts/install-deps.sh bench)")
        return 0
    del lattice
    node_ids, positions, beam_ids, ends, radii = arrays
    start = time.perf_counter()
    graph = nx.Graph()
    graph.add_nodes_from(zip(node_ids.tolist(), ({"position": p} for p in positions.tolist())))
    graph.add_edges_from(
        (a, b, {"id": i, "radii": (r0, r1)})
        for (a, b), i, (r0, r1) in zip(ends.tolist(), beam_ids.tolist(), radii.tolist()))
    networkx_seconds = time.perf_counter() - start
    assert graph.number_of_edges() == beams
    module_seconds = statistics.median(python_times)
    speedup = networkx_seconds / module_seconds
    print(f"NetworkX: {networkx_seconds:.2f} s for the same graph, the module "
          f"{speedup:.0f} x faster (target >= 30 x: {'met' if speedup >= 30 else 'NOT met'})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
