"""The mesh, stiffness and check jobs through the lattice tool and through the module: the same
options give the same files byte for byte and the same reports key for key."""

import json
import pathlib
import subprocess

import pytest

import latticemodel

needs = pytest.mark.skipif(
    not all(hasattr(latticemodel, name) for name in ("mesh_file", "stiffness", "check")),
    reason="the module was built without the mesh, mechanics or check library")

PROFILES = pathlib.Path(__file__).resolve().parents[2] / "LatticeCheck" / "profiles"


def cube_stl(path, low, high):
    corners = [(x, y, z) for z in (low, high) for y in (low, high) for x in (low, high)]
    faces = [(0, 2, 1), (1, 2, 3), (4, 5, 6), (5, 7, 6), (0, 1, 4), (1, 5, 4), (2, 6, 3),
             (3, 6, 7), (0, 4, 2), (2, 4, 6), (1, 3, 5), (3, 7, 5)]
    lines = ["solid part"]
    for face in faces:
        lines += ["facet normal 0 0 0", "outer loop"]
        lines += ["vertex %r %r %r" % corners[i] for i in face]
        lines += ["endloop", "endfacet"]
    path.write_text("\n".join(lines + ["endsolid part", ""]))


@pytest.fixture(scope="module")
def folder(tmp_path_factory, lattice_tool):
    """A 2 x 2 x 2 bcc block and the cube it fills (edge 2, so a skin fits inside it)."""
    path = tmp_path_factory.mktemp("jobs")
    subprocess.run([lattice_tool, "generate", "-c", "bcc", "-n", "2", "-r", "0.1", "-o",
                    "block.zms"], cwd=path, check=True, capture_output=True)
    cube_stl(path / "cube.stl", 0.0, 2.0)
    return path


