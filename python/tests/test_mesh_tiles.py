"""mesh() in tiles: the same closed solid as the whole field, within a memory limit it refuses."""

import numpy as np
import pytest

import latticemodel

meshing = pytest.mark.skipif(not hasattr(latticemodel, "mesh"),
                             reason="the module was built without the mesh library")


def _open_edges(triangles):
    edges = np.sort(np.concatenate([triangles[:, [0, 1]], triangles[:, [1, 2]],
                                    triangles[:, [2, 0]]]), axis=1)
    _, counts = np.unique(edges, axis=0, return_counts=True)
    return int(np.count_nonzero(counts != 2))


@meshing
def test_tiles_give_the_whole_fields_solid_within_a_limit_it_refuses():
    lattice = latticemodel.generate("bcc", cells=2, radius=0.1)
    _, _, whole = latticemodel.mesh(lattice, voxel=0.04, tiled=False, with_report=True)
    _, triangles, tiled = latticemodel.mesh(lattice, voxel=0.04, tile_voxels=32,
                                            with_report=True)
    assert whole["tiles"] == 1 and tiled["tiles"] > 8
    assert _open_edges(triangles) == 0
    assert tiled["closed_manifold"] and tiled["shells"] == 1
    assert tiled["volume"] == pytest.approx(whole["volume"], rel=1e-3)
    # A third of what the whole field takes: refused as one field, met in tiles.
    limit = whole["estimated_bytes"] // 3
    with pytest.raises(ValueError, match="mesh it in tiles"):
        latticemodel.mesh(lattice, voxel=0.04, tiled=False, memory_limit=limit)
    _, _, bounded = latticemodel.mesh(lattice, voxel=0.04, memory_limit=limit, with_report=True)
    assert bounded["tiles"] > 1 and bounded["estimated_bytes"] <= limit
    assert bounded["closed_manifold"] and bounded["shells"] == 1
