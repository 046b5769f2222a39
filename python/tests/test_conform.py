"""conform and voronoi from Python: a Gmsh mesh converted by meshio (a writer nobody here wrote)
gives the same lattice in every format, the built shapes close on themselves, a seed repeats a
Voronoi lattice, and bad input raises ValueError with one line."""

import shutil
import subprocess

import numpy as np
import pytest

import latticemodel

pytestmark = pytest.mark.skipif(not hasattr(latticemodel, "conform"),
                                reason="built without the design library")

GEOMETRY = """R = 2; H = 1;
Point(1) = {0,0,0}; Point(2) = {R,0,0}; Point(3) = {R*Cos(Pi/4),R*Sin(Pi/4),0};
Point(4) = {0,R,0};
Line(1) = {1,2}; Circle(2) = {2,1,3}; Circle(3) = {3,1,4}; Line(4) = {4,1};
Curve Loop(1) = {1,2,3,4}; Plane Surface(1) = {1};
Transfinite Curve{1,2,3,4} = 5; Transfinite Surface{1}; Recombine Surface{1};
Extrude {0,0,H} { Surface{1}; Layers{3}; Recombine; }
"""


def sorted_positions(lattice):
    positions = np.asarray(lattice.positions)
    return positions[np.lexsort(positions.T[::-1])]


def part_count(lattice):
    return len(lattice.components()[1])


@pytest.fixture(scope="module")
def gmsh_mesh(tmp_path_factory):
    gmsh = shutil.which("gmsh")
    if gmsh is None:
        pytest.fail("gmsh is needed (scripts/install-deps.sh build)")
    folder = tmp_path_factory.mktemp("conform")
    geo = folder / "quarter.geo"
    geo.write_text(GEOMETRY)
    msh = folder / "quarter.msh"
    subprocess.run([gmsh, "-3", "-v", "0", str(geo), "-format", "msh41", "-o", str(msh)],
                   check=True)
    return msh


def test_meshio_conversions_give_the_same_lattice(gmsh_mesh, tmp_path):
    meshio = pytest.importorskip("meshio")
    mesh = meshio.read(gmsh_mesh)
    hexahedra = [block for block in mesh.cells if block.type == "hexahedron"]
    only = meshio.Mesh(mesh.points, hexahedra)
    vtu = tmp_path / "quarter.vtu"
    meshio.write(vtu, only, binary=False)
    inp = tmp_path / "quarter.inp"
    meshio.write(inp, only)
    reference = latticemodel.conform(gmsh_mesh, cell="octet")
    assert part_count(reference) == 1
    for path in (vtu, inp):
        lattice = latticemodel.conform(path, cell="octet")
        assert lattice.num_nodes == reference.num_nodes
        assert lattice.num_beams == reference.num_beams
        np.testing.assert_allclose(sorted_positions(lattice), sorted_positions(reference),
                                   atol=1e-9)
    positions = sorted_positions(reference)
    assert (np.hypot(positions[:, 0], positions[:, 1]) <= 2.0 + 1e-12).all()


def test_cylinder_closes_and_sphere_shell_is_one_part():
    cylinder = latticemodel.conform(cylinder=(1.0, 2.0, 1.0), cells=(2, 16, 2))
    assert cylinder.num_nodes == 3 * 16 * 3 + 2 * 16 * 2
    assert latticemodel.weld(cylinder, 1e-9)[1]["merged_nodes"] == 0
    solid = latticemodel.conform(cylinder=(0.0, 2.0, 1.0), cells=(2, 8, 1), cell="cubic",
                                 radius=0.05)
    assert solid.num_nodes == (3 * 3 + 2 * 8) * 2
    assert part_count(solid) == 1
    shell = latticemodel.conform(sphere=(2.0, 3.0), cells=(3, 1), cell="cubic", radius=0.05)
    assert shell.num_nodes == (6 * 9 + 2) * 2
    assert part_count(shell) == 1
    assert latticemodel.weld(shell, 1e-9)[1]["merged_nodes"] == 0


def test_slab_lies_between_its_height_fields():
    slab = latticemodel.conform(slab=("0.2 * sin(x)", "1.5 + 0.1 * x * y"), rect=(0, 4, 0, 3),
                                cells=(4, 3, 2))
    assert part_count(slab) == 1
    p = np.asarray(slab.positions)
    assert (p[:, 2] <= 1.5 + 0.1 * p[:, 0] * p[:, 1] + 1e-9).all()
    # The bottom layer's corners lie on the lower surface.
    bottom = p[np.isclose(p[:, 2], 0.2 * np.sin(p[:, 0]))]
    assert len(bottom) == 5 * 4


