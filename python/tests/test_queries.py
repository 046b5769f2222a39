"""Queries of a lattice: components against a plain union-find, lookups, radii and the box,
and pattern lattices."""

import sys
import warnings

import numpy as np
import pytest

import latticemodel
from conftest import build_in_bulk, random_lattice_arrays


def union_find_components(num_nodes, beam_vertices):
    """Labels numbered by each part's lowest vertex, in order, and the sizes of the parts."""
    parent = list(range(num_nodes))

    def root(v):
        while parent[v] != v:
            parent[v] = parent[parent[v]]
            v = parent[v]
        return v

    for a, b in beam_vertices:
        ra, rb = root(a), root(b)
        parent[max(ra, rb)] = min(ra, rb)
    labels, numbers = [], {}
    for v in range(num_nodes):
        labels.append(numbers.setdefault(root(v), len(numbers)))
    return labels, np.bincount(labels, minlength=len(numbers)).tolist()


def stamped_lattice(copies):
    lattice = latticemodel.PatternLattice()
    cell = lattice.pattern
    cell.add_nodes([0, 1, 2, 3], [[0, 0, 0], [1, 0, 0], [0, 1, 0], [5, 5, 5]])
    cell.add_beams([0, 1], [[0, 1], [1, 2]], [[0.1, 0.2], [0.2, 0.3]])
    lattice.add_patterns([[i, 0, 0] for i in range(copies)])
    return lattice


@pytest.mark.parametrize("seed", range(4))
def test_components_agree_with_a_plain_union_find(seed):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", latticemodel.LatticeWarning)
        lattice = build_in_bulk(random_lattice_arrays(seed, nodes=80, beams=40 + 20 * seed))
    labels, sizes = lattice.components()
    assert labels.dtype == np.int32 and labels.shape == (lattice.num_nodes,)
    expected = union_find_components(lattice.num_nodes, lattice.beam_vertices.tolist())
    assert (labels.tolist(), sizes.tolist()) == expected


def test_components_of_stamped_copies_and_of_an_empty_lattice():
    lattice = stamped_lattice(3)
    labels, sizes = lattice.components()
    assert (labels.tolist(), sizes.tolist()) == union_find_components(
        lattice.num_nodes, lattice.beam_vertices.tolist())
    assert sizes.tolist() == [3, 1] * 3
    labels, sizes = latticemodel.Lattice().components()
    assert labels.shape == (0,) and sizes.shape == (0,)


def test_lookups_by_id_and_vertex():
    lattice = latticemodel.Lattice()
    lattice.add_nodes([10, 20, 30, 20], np.zeros((4, 3)))
    lattice.add_beams([5, 6], [[10, 20], [30, 10]], [[0.1, 0.2], [0.3, 0.4]])
    # The newest node of a repeated id answers for it; ids never added, below or beyond the
    # id table's end, give None.
    assert [lattice.node_from_id(i) for i in (10, 20, 30, 0, 15, 10**6)] == [0, 3, 2, None,
                                                                             None, None]
    assert lattice.neighbors(0).tolist() == [2, 3]
    assert lattice.neighbors(1).tolist() == []
    for bad in (-1, 4):
        with pytest.raises(IndexError):
            lattice.neighbors(bad)
    # Radii come in the order of the question.
    assert lattice.beam_between(10, 20) == (5, 0.1, 0.2)
    assert lattice.beam_between(20, 10) == (5, 0.2, 0.1)
    assert lattice.beam_between(10, 30) == (6, 0.4, 0.3)
    assert lattice.beam_between(20, 30) is None
    assert lattice.beam_between(0, 20) is None


def test_radii_box_and_min_radius():
    empty = latticemodel.Lattice()
    assert (empty.min_radius, empty.max_radius) == (sys.float_info.max, -sys.float_info.max)
    low, high = empty.bounding_box()
    assert low.tolist() == [np.inf] * 3 and high.tolist() == [-np.inf] * 3

    lattice = latticemodel.Lattice()
    lattice.add_nodes([0, 1, 2], [[0, 0, 0], [2, -1, 4], [1, 1, 1]])
    with pytest.warns(latticemodel.LatticeWarning):
        lattice.add_beams([0, 1, 2], [[0, 1], [1, 2], [2, 9]], [[0.5, 0.25], [0.125, 0.75],
                                                               [0.01, 3.0]])
    # The refused beam's radii count in the extremes, and so in the box's growth.
    assert (lattice.min_radius, lattice.max_radius) == (0.01, 3.0)
    low, high = lattice.bounding_box()
    assert low.tolist() == [-3.0, -4.0, -3.0] and high.tolist() == [5.0, 4.0, 7.0]

    lattice.set_min_radius(0.3)
    assert lattice.min_radius == 0.3
    assert lattice.radii.tolist() == [[0.5, 0.3], [0.3, 0.75]]
    assert lattice.node_radii.tolist() == [0.5, 0.3, 0.75]


def test_pattern_lattices_stamp_in_bulk_as_one_by_one():
    bulk = stamped_lattice(5)
    single = latticemodel.PatternLattice()
    cell = single.pattern
    cell.add_nodes([0, 1, 2, 3], [[0, 0, 0], [1, 0, 0], [0, 1, 0], [5, 5, 5]])
    cell.add_beams([0, 1], [[0, 1], [1, 2]], [[0.1, 0.2], [0.2, 0.3]])
    for i in range(5):
        single.add_pattern(i, 0, 0)
    assert bulk.to_bytes() == single.to_bytes()
    assert (bulk.kind, bulk.pattern.kind) == ("pattern", "plain")
    assert isinstance(bulk, latticemodel.Lattice)
    assert (bulk.num_nodes, bulk.num_beams, bulk.pattern.num_nodes) == (20, 10, 4)
    # Stamped ids start past every id held.
    assert bulk.node_ids[:8].tolist() == [1, 2, 3, 4, 5, 6, 7, 8]
    assert bulk.positions[4:8].tolist() == [[1, 0, 0], [2, 0, 0], [1, 1, 0], [6, 5, 5]]
    with pytest.raises(ValueError, match=r"offsets must have shape \(N, 3\)"):
        bulk.add_patterns([1, 2, 3])


def test_the_pattern_keeps_its_lattice_alive():
    pattern = stamped_lattice(2).pattern
    assert pattern.num_nodes == 4
    assert pattern.beam_node_ids.tolist() == [[0, 1], [1, 2]]
