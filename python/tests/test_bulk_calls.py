"""Bulk calls build on a copy of the lattice and put it in place when they are through (a
failure partway leaves the lattice as it was; the native BulkAppendTest fails every allocation
in turn). Here: what a bulk call leaves is what the same single calls leave, on lattices that
already hold nodes and beams, and the objects naming a pattern lattice or its pattern follow
the lattice put in place."""

import os
import pathlib
import subprocess
import sys

import numpy as np
import pytest

import latticemodel
from conftest import random_lattice_arrays, snapshot


def one_by_one(lattice, arrays):
    node_ids, positions, beam_ids, ends, radii = arrays
    for node_id, (x, y, z) in zip(node_ids, positions):
        lattice.add_node(x, y, z, int(node_id))
    with pytest.warns(latticemodel.LatticeWarning):
        for beam_id, (a, b), (ra, rb) in zip(beam_ids, ends, radii):
            lattice.add_beam(int(a), int(b), int(beam_id), ra, rb)


def in_bulk(lattice, arrays):
    node_ids, positions, beam_ids, ends, radii = arrays
    lattice.add_nodes(node_ids, positions)
    with pytest.warns(latticemodel.LatticeWarning):
        lattice.add_beams(beam_ids, ends, radii)


def started(kind):
    """A lattice (or a pattern lattice's pattern) that already holds what the copy must carry
    over: repeated ids, refused beams, raised radii."""
    lattice = latticemodel.PatternLattice() if kind == "pattern" else latticemodel.Lattice()
    target = lattice.pattern if kind == "pattern" else lattice
    in_bulk(target, random_lattice_arrays(1, nodes=20, beams=40))
    target.set_min_radius(0.05)
    if kind == "pattern":
        lattice.add_patterns([[0, 0, 0], [5, 0, 0]])
    return lattice, target


@pytest.mark.parametrize("kind", ["plain", "pattern"])
def test_a_bulk_call_leaves_what_the_single_calls_leave(kind):
    arrays = random_lattice_arrays(2, nodes=30, beams=80, id_base=10)
    (bulk, bulk_target), (single, single_target) = started(kind), started(kind)
    in_bulk(bulk_target, arrays)
    one_by_one(single_target, arrays)
    assert snapshot(bulk) == snapshot(single)
    if kind == "pattern":
        assert snapshot(bulk.pattern) == snapshot(single.pattern)
        bulk.add_patterns([[1, 2, 3]])
        single.add_pattern(1, 2, 3)
        assert snapshot(bulk) == snapshot(single)


def test_objects_taken_before_a_bulk_call_name_the_lattice_after_it():
    lattice = latticemodel.PatternLattice()
    pattern = lattice.pattern
    pattern.add_nodes([0, 1], [[0, 0, 0], [1, 0, 0]])
    lattice.add_patterns(np.zeros((3, 3)))  # puts a new lattice in place
    pattern.add_beams([0], [[0, 1]], [[0.1, 0.1]])  # the old pattern object, the new pattern
    assert lattice.pattern.num_beams == 1
    lattice.add_pattern(0, 0, 1)
    assert (lattice.num_nodes, lattice.num_beams) == (8, 1)
    assert lattice.pattern.beam_between(0, 1) == pytest.approx((0, 0.1, 0.1))


FAILING_CALLS = r'''
import ctypes, itertools, sys
import numpy as np
import latticemodel
from conftest import random_lattice_arrays, snapshot

shim = ctypes.CDLL(sys.argv[1])
shim.latticemodel_fail_after.argtypes = [ctypes.c_long]

def started():
    plain = latticemodel.Lattice()
    node_ids, positions, beam_ids, ends, radii = random_lattice_arrays(7, nodes=30, beams=60)
    plain.add_nodes(node_ids, positions)
    known = np.isin(ends, node_ids).all(axis=1)
    plain.add_beams(beam_ids[known], ends[known], radii[known])
    plain.set_min_radius(0.05)
    stamped = latticemodel.PatternLattice()
    stamped.pattern.add_nodes([0, 1, 2], [[0, 0, 0], [1, 0, 0], [0, 1, 0]])
    stamped.pattern.add_beams([0, 1], [[0, 1], [1, 2]], [[0.1, 0.2], [0.2, 0.1]])
    stamped.add_patterns([[0, 0, 0], [3, 0, 0]])
    return plain, stamped

new_ids = np.arange(100, 160)
new_positions = np.random.default_rng(8).normal(size=(60, 3))
calls = [
    ("add_nodes", lambda p, s: p.add_nodes(new_ids, new_positions), 0),
    ("add_beams", lambda p, s: p.add_beams(np.arange(20), np.stack(
        [p.node_ids[:20], p.node_ids[-20:]], 1), np.full((20, 2), 0.07)), 0),
    ("add_patterns", lambda p, s: s.add_patterns(np.arange(30.0).reshape(10, 3)), 1),
    ("pattern add_nodes", lambda p, s: s.pattern.add_nodes(new_ids, new_positions), 1),
]
for name, call, which in calls:
    lattices = started()
    expected = started()
    call(*expected)
    before = snapshot(lattices[which])
    for n in itertools.count():
        shim.latticemodel_fail_after(n)
        try:
            call(*lattices)
        except MemoryError:
            shim.latticemodel_fail_after(-1)
            assert snapshot(lattices[which]) == before, (name, n)
            if which == 1:
                assert snapshot(lattices[1].pattern) == snapshot(started()[1].pattern), (name, n)
            continue
        shim.latticemodel_fail_after(-1)
        break
    # Failures were injected (none would be if another operator new came first).
    assert n > 0, (name, n)
    assert snapshot(lattices[which]) == snapshot(expected[which]), name
    print(name, n)
'''


def test_each_failed_allocation_of_a_bulk_call_leaves_the_lattice_as_it_was(tmp_path):
    """Each allocation of a bulk call (through Python, with the module's own call lines) fails
    in turn, under a failing operator new preloaded into a fresh interpreter."""
    build_python = pathlib.Path(latticemodel.__file__).resolve().parents[1]
    shim = build_python / "tests" / "native" / "liblatticemodel_failing_new.so"
    if not shim.exists():
        pytest.skip("the module was built without its native tests (no failing operator new)")
    preload = [str(shim)] + os.environ.get("LD_PRELOAD", "").split()
    env = dict(os.environ, LD_PRELOAD=" ".join(preload),
               PYTHONPATH=os.pathsep.join([str(pathlib.Path(__file__).parent),
                                           os.environ.get("PYTHONPATH", "")]))
    # Under the sanitizers their runtime is preloaded as well, after the failing operator new.
    env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
    script = tmp_path / "failing_calls.py"
    script.write_text(FAILING_CALLS)
    run = subprocess.run([sys.executable, str(script), str(shim)], env=env, capture_output=True,
                         text=True, timeout=600)
    assert run.returncode == 0, run.stderr[-3000:]
    counts = dict(line.rsplit(" ", 1) for line in run.stdout.splitlines())
    assert set(counts) == {"add_nodes", "add_beams", "add_patterns", "pattern add_nodes"}
