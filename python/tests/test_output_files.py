"""Files the module writes get the modes the lattice tool's files get."""

import os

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
