"""The design and mesh functions, where the module was built with those libraries."""

import math

import numpy as np
import pytest

import latticemodel

design = pytest.mark.skipif(not hasattr(latticemodel, "generate"),
                            reason="the module was built without the design library")
meshing = pytest.mark.skipif(not hasattr(latticemodel, "mesh"),
                             reason="the module was built without the mesh library")


def cube_stl(path, low, high):
    """An ASCII STL cube from low to high, outward triangles."""
    corners = [[high if (i >> axis) & 1 else low for axis in range(3)] for i in range(8)]
    faces = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    lines = ["solid cube"]
    for a, b, c, d in faces:
        for tri in ((a, b, c), (a, c, d)):
            lines += ["facet normal 0 0 0", "outer loop"]
            lines += ["vertex %g %g %g" % tuple(corners[i]) for i in tri]
            lines += ["endloop", "endfacet"]
    path.write_text("\n".join(lines + ["endsolid cube", ""]))


@design
def test_generate_joins_the_cells_a_stamped_block_keeps_apart():
    joined = latticemodel.generate("bcc", cells=(2, 1, 1), size=1.0, radius=0.06,
                                   inner_radius=0.04)
    assert (joined.kind, joined.num_nodes, joined.num_beams) == ("plain", 14, 16)
    assert joined.components()[1].tolist() == [14]
    assert sorted(joined.radii.ravel().tolist()) == [0.04] * 16 + [0.06] * 16

    stamped = latticemodel.PatternLattice()
    stamped.pattern.add_nodes(np.arange(9), [[x, y, z] for z in (0, 1) for y in (0, 1)
                                             for x in (0, 1)] + [[0.5, 0.5, 0.5]])
    stamped.pattern.add_beams(np.arange(8), [[i, 8] for i in range(8)], [[0.06, 0.04]] * 8)
    stamped.add_patterns([[0, 0, 0], [1, 0, 0]])
    welded, report = latticemodel.weld(stamped, 1e-6)
    assert report == {"merged_nodes": 4, "collapsed_beams": 0, "duplicate_beams": 0}
    # The same nodes and beams as the joined block, whatever their order.
    def beams(lattice):
        ends = lattice.positions[lattice.beam_vertices]
        return sorted(map(tuple, np.round(ends.reshape(-1, 6), 9).tolist()))

    assert sorted(map(tuple, welded.positions.tolist())) == sorted(
        map(tuple, joined.positions.tolist()))
    assert beams(welded) == beams(joined)


@design
def test_clean_and_measures():
    lattice = latticemodel.Lattice()
    lattice.add_nodes(np.arange(5), [[0, 0, 0], [2, 0, 0], [2, 2, 0], [0, 0, 0], [9, 9, 9]])
    lattice.add_beams([0, 1, 2, 3], [[0, 1], [1, 2], [2, 0], [0, 3]],
                      [[0.1, 0.2], [0.1, 0.1], [0.1, 0.1], [0.1, 0.1]])
    figures = latticemodel.measures(lattice)
    assert (figures["nodes"], figures["beams"]) == (5, 4)
    assert figures["strut_volume"] == pytest.approx(
        math.pi * 2 * (0.01 + 0.02 + 0.04) / 3 + math.pi * 0.01 * (2 + 2 * math.sqrt(2)))
    assert figures["valences"].tolist() == [1, 1, 2, 1]

    cleaned, report = latticemodel.clean(lattice, dangling="repeatedly", min_part_nodes=2)
    assert report["zero_length_beams"] == 1
    assert report["small_parts"] >= 1
    assert (cleaned.num_nodes, cleaned.num_beams) == (3, 3)
    with pytest.raises(ValueError, match="dangling"):
        latticemodel.clean(lattice, dangling="sometimes")
    with pytest.raises(ValueError):
        latticemodel.weld(lattice, -1.0)


@design
def test_fill_trims_the_lattice_to_the_solid(tmp_path):
    solid = tmp_path / "cube.stl"
    cube_stl(solid, 0.0, 2.0)
    lattice = latticemodel.fill(solid, cell="cubic", size=0.5, radius=0.05)
    positions = lattice.positions
    assert lattice.num_nodes == 5 ** 3 and lattice.num_beams == 3 * 5 * 5 * 4
    assert positions.min() == pytest.approx(0.0) and positions.max() == pytest.approx(2.0)
    with pytest.raises(FileNotFoundError):
        latticemodel.fill(tmp_path / "missing.stl")
    (tmp_path / "open.stl").write_text("solid open\nendsolid open\n")
    with pytest.raises(ValueError):
        latticemodel.fill(tmp_path / "open.stl")
    with pytest.raises(ValueError, match="unknown cell"):
        latticemodel.generate("hexagonal")


@meshing
def test_mesh_of_one_beam_is_closed_and_near_its_volume(tmp_path):
    lattice = latticemodel.Lattice()
    lattice.add_nodes([0, 1], [[0, 0, 0], [0, 0, 2]])
    lattice.add_beam(0, 1, 0, 0.25, 0.25)
    vertices, triangles, report = latticemodel.mesh(lattice, voxel=0.025, with_report=True)
    assert vertices.dtype == np.float32 and vertices.shape[1] == 3
    assert triangles.dtype == np.uint32 and triangles.shape == (report["triangles"], 3)
    assert triangles.max() < len(vertices)
    assert report["closed_manifold"]
    # A cylinder with a half sphere at each end.
    expected = math.pi * 0.25**2 * 2 + 4 / 3 * math.pi * 0.25**3
    assert report["volume"] == pytest.approx(expected, rel=0.03)

    path = tmp_path / "beam.stl"
    latticemodel.write_stl(path, vertices, triangles)
    data = path.read_bytes()
    assert len(data) == 84 + 50 * len(triangles)
    assert int.from_bytes(data[80:84], "little") == len(triangles)
    with pytest.raises(ValueError, match="triangles must name vertices below"):
        latticemodel.stl_bytes(vertices, triangles + len(vertices))


def test_one_relative_density_in_measures_and_mesh():
    # A 2^3 bcc block: the solid (overlaps once) lies below the struts' sum, the density is
    # the solid over the node box, and the mesh's report gives the same figure.
    lattice = latticemodel.generate(cell="bcc", cells=2, radius=0.1)
    figures = latticemodel.measures(lattice)
    assert figures["solid_volume"] < figures["strut_volume"]
    assert figures["relative_density"] == pytest.approx(
        figures["solid_volume"] / figures["box_volume"], rel=1e-12)
    _, _, report = latticemodel.mesh(lattice, voxel=0.02, with_report=True)
    assert report["relative_density"] == pytest.approx(figures["relative_density"], rel=1e-12)
    assert report["meshed_density"] == pytest.approx(figures["relative_density"], rel=0.02)
    against_part = latticemodel.measures(lattice, solid_volume=16.0)
    assert against_part["relative_density"] == pytest.approx(
        figures["solid_volume"] / 16.0, rel=1e-12)
