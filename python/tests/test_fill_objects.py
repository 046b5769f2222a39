"""fill takes a Solid and a UnitCell as well as the files and names they come from: the same
plan, budget and fill, so the same lattice, report, progress and refusals either way."""

import json

import numpy as np
import pytest

import latticemodel
from test_jobs import octahedron_stl

pytestmark = pytest.mark.skipif(not hasattr(latticemodel, "Solid"),
                                reason="the module was built without the design library")

# An octet cell written out as JSON: its nodes, beams and radii are read from the file by one
# path and from the UnitCell by the other.
OCTET = latticemodel.UnitCell("octet")
CELL_JSON = json.dumps({"name": "my octet", "nodes": OCTET.nodes.tolist(),
                        "beams": OCTET.beams.tolist()})


@pytest.fixture
def part(tmp_path):
    octahedron_stl(tmp_path / "part.stl")
    (tmp_path / "cell.json").write_text(CELL_JSON)
    return tmp_path


def solid_arrays(path):
    """The vertices and triangles of an ASCII STL file, read here (not by the module)."""
    corners = [tuple(float(v) for v in line.split()[1:]) for line in path.read_text().splitlines()
               if line.startswith("vertex")]
    vertices = sorted(set(corners))
    index = {v: i for i, v in enumerate(vertices)}
    return np.array(vertices), np.array([index[c] for c in corners]).reshape(-1, 3)


# What each case fills: the solid and the cell as files or names, against the same as objects.
# The options include a grade, which reads the solid's depth below its surface.
OPTIONS = dict(size=0.6, origin=(0.05, 0.1, 0.0), rotation=(0, 15, 0),
               grade="0.02 + 0.03 * d", grade_range=(0.02, 0.05))
SAME_FILL = [
    ("Solid from its file",
     lambda d: (d / "part.stl", "bcc"), lambda d: (latticemodel.Solid(d / "part.stl"), "bcc")),
    ("UnitCell by name",
     lambda d: (d / "part.stl", "octet"), lambda d: (d / "part.stl", latticemodel.UnitCell("octet"))),
    ("both objects",
     lambda d: (str(d / "part.stl"), "kelvin"),
     lambda d: (latticemodel.Solid(str(d / "part.stl")), latticemodel.UnitCell("kelvin"))),
    ("UnitCell from a cell file",
     lambda d: (d / "part.stl", str(d / "cell.json")),
     lambda d: (d / "part.stl", latticemodel.UnitCell.from_file(d / "cell.json"))),
    ("Solid from arrays",
     lambda d: (d / "part.stl", "fcc"),
     lambda d: (latticemodel.Solid.from_arrays(*solid_arrays(d / "part.stl")), "fcc")),
]


@pytest.mark.parametrize("name, files, objects", SAME_FILL, ids=[c[0] for c in SAME_FILL])
def test_objects_fill_as_their_files_and_names_do(part, name, files, objects):
    by_file, file_report = latticemodel.fill(*files(part), report=True, **OPTIONS)
    by_object, object_report = latticemodel.fill(*objects(part), report=True, **OPTIONS)
    assert by_file.num_beams > 100
    assert by_object.to_bytes() == by_file.to_bytes()
    assert object_report.as_dict() == file_report.as_dict()
    # The octahedron's volume, (4/3) a^3 for half-diagonal a: the part the density is of.
    assert object_report.part_volume == pytest.approx(4 / 3 * 2.2 ** 3)


def test_one_solid_fills_again_and_again_with_its_source_in_the_stages(part):
    solid = latticemodel.Solid(part / "part.stl")
    stages = {"object": set(), "file": set()}
    first = latticemodel.fill(solid, "bcc", size=0.8,
                              progress=lambda stage, percent: stages["object"].add(stage))
    latticemodel.fill(part / "part.stl", "bcc", size=0.8,
                      progress=lambda stage, percent: stages["file"].add(stage))
    assert f"filling {part / 'part.stl'}" in stages["object"]
    assert stages["object"] == stages["file"]
    coarser = latticemodel.fill(solid, "bcc", size=1.1)
    assert coarser.num_nodes < first.num_nodes
    assert latticemodel.fill(solid, "bcc", size=0.8).to_bytes() == first.to_bytes()


def test_the_budget_refuses_an_object_as_it_refuses_its_file(part, monkeypatch):
    solid = latticemodel.Solid(part / "part.stl")
    cell = latticemodel.UnitCell("bcc")
    monkeypatch.setenv("LATTICE_MEMORY_LIMIT", "2M")
    refusals = []
    for call in (lambda: latticemodel.fill(part / "part.stl", "bcc", size=0.05),
                 lambda: latticemodel.fill(solid, cell, size=0.05)):
        with pytest.raises(MemoryError, match="more than the 2.1 MB available") as raised:
            call()
        refusals.append(str(raised.value))
    assert refusals[0] == refusals[1]
    assert str(part / "part.stl") in refusals[0]


@pytest.mark.parametrize("solid, cell, message", [
    (42, "bcc", "expected a latticemodel.Solid, not int"),
    (None, "bcc", r"fill\(\) needs the solid"),
    ("PART", 7, "expected a latticemodel.UnitCell, not int"),
    ("PART", OCTET.nodes, "expected a latticemodel.UnitCell, not ndarray"),
])
def test_other_kinds_of_solid_or_cell_raise_type_error(part, solid, cell, message):
    with pytest.raises(TypeError, match=message):
        latticemodel.fill(part / "part.stl" if solid == "PART" else solid, cell)


def test_the_earlier_keyword_solid_path_still_fills(part):
    # Scripts written before the solid could be an object name it solid_path.
    earlier = latticemodel.fill(solid_path=part / "part.stl", cell="bcc", size=0.6)
    assert earlier.to_bytes() == latticemodel.fill(part / "part.stl", "bcc", size=0.6).to_bytes()
    with pytest.raises(TypeError, match="not both"):
        latticemodel.fill(part / "part.stl", solid_path=part / "part.stl")
