"""Building lattices from arrays and one call at a time, and reading them back as arrays."""

import warnings

import numpy as np
import pytest

import latticemodel
from conftest import build_in_bulk, random_lattice_arrays, snapshot


def build_by_calls(arrays):
    node_ids, positions, beam_ids, ends, radii = arrays
    lattice = latticemodel.Lattice()
    for node_id, (x, y, z) in zip(node_ids.tolist(), positions.tolist()):
        lattice.add_node(x, y, z, node_id)
    accepted = []
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", latticemodel.LatticeWarning)
        for beam_id, (start, end), (r0, r1) in zip(beam_ids.tolist(), ends.tolist(),
                                                   radii.tolist()):
            accepted.append(lattice.add_beam(start, end, beam_id, r0, r1))
    return lattice, accepted


@pytest.mark.parametrize("seed", [1, 2, 3])
def test_bulk_and_single_calls_build_the_same_lattice(seed):
    arrays = random_lattice_arrays(seed)
    single, accepted_one_by_one = build_by_calls(arrays)
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", latticemodel.LatticeWarning)
        bulk = latticemodel.Lattice()
        bulk.add_nodes(arrays[0], arrays[1])
        accepted = bulk.add_beams(arrays[2], arrays[3], arrays[4])
    assert accepted.dtype == np.bool_
    assert accepted.tolist() == accepted_one_by_one
    # The fixture's duplicates, self-joins and unknown ids leave some beams out.
    assert 0 < accepted.sum() < len(accepted)
    assert snapshot(bulk) == snapshot(single)


def test_arrays_round_trip_exactly():
    ids = np.array([4294967290, 4294967291, 4294967292, 4294967293, 4294967294, 4294967295],
                   dtype=np.uint32)
    positions = np.array([[0.0, -0.0, 1e-310], [np.nan, np.inf, -np.inf],
                          [1 / 3, -2.5e300, 7.0], [1, 2, 3], [4, 5, 6], [-1, -2, -3]])
    beam_ids = np.array([0, 4294967295, 17], dtype=np.uint32)
    ends = ids[[[0, 1], [1, 2], [5, 3]]]
    radii = np.array([[0.25, np.nan], [-1.0, 1e-300], [np.inf, 0.5]])
    lattice = latticemodel.Lattice()
    lattice.add_nodes(ids, positions)
    assert lattice.add_beams(beam_ids, ends, radii).all()

    assert lattice.positions.dtype == np.float64 and lattice.positions.shape == (6, 3)
    assert lattice.positions.view(np.uint64).tolist() == positions.view(np.uint64).tolist()
    assert lattice.node_ids.dtype == np.uint32
    assert lattice.node_ids.tolist() == ids.tolist()
    assert lattice.beam_ids.dtype == np.uint32
    assert lattice.beam_ids.tolist() == beam_ids.tolist()
    assert lattice.beam_node_ids.dtype == np.uint32
    assert lattice.beam_node_ids.tolist() == ends.tolist()
    assert lattice.radii.view(np.uint64).tolist() == radii.view(np.uint64).tolist()
    assert lattice.beam_vertices.dtype == np.int64
    assert lattice.beam_vertices.tolist() == [[0, 1], [1, 2], [5, 3]]
    # Each node keeps the largest radius at its end, at least 0; NaN is never taken.
    assert lattice.node_radii.tolist() == [0.25, 0.0, 1e-300, 0.5, 0.0, np.inf]
    assert (lattice.node_sup_id, lattice.beam_sup_id) == (4294967295, 4294967295)
    together = lattice.beam_arrays()
    alone = (lattice.beam_ids, lattice.beam_node_ids, lattice.beam_vertices, lattice.radii)
    assert [(a.dtype, a.shape, a.tobytes()) for a in together] == [
        (a.dtype, a.shape, a.tobytes()) for a in alone]
    # The arrays are copies: writing into one leaves the lattice as it was.
    out = lattice.positions
    out[:] = 0
    assert lattice.positions.view(np.uint64).tolist() == positions.view(np.uint64).tolist()


