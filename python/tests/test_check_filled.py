"""`lattice check` on a filled part and `lattice view` with its meshed solid: every rule's finding
on a trimmed, turned and graded fill is the one numpy finds from the lattice's own arrays."""

import json
import pathlib
import subprocess

import numpy as np

import latticemodel

PROFILES = pathlib.Path(__file__).resolve().parents[2] / "LatticeCheck" / "profiles"


def box_stl(path, low, high):
    """An ASCII STL box from low to high, outward triangles."""
    corners = [[high[axis] if (i >> axis) & 1 else low[axis] for axis in range(3)]
               for i in range(8)]
    faces = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    lines = ["solid box"]
    for a, b, c, d in faces:
        for tri in ((a, b, c), (a, c, d)):
            lines += ["facet normal 0 0 0", "outer loop"]
            lines += ["vertex %r %r %r" % tuple(corners[i]) for i in tri]
            lines += ["endloop", "endfacet"]
    path.write_text("\n".join(lines + ["endsolid box", ""]))


def expected_findings(lattice, profile, plate_tolerance=1e-3):
    """The rules worked out from the arrays: beam ids per beam rule, node ids per node rule, and
    the count of floating parts."""
    p = np.asarray(lattice.positions)
    ends = np.asarray(lattice.beam_vertices)
    radii = np.asarray(lattice.radii)
    beam_ids = np.asarray(lattice.beam_ids)
    node_ids = np.asarray(lattice.node_ids)
    up = np.asarray(profile["build_direction"]["value"], float)
    up /= np.linalg.norm(up)
    along = p[ends[:, 1]] - p[ends[:, 0]]
    length = np.linalg.norm(along, axis=1)
    angle = np.degrees(np.arcsin(np.clip(np.abs(along @ up) / length, 0, 1)))
    height = p @ up
    on_plate = height <= height.min() + plate_tolerance

    found = {
        "thin_strut": set(beam_ids[2 * radii.min(axis=1) < profile["min_strut_diameter"]["value"]]),
        "overhang": set(beam_ids[(angle < profile["min_strut_angle"]["value"])
                                 & (length > profile["max_unsupported_span"]["value"])]),
        "short_beam": set(beam_ids[length < profile["min_beam_length"]["value"]]),
    }
    leads_down = np.zeros(len(p), bool)
    thinnest = np.full(len(p), np.inf)
    for (a, b), (ra, rb) in zip(ends, radii):
        leads_down[a] |= height[b] < height[a] - 1e-9
        leads_down[b] |= height[a] < height[b] - 1e-9
        thinnest[a] = min(thinnest[a], ra)
        thinnest[b] = min(thinnest[b], rb)
    found["unsupported_node"] = set(node_ids[~on_plate & ~leads_down])
    node_radii = np.asarray(lattice.node_radii)
    found["blob_node"] = set(node_ids[node_radii > profile["max_node_ratio"]["value"] * thinnest])
    labels, sizes = lattice.components()
    largest = int(np.argmax(sizes))
    floating = {part for part in range(len(sizes))
                if part != largest and not on_plate[labels == part].any()}
    return found, len(floating)


def test_check_of_a_filled_part_finds_what_the_arrays_show(lattice_tool, tmp_path):
    tool = lattice_tool
    box_stl(tmp_path / "part.stl", (0.0, 0.0, 0.0), (6.0, 5.0, 4.0))
    # Turned 20 deg about x, bcc struts fall on both sides of 35 deg; graded, the lower ones are
    # thinner than 0.3 mm; cut at the skin, some pieces are shorter than 0.3 mm.
    fill = subprocess.run([tool, "fill", "part.stl", "-o", "part.zms", "--cell", "bcc", "-s", "2",
                           "--rotation", "20", "0", "0", "--grade", "0.1 + 0.04 * z",
                           "--grade-range", "0.1", "0.5"],
                          cwd=tmp_path, capture_output=True, text=True)
    assert fill.returncode == 0, fill.stderr
    metal = PROFILES / "powder-bed-metal.json"
    run = subprocess.run([tool, "check", "part.zms", "--printer", str(metal), "--json", "-o",
                          "flags.json"], cwd=tmp_path, capture_output=True, text=True)
    assert run.returncode == 3, run.stderr
    summary = json.loads(run.stdout)
    flags = json.loads((tmp_path / "flags.json").read_text())

    lattice = latticemodel.load(str(tmp_path / "part.zms"))
    expected, floating_parts = expected_findings(lattice, json.loads(metal.read_text()))
    for rule in ("thin_strut", "overhang", "short_beam"):
        got = {beam["id"] for beam in flags["beams"] if rule in beam["rules"]}
        assert got == expected[rule], rule
        assert summary["rules"][rule] == len(expected[rule])
    for rule in ("unsupported_node", "blob_node"):
        got = {node["id"] for node in flags["nodes"] if rule in node["rules"]}
        assert got == expected[rule], rule
    assert summary["rules"]["floating_part"] == floating_parts
    # The fill is not vacuous: it breaks the beam rules it was made to break.
    assert expected["thin_strut"] and expected["overhang"] and expected["short_beam"]

    # The same lattice viewed beside its meshed solid, and in the SVG picture.
    view = subprocess.run([tool, "view", "part.zms", "--check", str(metal), "--mesh", "part.stl",
                           "-o", "part.html"], cwd=tmp_path, capture_output=True, text=True)
    assert view.returncode == 0, view.stderr
    page = (tmp_path / "part.html").read_text()
    assert '"checked":true' in page and '"solidTriangles":12' in page
    picture = subprocess.run([tool, "export", "part.zms", "--check", str(metal), "-o",
                              "part.svg"], cwd=tmp_path, capture_output=True, text=True)
    assert picture.returncode == 0, picture.stderr
    flagged = len({beam["id"] for beam in flags["beams"]})
    assert picture.stdout.endswith(f", {flagged} of them flagged\n")
