"""mesh() with a part: clipped to it, inside a skin, drained; and its bounds on the settings."""

import numpy as np
import pytest

import latticemodel

meshing = pytest.mark.skipif(not hasattr(latticemodel, "mesh"),
                             reason="the module was built without the mesh library")

CUBE_VERTICES = np.array([[2.0 * (v & 1), 2.0 * (v >> 1 & 1), 2.0 * (v >> 2 & 1)]
                          for v in range(8)])
CUBE_TRIANGLES = np.array([[0, 1, 3], [0, 3, 2], [4, 6, 7], [4, 7, 5], [0, 4, 5], [0, 5, 1],
                           [2, 3, 7], [2, 7, 6], [0, 2, 6], [0, 6, 4], [1, 5, 7], [1, 7, 3]])


@meshing
def test_a_skinned_part_encloses_the_lattice_until_drained():
    lattice = latticemodel.generate("bcc", cells=2, radius=0.1)
    common = dict(voxel=0.04, with_report=True, part_vertices=CUBE_VERTICES,
                  part_triangles=CUBE_TRIANGLES, skin_thickness=0.2)
    vertices, _, closed = latticemodel.mesh(lattice, **common)
    assert closed["closed_manifold"] and closed["shells"] == 2
    assert len(closed["voids"]) == 1 and closed["voids"][0] < 1.6 ** 3
    assert "1 enclosed void" in closed["warnings"][0]
    assert vertices.min() >= -0.04 and vertices.max() <= 2.04
    _, _, drained = latticemodel.mesh(lattice, drain_holes=2, drain_diameter=0.4, **common)
    assert drained["closed_manifold"] and drained["shells"] == 1
    assert drained["voids"] == [] and drained["warnings"] == []
    assert drained["triangles"] * 5 <= drained["extracted_triangles"]


@meshing
@pytest.mark.parametrize("settings, message", [
    (dict(voxel=0.1), "not below the smallest beam radius"),
    (dict(adaptivity=0.8), "from 0 to 0.5"),
    (dict(skin_thickness=0.2), "need the part"),
    (dict(part_vertices=CUBE_VERTICES, part_triangles=CUBE_TRIANGLES, skin_thickness=0.2,
          drain_holes=1, drain_diameter=0.4, build_direction=(0, 0)), "three numbers"),
])
def test_settings_out_of_bounds_raise(settings, message):
    lattice = latticemodel.generate("bcc", cells=1, radius=0.1)
    with pytest.raises(ValueError, match=message):
        latticemodel.mesh(lattice, **settings)
