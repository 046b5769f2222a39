"""Solid and UnitCell, checked against geometry nobody here wrote: the volumes of a cube, a
sphere and a torus by formula (the torus also by a Monte Carlo count of inside()), inside()
against the analytic sphere and torus, distance() against the analytic box and sphere, and the
built-in cells' beam lengths against the polyhedra they are made of."""

import math
import zipfile

import numpy as np
import pytest

import latticemodel

pytestmark = pytest.mark.skipif(not hasattr(latticemodel, "Solid"),
                                reason="the module was built without the design library")


def box_mesh(low, high):
    """The 8 corners and 12 outward triangles of the box from low to high."""
    vertices = np.array([[high[a] if (i >> a) & 1 else low[a] for a in range(3)]
                         for i in range(8)], float)
    quads = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    triangles = [t for a, b, c, d in quads for t in ((a, b, c), (a, c, d))]
    return vertices, np.array(triangles)


def sphere_mesh(radius, levels):
    """An icosahedron split levels times, its vertices pushed out onto the sphere."""
    t = (1 + 5 ** 0.5) / 2
    vertices = [[-1, t, 0], [1, t, 0], [-1, -t, 0], [1, -t, 0], [0, -1, t], [0, 1, t],
                [0, -1, -t], [0, 1, -t], [t, 0, -1], [t, 0, 1], [-t, 0, -1], [-t, 0, 1]]
    faces = [(0, 11, 5), (0, 5, 1), (0, 1, 7), (0, 7, 10), (0, 10, 11), (1, 5, 9), (5, 11, 4),
             (11, 10, 2), (10, 7, 6), (7, 1, 8), (3, 9, 4), (3, 4, 2), (3, 2, 6), (3, 6, 8),
             (3, 8, 9), (4, 9, 5), (2, 4, 11), (6, 2, 10), (8, 6, 7), (9, 8, 1)]
    for _ in range(levels):
        middle = {}

        def halfway(a, b):
            key = (min(a, b), max(a, b))
            if key not in middle:
                middle[key] = len(vertices)
                vertices.append([(p + q) / 2 for p, q in zip(vertices[a], vertices[b])])
            return middle[key]

        split = []
        for a, b, c in faces:
            ab, bc, ca = halfway(a, b), halfway(b, c), halfway(c, a)
            split += [(a, ab, ca), (b, bc, ab), (c, ca, bc), (ab, bc, ca)]
        faces = split
    points = np.array(vertices, float)
    points *= radius / np.linalg.norm(points, axis=1)[:, None]
    return points, np.array(faces)


def torus_mesh(major, minor, around, across):
    u, v = np.meshgrid(np.arange(around) * 2 * np.pi / around,
                       np.arange(across) * 2 * np.pi / across, indexing="ij")
    ring = major + minor * np.cos(v)
    vertices = np.stack([ring * np.cos(u), ring * np.sin(u), minor * np.sin(v)], -1).reshape(-1, 3)
    index = lambda i, j: (i % around) * across + j % across
    triangles = []
    for i in range(around):
        for j in range(across):
            a, b, c, d = index(i, j), index(i + 1, j), index(i + 1, j + 1), index(i, j + 1)
            triangles += [(a, b, c), (a, c, d)]
    return vertices, np.array(triangles)


def ascii_stl(path, vertices, triangles):
    lines = ["solid part"]
    for tri in triangles:
        lines += ["facet normal 0 0 0", "outer loop"]
        lines += ["vertex %r %r %r" % tuple(vertices[i]) for i in tri]
        lines += ["endloop", "endfacet"]
    path.write_text("\n".join(lines + ["endsolid part", ""]))


def package_3mf(path, vertices, triangles):
    """The smallest 3MF package: one mesh object, one build item."""
    model = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<model unit="millimeter" xmlns="http://schemas.microsoft.com/3dmanufacturing/core/2015/02">',
             '<resources><object id="1" type="model"><mesh><vertices>']
    model += ['<vertex x="%r" y="%r" z="%r"/>' % tuple(v) for v in vertices]
    model += ["</vertices><triangles>"]
    model += ['<triangle v1="%d" v2="%d" v3="%d"/>' % tuple(t) for t in triangles]
    model += ['</triangles></mesh></object></resources><build><item objectid="1"/></build></model>']
    with zipfile.ZipFile(path, "w") as package:
        package.writestr("[Content_Types].xml",
                         '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.'
                         'openxmlformats.org/package/2006/content-types"><Default Extension='
                         '"rels" ContentType="application/vnd.openxmlformats-package.'
                         'relationships+xml"/><Default Extension="model" ContentType='
                         '"application/vnd.ms-package.3dmanufacturing-3dmodel+xml"/></Types>')
        package.writestr("_rels/.rels",
                         '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://'
                         'schemas.openxmlformats.org/package/2006/relationships"><Relationship '
                         'Target="/3D/3dmodel.model" Id="rel0" Type="http://schemas.microsoft.'
                         'com/3dmanufacturing/2013/01/3dmodel"/></Relationships>')
        package.writestr("3D/3dmodel.model", "\n".join(model))


