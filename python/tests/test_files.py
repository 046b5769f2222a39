"""Lattice files and bytes: round trips, the lattice tool's view of them, damaged data and
file errors."""

import json
import os
import pathlib
import struct
import subprocess
import threading
import warnings
import zlib
from collections import Counter

import numpy as np
import pytest

import latticemodel
from conftest import (F64, MAGIC, U16, U32, build_in_bulk, encode_stream, lattice_values,
                      random_lattice_arrays, snapshot)


def tool_info(tool, path):
    run = subprocess.run([tool, "info", str(path), "--json"], capture_output=True, text=True,
                         check=True)
    info = json.loads(run.stdout)
    del info["file"]
    return info


def shared_part(info, expected):
    """The entries of the tool's report that the module's summary gives too (the tool may
    report more)."""
    return {key: shared_part(info[key], value) if isinstance(value, dict) and key == "pattern"
            else info.get(key) for key, value in expected.items()}


def summary(lattice):
    """What `lattice info --json` reports, computed from the module."""
    if lattice.kind == "pattern":
        return {"kind": "pattern", **counts(lattice), "pattern": counts(lattice.pattern)}
    return {"kind": "plain", **counts(lattice)}


def counts(lattice):
    sizes = np.sort(lattice.components()[1])[::-1]
    low, high = lattice.bounding_box()
    beams = lattice.num_beams > 0
    return {
        "nodes": lattice.num_nodes, "beams": lattice.num_beams,
        "node_sup_id": lattice.node_sup_id, "beam_sup_id": lattice.beam_sup_id,
        "min_radius": lattice.min_radius if beams else None,
        "max_radius": lattice.max_radius if beams else None,
        "bounding_box": {"min": low.tolist(), "max": high.tolist()} if beams else None,
        "connected_parts": {"count": len(sizes), "largest": sizes[:5].tolist()},
    }


def plain_lattice():
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", latticemodel.LatticeWarning)
        return build_in_bulk(random_lattice_arrays(11))


def pattern_lattice():
    lattice = latticemodel.PatternLattice()
    lattice.pattern.add_nodes([0, 1, 2], [[0, 0, 0], [1, 0, 0], [0.5, 0.5, 0.5]])
    lattice.pattern.add_beams([0, 1], [[0, 2], [1, 2]], [[0.1, 0.05], [0.1, 0.05]])
    lattice.add_patterns(np.stack(np.meshgrid(range(3), range(2), [0]), -1).reshape(-1, 3))
    return lattice


@pytest.mark.parametrize("make", [plain_lattice, pattern_lattice, latticemodel.Lattice])
def test_save_load_and_bytes_round_trip(tmp_path, make):
    lattice = make()
    path = tmp_path / "lattice.zms"
    lattice.save(path)
    assert path.read_bytes() == lattice.to_bytes()
    for again in (latticemodel.load(path), latticemodel.load(str(path)),
                  latticemodel.from_bytes(path.read_bytes()),
                  latticemodel.from_bytes(memoryview(bytearray(path.read_bytes())))):
        assert type(again) is type(lattice)
        assert snapshot(again) == snapshot(lattice)


@pytest.mark.parametrize("make", [plain_lattice, pattern_lattice])
def test_files_saved_here_read_the_same_in_the_tool(tmp_path, lattice_tool, make):
    lattice = make()
    lattice.save(tmp_path / "from-python.zms")
    info = tool_info(lattice_tool, tmp_path / "from-python.zms")
    assert shared_part(info, summary(lattice)) == summary(lattice)


def test_files_of_the_tool_read_the_same_here(tmp_path, lattice_tool):
    generated = tmp_path / "generated.zms"
    subprocess.run([lattice_tool, "generate", "--cells", "3", "2", "1", "--cell", "octet",
                    "--radius", "0.07", "--inner-radius", "0.03", "-o", str(generated)],
                   check=True, capture_output=True)
    lattice = latticemodel.load(generated)
    resaved = tmp_path / "resaved.zms"
    lattice.save(resaved)
    assert resaved.read_bytes() == generated.read_bytes()
    info = tool_info(lattice_tool, generated)
    assert tool_info(lattice_tool, resaved) == info
    assert shared_part(info, summary(lattice)) == summary(lattice)