def tool(lattice_tool, folder, arguments):
    run = subprocess.run([lattice_tool] + arguments, cwd=folder, capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    return run.stdout


# The tool's mesh arguments after `mesh INPUT -o OUTPUT`, the module's mesh_file keywords, and the
# extension of the file written.
MESH_CASES = [
    ("stl", ["--voxel", "0.04"], dict(voxel=0.04), "stl"),
    ("stl untiled, no spheres, no decimation", ["--voxel", "0.05", "--untiled",
                                                "--no-node-spheres", "--max-error", "0"],
     dict(voxel=0.05, tiled=False, node_spheres=False, max_error=0.0), "stl"),
    ("3mf mesh in tiles", ["--voxel", "0.04", "--tile", "32", "--adaptivity", "0"],
     dict(voxel=0.04, tile_voxels=32, adaptivity=0.0), "3mf"),
    ("3mf beam lattice", ["--voxel", "0.05", "--beam-lattice"],
     dict(voxel=0.05, beam_lattice=True), "3mf"),
    ("svg picture", ["--voxel", "0.05"], dict(voxel=0.05), "svg"),
    ("skinned and drained part", ["--voxel", "0.04", "--skin", "CUBE", "--skin-thickness", "0.2",
                                  "--drain-holes", "2", "--drain-diameter", "0.4",
                                  "--min-void", "-1"],
     dict(voxel=0.04, part="CUBE", skin_thickness=0.2, drain_holes=2, drain_diameter=0.4,
          min_void_volume=-1.0), "stl"),
]


@needs
@pytest.mark.parametrize("name, arguments, keywords, extension", MESH_CASES,
                         ids=[case[0] for case in MESH_CASES])
def test_the_tool_and_the_module_mesh_alike(folder, lattice_tool, name, arguments, keywords,
                                            extension):
    block = str(folder / "block.zms")
    cube = str(folder / "cube.stl")
    out = {who: str(folder / f"{who}-{name.replace(' ', '-')}.{extension}")
           for who in ("tool", "module")}
    arguments = [cube if a == "CUBE" else a for a in arguments]
    keywords = {k: cube if v == "CUBE" else v for k, v in keywords.items()}
    printed = json.loads(tool(lattice_tool, folder,
                              ["mesh", block, "-o", out["tool"], "--json"] + arguments))
    report = latticemodel.mesh_file(block, out["module"], **keywords)
    written = {who: pathlib.Path(path).read_bytes() for who, path in out.items()}
    assert len(written["tool"]) > 1000
    assert written["tool"] == written["module"]
    # Key for key, the output's name aside; every alias reads its key's value.
    mine = report.as_dict()
    assert mine.pop("output") == out["module"] and printed.pop("output") == out["tool"]
    assert mine == printed
    assert mine["voxel"] == mine["voxel_size"] and mine["area"] == mine["surface_area"]
    assert report.relative_density == report.solid_volume / report.reference_volume
    assert report.density_reference == ("part" if "part" in keywords else "node box")

    # mesh() on the loaded lattice gives the same mesh: its STL is the tool's, byte for byte.
    if extension == "stl":
        keywords.pop("beam_lattice", None)
        vertices, triangles, figures = latticemodel.mesh(latticemodel.load(block), **keywords)
        assert latticemodel.stl_bytes(vertices, triangles, "lattice mesh, binary STL") == \
            written["tool"]
        assert isinstance(figures, latticemodel.MeshReport)
        assert figures.triangles == len(triangles) == printed["triangles"]
        assert figures.volume == printed["volume"]


@needs
def test_info_volume_prints_the_mesh_reports_table(folder, lattice_tool):
    block = str(folder / "block.zms")
    printed = json.loads(tool(lattice_tool, folder, ["info", block, "--volume", "--voxel", "0.05",
                                                     "--json"]))
    mesh = latticemodel.mesh(latticemodel.load(block), voxel=0.05)
    assert list(printed["mesh"]) == mesh.report.keys()
    mine = mesh.report.as_dict()
    mine["input"] = block
    assert printed["mesh"] == mine


def approx(value):
    """value with every number compared to 1e-9 relative."""
    if isinstance(value, dict):
        return {key: approx(item) for key, item in value.items()}
    if isinstance(value, list):
        return [approx(item) for item in value]
    if isinstance(value, float):
        return pytest.approx(value, rel=1e-9, abs=1e-12)
    return value


# The tool's stiffness arguments after `stiffness INPUT --modulus 100 --poisson 0.3`, the
# module's keywords, and whether the solve repeats to the bit (the periodic solve's sums run on
# threads in an order that changes from run to run, in the tool's own runs as well).
STIFFNESS_CASES = [
    ("axial", ["--axis", "x", "--strain", "-0.02", "--density", "2.5"],
     dict(axis="x", strain=-0.02, density=2.5), True),
    ("yield and buckling", ["--yield", "50", "--buckling", "2", "--strain", "-0.01"],
     dict(yield_stress=50.0, buckling=2, strain=-0.01), True),
    ("periodic", ["--periodic", "--euler-bernoulli"], dict(periodic=True, euler_bernoulli=True),
     False),
]


@needs
@pytest.mark.parametrize("name, arguments, keywords, repeats", STIFFNESS_CASES,
                         ids=[case[0] for case in STIFFNESS_CASES])
def test_the_tool_and_the_module_solve_alike(folder, lattice_tool, name, arguments, keywords,
                                             repeats):
    block = str(folder / "block.zms")
    out = {who: str(folder / f"{who}-{name.replace(' ', '-')}.vtu") for who in ("tool", "module")}
    printed = json.loads(tool(lattice_tool, folder,
                              ["stiffness", block, "--modulus", "100", "--poisson", "0.3",
                               "--json", "--per-beam", "-o", out["tool"]] + arguments))
    result = latticemodel.stiffness(latticemodel.load(block), 100.0, 0.3, output=out["module"],
                                    **keywords)
    mine = json.loads(result.summary_json(per_beam=True))
    assert list(mine) == list(printed)
    assert mine == (printed if repeats else approx(printed))
    written = {who: pathlib.Path(path).read_bytes() for who, path in out.items()}
    assert len(written["tool"]) > 1000
    if repeats:
        assert written["tool"] == written["module"]


@needs
def test_the_tool_and_the_module_check_alike(folder, lattice_tool):
    block = str(folder / "block.zms")
    profile = str(PROFILES / "filament.json")
    run = subprocess.run([lattice_tool, "check", block, "--printer", profile, "--json"],
                         cwd=folder, capture_output=True, text=True)
    assert run.returncode in (0, 3), run.stderr
    result = latticemodel.check(latticemodel.load(block), profile)
    assert json.loads(result.summary_json()) == json.loads(run.stdout)
    assert (run.returncode == 0) == result.passed
