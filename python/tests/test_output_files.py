"""Files the module writes get the modes the lattice tool's files get."""

import os
import subprocess

import numpy as np
import pytest

import latticemodel

stl = pytest.mark.skipif(not hasattr(latticemodel, "write_stl"),
                         reason="the module was built without the mesh library")

TETRAHEDRON = (np.array([[0, 0, 0], [1, 0, 0], [0, 1, 0], [0, 0, 1]], dtype=np.float32),
               np.array([[0, 2, 1], [0, 1, 3], [0, 3, 2], [1, 2, 3]], dtype=np.uint32))


@stl
@pytest.mark.parametrize("umask, older_mode, expected", [
    (0o022, None, 0o644),  # a new file: what the umask leaves of 0666
    (0o002, None, 0o664),
    (0o077, None, 0o600),
    (0o022, 0o640, 0o640),  # a file replaced keeps its mode
])
def test_write_stl_mode_follows_the_umask_or_the_older_file(tmp_path, umask, older_mode,
                                                             expected):
    path = tmp_path / "part.stl"
    if older_mode is not None:
        path.write_bytes(b"older")
        os.chmod(path, older_mode)
    previous = os.umask(umask)
    try:
        latticemodel.write_stl(path, *TETRAHEDRON)
    finally:
        os.umask(previous)
    assert path.stat().st_mode & 0o7777 == expected
    assert len(path.read_bytes()) == 84 + 50 * 4
    assert sorted(p.name for p in tmp_path.iterdir()) == ["part.stl"]


def test_exported_vtk_reads_back_with_meshio(lattice_tool, tmp_path):
    """The .vtk the tool exports is read by Debian's python3-meshio, points, line cells and
    every data array as the lattice holds them."""
    import meshio as reader  # python3-meshio, one of the test dependencies
    tool = lattice_tool
    subprocess.run([tool, "generate", "-n", "2", "--cell", "fcc", "-o", str(tmp_path / "l.zms")],
                   check=True, capture_output=True)
    subprocess.run([tool, "export", str(tmp_path / "l.zms"), "-o", str(tmp_path / "l.vtk")],
                   check=True, capture_output=True)
    lattice = latticemodel.load(str(tmp_path / "l.zms"))
    mesh = reader.read(str(tmp_path / "l.vtk"))
    assert len(mesh.points) == lattice.num_nodes
    assert [block.type for block in mesh.cells] == ["line"]
    lines = mesh.cells[0].data
    assert lines.shape == (lattice.num_beams, 2)
    assert set(mesh.point_data) == {"radius", "node_id"}
    assert set(mesh.cell_data) == {"radius", "start_radius", "end_radius", "beam_id"}
    start = mesh.cell_data["start_radius"][0]
    end = mesh.cell_data["end_radius"][0]
    assert np.allclose(mesh.cell_data["radius"][0], 0.5 * (start + end))
    # Every line joins two distinct points at the distance of an fcc beam (half a face diagonal).
    lengths = np.linalg.norm(mesh.points[lines[:, 0]] - mesh.points[lines[:, 1]], axis=1)
    assert np.allclose(lengths, np.sqrt(0.5))
