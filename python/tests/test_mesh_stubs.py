"""fill(min_stub=...): stubs cut at the surface shorter than the voxel a mesh expects are left out,
whole beams of the cell kept however short."""

import numpy as np
import pytest

import latticemodel

CUBE_VERTICES = np.array([[2.0 * (v & 1), 2.0 * (v >> 1 & 1), 2.0 * (v >> 2 & 1)]
                          for v in range(8)], dtype=float)
CUBE_TRIANGLES = np.array([[0, 1, 3], [0, 3, 2], [4, 6, 7], [4, 7, 5], [0, 4, 5], [0, 5, 1],
                           [2, 3, 7], [2, 7, 6], [0, 2, 6], [0, 6, 4], [1, 5, 7], [1, 7, 3]])


ORIGIN = np.array([0.07, 0.11, 0.13])


def _pieces(lattice):
    """Lengths of the beams, and whether both ends lie on the lattice's grid of 0.25."""
    vertices = lattice.beam_vertices
    positions = lattice.positions - ORIGIN
    a, b = positions[vertices[:, 0]], positions[vertices[:, 1]]
    on_grid = lambda p: np.all(np.abs(p / 0.25 - np.round(p / 0.25)) < 1e-9, axis=1)
    return np.linalg.norm(a - b, axis=1), on_grid(a) & on_grid(b)


@pytest.mark.skipif(not hasattr(latticemodel, "stl_bytes"),
                    reason="the module was built without the mesh library")
def test_min_stub_drops_short_stubs_and_keeps_whole_beams(tmp_path):
    solid = tmp_path / "cube.stl"
    solid.write_bytes(latticemodel.stl_bytes(CUBE_VERTICES, CUBE_TRIANGLES))
    # Cells of 0.5 shifted off the cube's faces: beams are cut at every face.
    common = dict(cell="bcc", size=0.5, radius=0.05, origin=tuple(ORIGIN))
    every = latticemodel.fill(str(solid), **common)
    lengths, whole = _pieces(every)
    assert np.count_nonzero(~whole & (lengths < 0.5)) > 0
    # Whole bcc beams are 0.43 long, below the stub length asked for.
    trimmed = latticemodel.fill(str(solid), min_stub=0.5, **common)
    kept_lengths, kept_whole = _pieces(trimmed)
    assert np.count_nonzero(~kept_whole & (kept_lengths < 0.5)) == 0
    assert np.count_nonzero(kept_whole) == np.count_nonzero(whole) > 100
    assert trimmed.num_beams == every.num_beams - np.count_nonzero(~whole & (lengths < 0.5))
    with pytest.raises(ValueError, match="min_stub"):
        latticemodel.fill(str(solid), min_stub=-1.0, **common)