@pytest.mark.parametrize("beams", [0, 1, 2, 3, 4, 7, 300_001])
def test_arrays_read_out_by_vertex_and_in_the_order_beams_were_added(beams):
    # The beams are read from both ends of their list at once, and a large lattice's arrays in
    # parts on several threads: odd and even counts, a single beam and none each meet in the
    # middle differently, and the largest count takes the threaded reads.
    lattice = latticemodel.Lattice()
    node_ids = np.arange(beams + 1, dtype=np.uint32)[::-1] * 3
    positions = np.arange(3 * (beams + 1), dtype=np.float64).reshape(beams + 1, 3) / 4
    lattice.add_nodes(node_ids, positions)
    vertices = np.stack([np.arange(beams), np.arange(1, beams + 1)], axis=1)[::-1]
    beam_ids = np.arange(beams, dtype=np.uint32)[::-1] * 10 + 3
    radii = np.arange(2 * beams, dtype=np.float64).reshape(beams, 2) / 8
    assert lattice.add_beams(beam_ids, node_ids[vertices], radii).all()
    node_radii = np.zeros(beams + 1)
    np.maximum.at(node_radii, vertices.ravel(), radii.ravel())

    assert np.array_equal(lattice.positions, positions)
    assert np.array_equal(lattice.node_ids, node_ids)
    assert np.array_equal(lattice.node_radii, node_radii)
    expected = (beam_ids, node_ids[vertices], vertices, radii)
    alone = (lattice.beam_ids, lattice.beam_node_ids, lattice.beam_vertices, lattice.radii)
    for arrays in (alone, lattice.beam_arrays()):
        assert all(np.array_equal(a, b) for a, b in zip(arrays, expected))


def test_any_integer_and_real_input_builds_the_same_lattice():
    arrays = random_lattice_arrays(7, beams=40)
    node_ids, positions, beam_ids, ends, radii = arrays
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", latticemodel.LatticeWarning)
        reference = snapshot(build_in_bulk(arrays))
    variants = [
        (node_ids.astype(np.uint32), positions, beam_ids.astype(np.uint32),
         ends.astype(np.uint32), radii),
        (node_ids.astype(np.uint16), np.asfortranarray(positions), beam_ids,
         np.asfortranarray(ends.astype(np.int32)), np.asfortranarray(radii)),
        (node_ids.tolist(), positions.tolist(), beam_ids.tolist(), ends.tolist(),
         radii.tolist()),
        (node_ids[::-1][::-1], positions[:, [0, 1, 2]], beam_ids.astype(">u8"),
         ends.astype(">i8"), radii.astype(">f8")),
    ]
    for variant in variants:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore", latticemodel.LatticeWarning)
            assert snapshot(build_in_bulk(variant)) == reference


def test_integer_positions_and_empty_inputs_are_taken():
    lattice = latticemodel.Lattice()
    lattice.add_nodes([], np.empty((0, 3)))
    assert lattice.add_beams([], np.empty((0, 2)), np.empty((0, 2))).shape == (0,)
    lattice.add_nodes(np.array([5, 6], dtype=np.int8), np.array([[1, 2, 3], [4, 5, 6]]))
    assert lattice.positions.tolist() == [[1, 2, 3], [4, 5, 6]]


def test_the_warning_for_unknown_nodes_comes_once_per_call_and_nothing_reaches_stdout(capfd):
    lattice = latticemodel.Lattice()
    lattice.add_nodes([0, 1, 2], np.zeros((3, 3)))
    ends = [[0, 1], [0, 9], [9, 8], [1, 2], [7, 1], [0, 1]]
    with pytest.warns(latticemodel.LatticeWarning) as caught:
        accepted = lattice.add_beams(np.arange(6), ends, np.ones((6, 2)))
    assert accepted.tolist() == [True, False, False, True, False, False]
    assert len(caught) == 1
    message = str(caught[0].message)
    assert message.startswith("3 of 6 beams were not added")
    assert "entry 1, between node ids 0 and 9" in message

    with pytest.warns(latticemodel.LatticeWarning) as caught:
        assert lattice.add_beam(2, 42, 100, 1.0, 1.0) is False
    assert len(caught) == 1 and "node id 42 was never added" in str(caught[0].message)

    # A repeated pair is refused silently.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert lattice.add_beam(1, 0, 101, 1.0, 1.0) is False
        assert not lattice.add_beams([102], [[2, 1]], [[1, 1]]).any()
    assert capfd.readouterr().out == ""