def arc_grid(radius, nu, nv):
    """Points on the quarter cylinder of that radius about the y axis, u around from +x to +z, v
    along -y (so that u, v and the outward normal are right-handed): shape (nv + 1, nu + 1, 3),
    so u runs fastest."""
    angle = np.linspace(0, np.pi / 2, nu + 1)
    y = np.linspace(2, 0, nv + 1)
    grid = np.empty((nv + 1, nu + 1, 3))
    grid[..., 0] = radius * np.cos(angle)[None, :]
    grid[..., 1] = y[:, None]
    grid[..., 2] = radius * np.sin(angle)[None, :]
    return grid


def test_grids_give_the_shell_between_two_curved_quad_grids():
    # Not a height field: the quarter shell between radii 2 and 3 around the y axis.
    nu, nv, layers = 6, 2, 3
    shell = latticemodel.conform(grids=(arc_grid(2, nu, nv), arc_grid(3, nu, nv)),
                                 cells=(nu, nv, layers), radius=0.05)
    assert part_count(shell) == 1
    # bcc: every grid corner once (shared faces, edges and corners are one node), one centre
    # per hexahedron.
    assert shell.num_nodes == (nu + 1) * (nv + 1) * (layers + 1) + nu * nv * layers
    assert latticemodel.weld(shell, 1e-9)[1]["merged_nodes"] == 0
    p = np.asarray(shell.positions)
    distance = np.hypot(p[:, 0], p[:, 2])
    assert distance.min() == pytest.approx(2) and distance.max() == pytest.approx(3)
    # Each corner column runs straight out along its radius: the layers sit at 2, 2 1/3, ...
    corners = p[np.isclose(p[:, 1], 0) & np.isclose(np.arctan2(p[:, 2], p[:, 0]), np.pi / 4)]
    assert sorted(np.hypot(corners[:, 0], corners[:, 2])) == pytest.approx(
        np.linspace(2, 3, layers + 1))
    # Flat grids written as lists give the slab of the same height fields.
    x, y = np.meshgrid([0.0, 1.0, 2.0], [0.0, 1.5, 3.0])
    lower = np.stack([x, y, 0.25 * x], axis=-1)
    upper = np.stack([x, y, 1 + 0.5 * y], axis=-1)
    flat = latticemodel.conform(grids=(lower.tolist(), upper.tolist()), cells=(2, 2, 2))
    slab = latticemodel.conform(slab=("0.25 * x", "1 + 0.5 * y"), rect=(0, 2, 0, 3),
                                cells=(2, 2, 2))
    np.testing.assert_allclose(sorted_positions(flat), sorted_positions(slab), atol=1e-12)
    assert flat.num_beams == slab.num_beams


def test_voronoi_repeats_for_a_seed_and_hits_its_density():
    first, figures = latticemodel.voronoi(box=(0, 0, 0, 4, 4, 4), seed=3, density=0.1)
    again, _ = latticemodel.voronoi(box=(0, 0, 0, 4, 4, 4), seed=3, density=0.1)
    other, _ = latticemodel.voronoi(box=(0, 0, 0, 4, 4, 4), seed=4, density=0.1)
    assert latticemodel.measures(first)["relative_density"] == pytest.approx(0.1, rel=0.03)
    assert figures["relative_density"] == pytest.approx(0.1, rel=1e-4)
    np.testing.assert_array_equal(sorted_positions(first), sorted_positions(again))
    assert (first.num_nodes != other.num_nodes
            or not np.array_equal(sorted_positions(first), sorted_positions(other)))


@pytest.mark.parametrize("call, message", [
    (lambda: latticemodel.voronoi(box=(0, 0, 0, 4, 4, 4), spacing_expr="1 - x"),
     "the spacing must be a positive finite number everywhere"),
    (lambda: latticemodel.voronoi(box=(0, 0, 0, 4, 4, 4), spacing=0.0),
     "the spacing must be a positive finite number everywhere"),
    (lambda: latticemodel.conform(cylinder=(2.0, 1.0, 1.0), cells=(1, 8, 1)),
     "the radii must be 0 < inner < outer"),
    (lambda: latticemodel.conform(), "conform takes one of"),
    (lambda: latticemodel.conform(grids=(arc_grid(2, 2, 2), arc_grid(3, 2, 2))),
     "grids is (lower, upper) arrays"),
    (lambda: latticemodel.conform(grids=(arc_grid(2, 2, 2), arc_grid(3, 2, 1)), cells=(2, 2, 1)),
     "the grids must hold (nu + 1) x (nv + 1) = 9 points each, not 9 and 6"),
    (lambda: latticemodel.conform(grids=(np.zeros((9, 2)), np.zeros((9, 2))), cells=(2, 2, 1)),
     "the lower grid must be an array of points"),
])
def test_bad_input_raises_one_line(call, message):
    with pytest.raises(ValueError) as error:
        call()
    assert str(error.value).startswith(message)
    assert "\n" not in str(error.value)