def box_distance(points, low, high):
    """Signed distance to the box: analytic, negative inside."""
    low, high = np.asarray(low, float), np.asarray(high, float)
    outside = np.maximum(np.maximum(low - points, points - high), 0)
    inside = np.minimum(points - low, high - points).min(axis=1)
    return np.where((outside > 0).any(axis=1), np.linalg.norm(outside, axis=1), -inside)


def test_a_cube_read_three_ways_is_one_solid(tmp_path):
    vertices, triangles = box_mesh([0, 0, 0], [2, 3, 4])
    ascii_stl(tmp_path / "cube.STL", vertices, triangles)
    package_3mf(tmp_path / "cube.3mf", vertices, triangles)
    solids = [latticemodel.Solid.from_arrays(vertices, triangles),
              latticemodel.Solid(tmp_path / "cube.STL"), latticemodel.Solid(str(tmp_path / "cube.3mf"))]
    points = np.random.default_rng(3).uniform(-1, 5, size=(2000, 3))
    expected = box_distance(points, [0, 0, 0], [2, 3, 4])
    for solid in solids:
        assert solid.volume == pytest.approx(24, rel=1e-12)
        low, high = solid.bounds
        assert low.tolist() == [0, 0, 0] and high.tolist() == [2, 3, 4]
        assert solid.num_triangles == 12
        away = np.abs(expected) > 1e-9
        assert (solid.inside(points)[away] == (expected < 0)[away]).all()
        assert solid.distance(points) == pytest.approx(expected, abs=1e-12)
        assert solid.distance(points, signed=False) == pytest.approx(np.abs(expected), abs=1e-12)
    assert solids[1].source.endswith("cube.STL") and solids[0].source == "the arrays"
    assert repr(solids[0]) == ("<latticemodel.Solid: 12 triangles, volume 24, "
                               "bounds (0, 0, 0) to (2, 3, 4)>")


def test_a_sphere_against_its_formulas():
    radius = 1.5
    solid = latticemodel.Solid.from_arrays(*sphere_mesh(radius, 4))  # 5120 triangles
    # The inscribed polyhedron lies within the sagitta of its longest edge of the sphere.
    sagitta = 0.003 * radius
    assert 4 / 3 * math.pi * radius ** 3 * (1 - 3 * sagitta / radius) < solid.volume
    assert solid.volume < 4 / 3 * math.pi * radius ** 3
    points = np.random.default_rng(4).uniform(-2, 2, size=(20000, 3))
    from_centre = np.linalg.norm(points, axis=1)
    away = np.abs(from_centre - radius) > sagitta
    assert (solid.inside(points)[away] == (from_centre < radius)[away]).all()
    assert np.abs(solid.distance(points) - (from_centre - radius)).max() < sagitta


def test_a_torus_monte_carlo_volume_agrees_with_its_volume_and_formula():
    major, minor = 2.0, 0.7
    solid = latticemodel.Solid.from_arrays(*torus_mesh(major, minor, 96, 48))
    exact = 2 * math.pi ** 2 * major * minor ** 2
    assert solid.volume == pytest.approx(exact, rel=0.01)
    low, high = solid.bounds
    points = np.random.default_rng(5).uniform(low, high, size=(200000, 3))
    inside = solid.inside(points)
    box = np.prod(high - low)
    share = inside.mean()
    estimate = share * box
    error = box * math.sqrt(share * (1 - share) / len(points))
    assert abs(estimate - solid.volume) < 4 * error
    # Point by point, away from the surface, against the analytic torus.
    tube = np.hypot(np.hypot(points[:, 0], points[:, 1]) - major, points[:, 2]) - minor
    away = np.abs(tube) > 0.01
    assert (inside[away] == (tube < 0)[away]).all()


BAD_SOLIDS = [
    ("not finite", lambda v, t: (np.where(np.arange(8)[:, None] == 3, np.nan, v), t),
     "vertices: row 3 is not finite"),
    ("corner past the vertices", lambda v, t: (v, np.where(t == 7, 8, t)),
     "triangles: row 2 names vertex 8, not one of the 8 vertices"),
    ("rows of two", lambda v, t: (v[:, :2], t), "vertices"),
    ("negative corner", lambda v, t: (v, -t), "triangles"),
    ("open", lambda v, t: (v, t[1:]), "the arrays: the mesh is not closed: 3 edges"),
    ("flat", lambda v, t: (v * [1, 1, 0], t), "the arrays"),
]


