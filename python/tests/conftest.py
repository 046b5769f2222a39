"""Shared pieces of the latticemodel tests: random lattices, a lattice stream encoder for
hand-made files, and the lattice tool."""

import os
import pathlib
import struct
import zlib

import numpy as np
import pytest

import latticemodel


def random_lattice_arrays(seed, nodes=60, beams=150, id_base=0):
    """Node and beam arrays that exercise the model's cases: shuffled sparse node ids with a
    few repeated, beams that repeat a pair, join a node to itself or name an id never added."""
    rng = np.random.default_rng(seed)
    node_ids = rng.permutation(nodes * 2)[:nodes].astype(np.int64) + id_base
    node_ids[-3:] = node_ids[:3]  # repeated ids: the newest node takes the id over
    positions = rng.normal(size=(nodes, 3))
    ends = rng.choice(node_ids, size=(beams, 2))
    ends[::17, 1] = ends[::17, 0]  # a node joined to itself
    ends[5::23] = ends[4::23][: len(ends[5::23])]  # the same pair again
    ends[::31, 0] = node_ids.max() + 1 + np.arange(len(ends[::31]))  # never added
    beam_ids = rng.integers(0, 2**32, size=beams, dtype=np.uint64)
    radii = rng.uniform(0.01, 0.2, size=(beams, 2))
    return node_ids, positions, beam_ids, ends, radii


def build_in_bulk(arrays):
    node_ids, positions, beam_ids, ends, radii = arrays
    lattice = latticemodel.Lattice()
    lattice.add_nodes(node_ids, positions)
    lattice.add_beams(beam_ids, ends, radii)
    return lattice


def snapshot(lattice):
    """Everything a lattice tells, arrays as bit patterns so that NaN and -0.0 compare too."""
    def bits(array):
        return np.ascontiguousarray(array).view(np.uint8).tobytes()

    low, high = lattice.bounding_box()
    labels, sizes = lattice.components()
    return {
        "kind": lattice.kind,
        "counts": (lattice.num_nodes, lattice.num_beams, lattice.node_sup_id, lattice.beam_sup_id),
        "radius": struct.pack("<dd", lattice.min_radius, lattice.max_radius),
        "box": bits(low) + bits(high),
        "arrays": [bits(getattr(lattice, name)) for name in
                   ("positions", "node_ids", "node_radii", "beam_ids", "beam_node_ids",
                    "beam_vertices", "radii")],
        "components": (labels.tolist(), sizes.tolist()),
        "bytes": lattice.to_bytes(),
    }


# The stream encoding of lattice files: magic, version, CRC-32 of the values, value count,
# then each value as a type byte and its little-endian bytes.
MAGIC = b"\x89ZMS\r\n\x1a\n"
U16, U32, F64 = 1, 2, 3


def encode_stream(values, version=1):
    body = b"".join(
        bytes([kind]) + struct.pack({U16: "<H", U32: "<I", F64: "<d"}[kind], value)
        for kind, value in values)
    return MAGIC + struct.pack("<IIQ", version, zlib.crc32(body), len(values)) + body


def lattice_values(nodes, beams):
    """The values of a plain lattice: tag, kind, counts, (id, x, y, z) per node and
    (id, start id, end id, start radius, end radius) per beam."""
    values = [(U16, 4202), (U16, 0), (U32, len(nodes)), (U32, len(beams))]
    for node_id, x, y, z in nodes:
        values += [(U32, node_id), (F64, x), (F64, y), (F64, z)]
    for beam_id, start, end, r0, r1 in beams:
        values += [(U32, beam_id), (U32, start), (U32, end), (F64, r0), (F64, r1)]
    return values


@pytest.fixture(scope="session")
def lattice_tool():
    """The lattice tool: LATTICEMODEL_TOOL, else the one built beside this build's module.
    When LATTICEMODEL_TOOL names a tool, it must be there."""
    named = os.environ.get("LATTICEMODEL_TOOL")
    if named:
        assert os.access(named, os.X_OK), f"LATTICEMODEL_TOOL={named} is not a program"
        # Absolute, as tests run it from their own scratch folders.
        return os.path.abspath(named)
    package = pathlib.Path(latticemodel.__file__).resolve().parent
    beside = package.parent.parent / "tools" / "lattice" / "lattice"
    if not os.access(beside, os.X_OK):
        pytest.skip("no lattice tool built beside the module; set LATTICEMODEL_TOOL")
    return str(beside)


# Skips that mean a part of the build is missing: the module built without a library, or no
# lattice tool to compare with. The test command sets LATTICEMODEL_REQUIRE_ALL_PARTS=1, and then
# each of them fails instead, so that no part drops out of the run unnoticed.
MISSING_PART_REASONS = ("the module was built without", "no lattice tool built")


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    if report.skipped and os.environ.get("LATTICEMODEL_REQUIRE_ALL_PARTS") == "1":
        reason = str(report.longrepr)
        if any(part in reason for part in MISSING_PART_REASONS):
            report.outcome = "failed"
            report.longrepr = f"a part is missing (LATTICEMODEL_REQUIRE_ALL_PARTS=1): {reason}"