def rewrite_header(data, version=None, count=None, crc=None):
    old_version, old_crc, old_count = struct.unpack_from("<IIQ", data, 8)
    return (data[:8] + struct.pack("<IIQ", old_version if version is None else version,
                                   old_crc if crc is None else crc,
                                   old_count if count is None else count) + data[24:])


GOOD = encode_stream(lattice_values([(0, 0, 0, 0), (1, 1, 0, 0)], [(7, 0, 1, 0.1, 0.2)]))
DAMAGED = {
    "empty": (b"", "not a lattice file"),
    "foreign": (b"solid cube\n" * 4, "not a lattice file"),
    "another version": (rewrite_header(GOOD, version=2), "a stream format this library cannot"),
    "a flipped bit": (GOOD[:-3] + bytes([GOOD[-3] ^ 1]) + GOOD[-2:], "damaged lattice file"),
    "cut short": (GOOD[:-5], "damaged lattice file"),
    "a byte too many": (GOOD + b"\0", "damaged lattice file"),
    "a lattice cut short": (encode_stream(lattice_values([(0, 0, 0, 0)], [])[:-2]),
                            "the lattice stream is cut short"),
    "another tag": (encode_stream([(U16, 4201)] + lattice_values([], [])[1:]),
                    "does not start with a lattice"),
    "another kind": (encode_stream([(U16, 4202), (U16, 7), (U32, 0), (U32, 0)]),
                     "does not start with a lattice"),
    "a value of another type": (encode_stream([(U16, 4202), (U16, 0), (F64, 0.0), (U32, 0)]),
                                "the lattice stream is cut short"),
    "a value after the lattice": (encode_stream(lattice_values([], []) + [(U32, 5)]),
                                  "1 value follows the end of the lattice"),
}


@pytest.mark.parametrize("name", DAMAGED)
def test_damaged_data_raises_lattice_format_error(tmp_path, name):
    data, message = DAMAGED[name]
    with pytest.raises(latticemodel.LatticeFormatError, match=message) as from_bytes:
        latticemodel.from_bytes(data)
    path = tmp_path / "damaged.zms"
    path.write_bytes(data)
    with pytest.raises(ValueError, match=message) as raised:
        latticemodel.load(path)
    # One decoder behind both: the same line, naming the file where the other names the bytes.
    assert str(from_bytes.value).startswith("the bytes: ")
    assert str(raised.value) == str(from_bytes.value).replace("the bytes", str(path), 1)


def test_the_hand_made_stream_is_one_the_module_writes():
    # The encoder behind the damaged cases writes what the module writes.
    lattice = latticemodel.from_bytes(GOOD)
    assert lattice.to_bytes() == GOOD
    assert GOOD.startswith(MAGIC) and struct.unpack_from("<I", GOOD, 12)[0] == zlib.crc32(
        GOOD[24:])


# Beam entries the model refuses, and the one warning each reason gives.
REFUSED_BEAMS = {
    "naming missing nodes": ([(7, 0, 1, 0.1, 0.2), (8, 0, 5, 0.1, 0.1), (9, 6, 1, 0.1, 0.1)],
                             ["2 beam entries name nodes the file does not hold"]),
    "joining joined nodes": ([(7, 0, 1, 0.1, 0.2), (8, 0, 1, 0.1, 0.1)],
                             ["1 beam entries join two nodes already joined"]),
    "both": ([(7, 0, 1, 0.1, 0.2), (8, 0, 1, 0.1, 0.1), (9, 6, 1, 0.1, 0.1)],
             ["1 beam entries name nodes the file does not hold",
              "1 beam entries join two nodes already joined"]),
}


