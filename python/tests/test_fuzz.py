"""Seeded fuzzing of what the module reads from outside: lattice bytes (from_bytes) and the bulk
array calls. The test command runs this file in the sanitizer pass too, where a read out of
bounds or undefined behaviour in the bindings stops the run. Every outcome must be a lattice or
one of the documented errors; the seeds make every run the same."""
import random
import struct
import zlib

import numpy as np
import pytest

import latticemodel

# Errors the calls document: LatticeFormatError (a ValueError) for bad bytes, ValueError and
# TypeError for bad arrays, MemoryError where the plan refuses before allocating.
CLEAN = (ValueError, TypeError, MemoryError)


def seed_streams():
    """The bytes of a few lattices the module writes itself."""
    empty = latticemodel.Lattice()
    two = latticemodel.Lattice()
    two.add_nodes(np.array([1, 2], dtype=np.uint32), np.array([[0, 0, 0], [1, 0, 0]], float))
    two.add_beams(np.array([7], dtype=np.uint32), np.array([[1, 2]], dtype=np.uint32),
                  np.array([[0.1, 0.2]]))
    pattern = latticemodel.PatternLattice()
    pattern.pattern.add_nodes(np.array([0, 1], dtype=np.uint32),
                              np.array([[0, 0, 0], [0, 0, 1]], float))
    pattern.pattern.add_beams(np.array([0], dtype=np.uint32), np.array([[0, 1]], dtype=np.uint32),
                              np.array([[0.1, 0.1]]))
    pattern.add_patterns(np.array([[0, 0, 0], [1, 0, 0]], float))
    return [lattice.to_bytes() for lattice in (empty, two, pattern)]


def mutated(data, generator):
    """data with a few bytes flipped, inserted, removed or cut off, as a fuzzer would."""
    data = bytearray(data)
    for _ in range(generator.randint(1, 4)):
        action = generator.randrange(4)
        if action == 0 and data:
            data[generator.randrange(len(data))] ^= 1 << generator.randrange(8)
        elif action == 1:
            data.insert(generator.randint(0, len(data)), generator.randrange(256))
        elif action == 2 and data:
            del data[generator.randrange(len(data))]
        elif data:
            del data[generator.randint(0, len(data) - 1):]
    return bytes(data)


# The stream file's header: magic number (8 bytes), version (4), CRC-32 of the value section (4),
# value count (8); the values follow.
HEADER_BYTES = 24
CHECKSUM_OFFSET = 12


def resealed(data):
    """data with its checksum made right again, so that the mutation reaches the values."""
    if len(data) < HEADER_BYTES:
        return data
    data = bytearray(data)
    data[CHECKSUM_OFFSET:CHECKSUM_OFFSET + 4] = struct.pack("<I", zlib.crc32(data[HEADER_BYTES:]))
    return bytes(data)


# A beam naming a node its block does not hold is left out with a warning, as documented.
@pytest.mark.filterwarnings("ignore::latticemodel.LatticeWarning")
def test_mutated_lattice_bytes_give_a_lattice_or_one_clean_error():
    generator = random.Random(20261226)
    seeds = seed_streams()
    outcomes = {"read": 0, "refused": 0}
    for _ in range(3000):
        data = mutated(generator.choice(seeds), generator)
        if generator.random() < 0.75:
            data = resealed(data)
        try:
            lattice = latticemodel.from_bytes(data)
        except CLEAN as error:
            assert str(error), "an error without a message"
            outcomes["refused"] += 1
            continue
        # What was read is a whole lattice: its arrays agree with its counts, and it writes back.
        assert len(lattice.node_ids) == lattice.num_nodes
        assert len(lattice.beam_ids) == lattice.num_beams
        latticemodel.from_bytes(lattice.to_bytes())
        outcomes["read"] += 1
    # Both paths ran: mutations that still read (a changed coordinate) and ones that do not.
    # Resealed, most mutations get past the checksum to the values.
    assert outcomes["read"] > 20 and outcomes["refused"] > 20, outcomes


def random_array(generator, shape_choices, dtypes):
    shape = generator.choice(shape_choices)
    dtype = generator.choice(dtypes)
    values = [generator.choice([0, 1, 2, -1, 2**31, 2**32 - 1, 0.5, float("nan"), float("inf"),
                                1e308]) for _ in range(int(np.prod(shape)))]
    with np.errstate(all="ignore"):
        return np.array(values, dtype=float).astype(dtype).reshape(shape)


def test_bulk_calls_on_random_arrays_add_all_or_refuse_cleanly():
    generator = random.Random(7)
    dtypes = [np.uint32, np.int64, np.float64, np.float32, np.int8]
    for _ in range(400):
        lattice = latticemodel.Lattice()
        ids = random_array(generator, [(0,), (3,), (3, 1), (2, 2)], dtypes)
        positions = random_array(generator, [(3, 3), (3,), (0, 3), (3, 2), (2, 3)], dtypes)
        nodes_before = lattice.num_nodes
        try:
            lattice.add_nodes(ids, positions)
        except CLEAN:
            assert lattice.num_nodes == nodes_before, "a refused add_nodes added nodes"
            continue
        beam_ids = random_array(generator, [(0,), (2,), (2, 1)], dtypes)
        ends = random_array(generator, [(2, 2), (2,), (0, 2), (2, 3)], dtypes)
        radii = random_array(generator, [(2, 2), (2,), (0, 2)], dtypes)
        beams_before = lattice.num_beams
        try:
            added = lattice.add_beams(beam_ids, ends, radii)
        except CLEAN:
            assert lattice.num_beams == beams_before, "a refused add_beams added beams"
            continue
        assert lattice.num_beams == beams_before + int(np.count_nonzero(added))


@pytest.mark.parametrize("size", [0, 1, 23, 24, 25, 64])
def test_short_and_random_bytes_are_refused_in_one_line(size):
    generator = random.Random(size)
    data = bytes(generator.randrange(256) for _ in range(size))
    with pytest.raises(CLEAN) as refused:
        latticemodel.from_bytes(data)
    assert "\n" not in str(refused.value).strip()