def test_warnings_turned_into_errors_raise():
    lattice = latticemodel.Lattice()
    with warnings.catch_warnings():
        warnings.simplefilter("error", latticemodel.LatticeWarning)
        with pytest.raises(latticemodel.LatticeWarning):
            lattice.add_beams([1], [[3, 4]], [[1, 1]])


BAD_NODES = [
    ("ids", [[0, 1]], np.zeros((2, 3)), "ids must have shape (N,), not (1, 2)"),
    ("ids", [0.0, 1.5], np.zeros((2, 3)), "ids must hold integers, not float64"),
    ("ids", ["a", "b"], np.zeros((2, 3)), "ids must hold integers"),
    ("ids", [0, -1], np.zeros((2, 3)), "entry 1 (in C order) is -1"),
    ("ids", np.array([0, 2**32], dtype=np.uint64), np.zeros((2, 3)), "is 4294967296"),
    ("positions", [0, 1], np.zeros((2, 2)), "positions must have shape (2, 3), not (2, 2)"),
    ("positions", [0, 1], np.zeros((3, 3)), "positions must have shape (2, 3), not (3, 3)"),
    ("positions", [0, 1], np.zeros((2, 3), dtype=bool), "real numbers, not bool"),
    ("positions", [0, 1], np.zeros((2, 3), dtype=complex), "real numbers, not complex128"),
    ("positions", [0, 1], [[0, 0, 0], [1, 1]], "positions must"),
]


@pytest.mark.parametrize("argument, ids, positions, message", BAD_NODES,
                         ids=[case[3] for case in BAD_NODES])
def test_bad_node_arrays_raise_value_error_and_add_nothing(argument, ids, positions, message):
    lattice = latticemodel.Lattice()
    lattice.add_nodes([7], [[1, 1, 1]])
    before = snapshot(lattice)
    with pytest.raises(ValueError, match=argument) as raised:
        lattice.add_nodes(ids, positions)
    assert message in str(raised.value)
    assert snapshot(lattice) == before


BAD_BEAMS = [
    ([1, 2], [[0, 1]], np.ones((2, 2)), "node_ids must have shape (2, 2), not (1, 2)"),
    ([1, 2], [[0, 1, 2], [1, 2, 0]], np.ones((2, 2)), "not (2, 3)"),
    ([1, 2], [[0, 1], [1, 2]], np.ones((2, 1)), "radii must have shape (2, 2), not (2, 1)"),
    ([1, 2], [[0, 1], [1, 2]], np.ones(4), "radii must have shape (2, 2), not (4,)"),
    ([1, 2], [[0, 1], [1.0, 2]], np.ones((2, 2)), "node_ids must hold integers"),
    ([1, 2], [[0, 1], [1, -2]], np.ones((2, 2)), "node_ids must lie in"),
    ([1, -2], [[0, 1], [1, 2]], np.ones((2, 2)), "ids must lie in"),
    ([1, 2], [[0, 1], [1, 2]], [["a", "b"], ["c", "d"]], "radii must hold real numbers"),
]


@pytest.mark.parametrize("ids, node_ids, radii, message", BAD_BEAMS,
                         ids=[case[3] for case in BAD_BEAMS])
def test_bad_beam_arrays_raise_value_error_and_add_nothing(ids, node_ids, radii, message):
    lattice = latticemodel.Lattice()
    lattice.add_nodes([0, 1, 2], np.zeros((3, 3)))
    before = snapshot(lattice)
    with pytest.raises(ValueError) as raised:
        lattice.add_beams(ids, node_ids, radii)
    assert message in str(raised.value)
    # Not even the radii of the beams before the bad entry were taken in.
    assert snapshot(lattice) == before


@pytest.mark.parametrize("bad, error", [(-1, ValueError), (2**32, ValueError),
                                        (2**70, ValueError), (1.5, TypeError),
                                        ("3", TypeError)])
def test_bad_scalar_ids_raise(bad, error):
    lattice = latticemodel.Lattice()
    lattice.add_node(0, 0, 0, 1)
    with pytest.raises(error):
        lattice.add_node(0, 0, 0, bad)
    with pytest.raises(error):
        lattice.add_beam(1, bad, 0, 1.0, 1.0)
    with pytest.raises(error):
        lattice.node_from_id(bad)
    assert (lattice.num_nodes, lattice.num_beams) == (1, 0)
    assert lattice.add_node(0, 0, 0, np.uint32(2)) == 1