@pytest.mark.parametrize("name", REFUSED_BEAMS)
def test_refused_beam_entries_load_with_one_warning_per_reason(tmp_path, capfd, name):
    beams, reasons = REFUSED_BEAMS[name]
    data = encode_stream(lattice_values([(0, 0, 0, 0), (1, 1, 0, 0)], beams))
    path = tmp_path / "refused.zms"
    path.write_bytes(data)
    for source, read in (("the bytes", lambda: latticemodel.from_bytes(data)),
                         (str(path), lambda: latticemodel.load(path))):
        with pytest.warns(latticemodel.LatticeWarning) as caught:
            lattice = read()
        assert [str(warning.message) for warning in caught] == [
            f"{source}: {reason} and were dropped" for reason in reasons]
        assert lattice.beam_ids.tolist() == [7]
    assert capfd.readouterr().out == ""


def test_loads_on_several_threads_each_count_their_own_refused_entries(capfd):
    # The model writes a line for each entry naming a missing node, none for one repeating a
    # joined pair, while the interpreter lock is released: only the lines of a load's own thread
    # tell the two apart, and none of them reaches standard output.
    def data(count):
        return encode_stream(lattice_values(
            [(0, 0, 0, 0), (1, 1, 0, 0)],
            [(7, 0, 1, 0.1, 0.2)] + [(8 + i, 0, 5 + i, 0.1, 0.1) for i in range(count)]
            + [(8 + count + i, 0, 1, 0.1, 0.1) for i in range(count)]))
    counts = (20000, 30000, 40000, 50000)
    rounds = 5

    def load(bytes_):
        for _ in range(rounds):
            assert latticemodel.from_bytes(bytes_).num_beams == 1

    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always", latticemodel.LatticeWarning)
        threads = [threading.Thread(target=load, args=(data(count),)) for count in counts]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    expected = Counter()
    for count in counts:
        expected[f"the bytes: {count} beam entries name nodes the file does not hold and were "
                 "dropped"] = rounds
        expected[f"the bytes: {count} beam entries join two nodes already joined and were "
                 "dropped"] = rounds
    assert Counter(str(warning.message) for warning in caught) == expected
    assert capfd.readouterr().out == ""


def test_what_the_tool_writes_under_a_limit_loads_under_it_and_more_is_refused(
        tmp_path, lattice_tool, monkeypatch):
    # 8000 bcc cells: 2.7 MB of file, and about 20 MB at the peak of loading it.
    monkeypatch.setenv("LATTICE_MEMORY_LIMIT", "32M")
    written = tmp_path / "written.zms"
    subprocess.run([lattice_tool, "generate", "-n", "20", "-o", str(written)], check=True,
                   capture_output=True)
    assert latticemodel.load(written).num_beams == 8 * 20 ** 3
    assert latticemodel.from_bytes(written.read_bytes()).num_beams == 8 * 20 ** 3
    monkeypatch.setenv("LATTICE_MEMORY_LIMIT", "16M")
    refusals = []
    for read in (lambda: latticemodel.load(written),
                 lambda: latticemodel.from_bytes(written.read_bytes())):
        with pytest.raises(MemoryError, match=r"\(17261 nodes, 64000 beams\) needs about .* more "
                                              r"than the 16\.8 MB available") as raised:
            read()
        refusals.append(str(raised.value))
    assert refusals[0] == refusals[1].replace("the bytes", str(written), 1)


def test_file_errors_raise_os_error(tmp_path):
    with pytest.raises(FileNotFoundError):
        latticemodel.load(tmp_path / "missing.zms")
    with pytest.raises(IsADirectoryError):
        latticemodel.load(tmp_path)
    lattice = plain_lattice()
    with pytest.raises(FileNotFoundError):
        lattice.save(tmp_path / "no-such-folder" / "lattice.zms")
    with pytest.raises(IsADirectoryError):
        lattice.save(tmp_path)


def test_a_failed_save_leaves_the_file_that_was_there(tmp_path):
    lattice = plain_lattice()
    kept = tmp_path / "kept.zms"
    kept.write_bytes(b"old")
    os.chmod(tmp_path, 0o500)
    try:
        if os.access(tmp_path, os.W_OK):
            pytest.skip("this user writes into read-only folders (root)")
        with pytest.raises(OSError):
            lattice.save(kept)
    finally:
        os.chmod(tmp_path, 0o700)
    assert kept.read_bytes() == b"old"
