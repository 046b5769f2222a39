"""Bulk calls build on a copy of the lattice and put it in place when they are through (a
failure partway leaves the lattice as it was; the native BulkAppendTest fails every allocation
in turn). Here: what a bulk call leaves is what the same single calls leave, on lattices that
already hold nodes and beams, and the objects naming a pattern lattice or its pattern follow
the lattice put in place."""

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
