"""The example script of examples/ runs and writes the lattice it describes."""

import pathlib
import subprocess
import sys

import latticemodel

EXAMPLE = pathlib.Path(__file__).resolve().parents[2] / "examples" / "lattice_python.py"


def test_the_example_builds_and_saves_its_lattice(tmp_path):
    output = tmp_path / "bcc.zms"
    run = subprocess.run([sys.executable, str(EXAMPLE), str(output), "2"], capture_output=True,
                         text=True, check=True)
    assert "stamped: pattern lattice, 72 nodes, 64 beams" in run.stdout
    assert "shared: plain lattice, 35 nodes, 64 beams" in run.stdout
    lattice = latticemodel.load(output)
    assert (lattice.kind, lattice.num_nodes, lattice.num_beams) == ("plain", 35, 64)
    assert lattice.components()[1].tolist() == [35]
    assert lattice.min_radius == 0.05
    if hasattr(latticemodel, "generate"):
        assert "generated: the same nodes as shared: True" in run.stdout
    if hasattr(latticemodel, "mesh"):
        assert "closed and manifold, 1 shell" in run.stdout
        assert (tmp_path / "bcc.stl").stat().st_size > 84