@pytest.mark.parametrize("name, damage, message", BAD_SOLIDS, ids=[b[0] for b in BAD_SOLIDS])
def test_bad_arrays_are_one_clear_line(name, damage, message):
    with pytest.raises(ValueError, match=message.replace("(", r"\(")):
        latticemodel.Solid.from_arrays(*damage(*box_mesh([0, 0, 0], [1, 1, 1])))


def test_bad_files_points_and_budgets_are_refused(tmp_path, monkeypatch):
    with pytest.raises(FileNotFoundError):
        latticemodel.Solid(tmp_path / "missing.stl")
    with pytest.raises(IsADirectoryError):
        latticemodel.Solid(tmp_path)
    (tmp_path / "part.obj").write_text("v 0 0 0\n")
    with pytest.raises(ValueError, match=r"read from \.stl or \.3mf files, not \.obj"):
        latticemodel.Solid(tmp_path / "part.obj")
    solid = latticemodel.Solid.from_arrays(*box_mesh([0, 0, 0], [1, 1, 1]))
    with pytest.raises(ValueError, match="points: row 1 is not finite"):
        solid.inside([[0.5, 0.5, 0.5], [0, np.inf, 0]])
    with pytest.raises(ValueError, match="points"):
        solid.distance([0.5, 0.5, 0.5])
    assert solid.inside(np.empty((0, 3))).shape == (0,)
    with pytest.raises(ValueError, match=r"points must have shape \(N, 3\)"):
        solid.inside("points")
    monkeypatch.setenv("LATTICE_MEMORY_LIMIT", "10K")
    with pytest.raises(MemoryError, match="a solid of 5120 triangles"):
        latticemodel.Solid.from_arrays(*sphere_mesh(1, 4))


# Each built-in cell's nodes, beams and the one length all its beams have: the cube's edge, half
# its body diagonal, half a face diagonal, a quarter body diagonal, the truncated octahedron's
# edge (its square faces on the cell's faces).
CELLS = [("cubic", 8, 12, 1.0), ("bcc", 9, 8, math.sqrt(3) / 2), ("fcc", 14, 24, math.sqrt(2) / 2),
         ("octet", 14, 36, math.sqrt(2) / 2), ("diamond", 14, 16, math.sqrt(3) / 4),
         ("kelvin", 24, 36, math.sqrt(2) / 4)]


@pytest.mark.parametrize("name, nodes, beams, length", CELLS, ids=[c[0] for c in CELLS])
def test_built_in_cells_against_their_polyhedra(name, nodes, beams, length):
    cell = latticemodel.UnitCell(name)
    assert (cell.name, len(cell.nodes), len(cell.beams)) == (name, nodes, beams)
    assert cell.nodes == pytest.approx(cell.node_steps / cell.denominator)
    ends = cell.nodes[cell.beams.astype(np.int64)]
    assert np.linalg.norm(ends[:, 0] - ends[:, 1], axis=1) == pytest.approx([length] * beams)
    at_corner = np.all((cell.nodes == 0) | (cell.nodes == 1), axis=1)
    assert cell.corners.tolist() == at_corner.tolist()
    assert np.isnan(cell.node_radii).all()
    assert repr(cell) == (f"<latticemodel.UnitCell {name}: {nodes} nodes, {beams} beams, "
                          f"in steps of 1/{cell.denominator}>")
    assert name in latticemodel.UnitCell.built_in_names()


def test_cells_from_json_and_their_faults(tmp_path):
    text = ('{"name": "two\\nlines", "nodes": [[0, 0, 0], [0.25, 0.5, 1]], "beams": [[0, 1]], '
            '"radii": [0.1, 0.2]}')
    cell = latticemodel.UnitCell.from_json(text)
    assert cell.name == "two\\nlines"
    assert cell.denominator == 4 and cell.node_steps.tolist() == [[0, 0, 0], [1, 2, 4]]
    assert cell.node_radii.tolist() == [0.1, 0.2] and cell.beams.tolist() == [[0, 1]]
    (tmp_path / "cell.json").write_text(text)
    assert latticemodel.UnitCell.from_file(tmp_path / "cell.json").node_steps.tolist() == [
        [0, 0, 0], [1, 2, 4]]
    with pytest.raises(ValueError, match="^mine.json: "):
        latticemodel.UnitCell.from_json('{"nodes": [[0, 0, 0]], "beams": [[0, 3]]}', "mine.json")
    with pytest.raises(ValueError, match="unknown cell 'BCC': the built-in cells are cubic, bcc"):
        latticemodel.UnitCell("BCC")
    with pytest.raises(FileNotFoundError):
        latticemodel.UnitCell.from_file(tmp_path / "missing.json")
    with pytest.raises(IsADirectoryError):
        latticemodel.UnitCell.from_file(tmp_path)
    with pytest.raises(ValueError, match="more than the 4194304"):
        latticemodel.UnitCell.from_json(" " * (4 << 20) + "{}")
