"""The module under the inputs a careless user gives it: jobs too large for the memory budget
are refused with the figure before anything is built, reads stop where the tool's stop, and the
module builds what the tool builds from the same options."""

import subprocess

import numpy as np
import pytest

import latticemodel

design = pytest.mark.skipif(not hasattr(latticemodel, "generate"),
                            reason="the module was built without the design library")


@pytest.fixture
def memory_limit(monkeypatch):
    """Sets LATTICE_MEMORY_LIMIT for one test."""
    def limit(value):
        monkeypatch.setenv("LATTICE_MEMORY_LIMIT", value)
    return limit


BULK_CALLS = [
    # 2 million nodes or 1 million beams: about 190 MB of model, over a 100 MB limit.
    ("nodes", lambda lattice: lattice.add_nodes(np.arange(2_000_000),
                                                np.zeros((2_000_000, 3)))),
    ("beams", lambda lattice: lattice.add_beams(np.arange(1_000_000),
                                                np.zeros((1_000_000, 2), dtype=np.int64),
                                                np.full((1_000_000, 2), 0.1))),
]


@pytest.mark.parametrize("name, call", BULK_CALLS, ids=[name for name, _ in BULK_CALLS])
def test_a_bulk_call_too_large_for_the_budget_adds_nothing(memory_limit, name, call):
    lattice = latticemodel.Lattice()
    lattice.add_node(0.0, 0.0, 0.0, 0)
    memory_limit("100M")
    with pytest.raises(MemoryError, match=f"adding .* {name} needs about .* more than the "
                                          r"104\.9 MB available"):
        call(lattice)
    assert (lattice.num_nodes, lattice.num_beams) == (1, 0)


JOBS = [
    # The job, the limit, the error and a piece of its message.
    ("generate", lambda: latticemodel.generate(cells=300), "", MemoryError,
     r"300 x 300 x 300 bcc cells \(54\d+ nodes, 216000000 beams\) needs about"),
    ("generate", lambda: latticemodel.generate(cells=20), "1M", MemoryError,
     r"needs about .* more than the 1\.0 MB available"),
    ("generate", lambda: latticemodel.generate(cells=2), "abc", ValueError,
     r'LATTICE_MEMORY_LIMIT="abc" is not a memory size'),
    ("generate", lambda: latticemodel.generate(cells=2), "1e99", ValueError,
     r'LATTICE_MEMORY_LIMIT="1e99" is not a memory size'),
    ("cell file", lambda: latticemodel.generate(cell="/dev/zero"), "", ValueError,
     r"the cell file /dev/zero is larger than 4 MB"),
    ("load", lambda: latticemodel.load("/dev/zero"), "", latticemodel.LatticeFormatError,
     r"/dev/zero: not a lattice file"),
]


@design
@pytest.mark.parametrize("name, job, limit, error, message", JOBS,
                         ids=[f"{name}-{limit or 'nolimit'}" for name, _, limit, _, _ in JOBS])
def test_a_job_is_refused_with_the_figure_before_it_builds(memory_limit, name, job, limit, error,
                                                           message):
    if limit:
        memory_limit(limit)
    with pytest.raises(error, match=message):
        job()


@design
def test_the_module_and_the_tool_write_the_same_file_from_the_same_options(lattice_tool,
                                                                          tmp_path):
    # The radius left to its default: 5% of the shortest cell edge in both.
    subprocess.run([lattice_tool, "generate", "-c", "octet", "-n", "3", "2", "1", "-s", "2",
                    "1.5", "3", "-o", str(tmp_path / "tool.zms")], check=True,
                   capture_output=True)
    latticemodel.generate(cell="octet", cells=(3, 2, 1), size=(2.0, 1.5, 3.0)).save(
        tmp_path / "module.zms")
    tool = (tmp_path / "tool.zms").read_bytes()
    assert tool == (tmp_path / "module.zms").read_bytes()
    assert latticemodel.load(tmp_path / "tool.zms").max_radius == pytest.approx(0.075)
