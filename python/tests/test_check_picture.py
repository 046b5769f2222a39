"""`lattice export --check`: the SVG picture draws the beams that break a printer profile's rules
in the rule's colour (the colours of `lattice view`'s legend), rings the nodes that break a node
rule, and lists the rules in a legend. The picture is read back with an XML parser."""

import pathlib
import subprocess
import xml.etree.ElementTree as ElementTree

import pytest

import latticemodel

PROFILES = pathlib.Path(__file__).resolve().parents[2] / "LatticeCheck" / "profiles"
SVG = "{http://www.w3.org/2000/svg}"
# The view's legend colours.
THIN, OVERHANG, SHORT, FLOATING, UNSUPPORTED = (
    "#e6194b", "#f58231", "#911eb4", "#3cb44b", "#ffe119")


def planted_lattice():
    """A lattice standing on z = 0 whose every finding against the metal profile (struts of at
    least 0.3 mm, 35 deg and 1 mm span, beams of 0.3 mm) is known by construction. Beam ids
    differ from node ids, so that a picture naming the wrong one shows."""
    lattice = latticemodel.Lattice()
    nodes = {1: (0, 0, 0), 2: (0, 0, 2), 3: (0, 0, 4), 4: (2, 0, 0), 5: (2, 0, 2), 6: (3, 0, 4),
             7: (4, 0, 0), 8: (4, 0, 0.2), 9: (6, 0, 3), 10: (6, 0, 5), 12: (0, 3, 2)}
    for node_id, (x, y, z) in nodes.items():
        lattice.add_node(x, y, z, node_id)
    beams = [
        (21, 1, 2, 0.3),  # a column on the plate: passes
        (22, 2, 3, 0.3),
        (23, 4, 5, 0.1),  # 0.2 mm thick: thin
        (24, 3, 6, 0.3),  # level and 3 mm long: overhang, its far node unsupported
        (25, 7, 8, 0.3),  # 0.2 mm long: short
        (26, 9, 10, 0.3),  # in the air: floating, its lower node unsupported
        (27, 2, 12, 0.1),  # thin and an overhang: drawn as thin, the first in the legend
    ]
    for beam_id, start, end, radius in beams:
        assert lattice.add_beam(start, end, beam_id, radius, radius)
    return lattice


def run_tool(tool, *arguments, cwd):
    return subprocess.run([tool, *arguments], cwd=cwd,
                          capture_output=True, text=True)


def test_flagged_beams_are_drawn_in_their_rules_colour_with_a_legend(lattice_tool, tmp_path):
    planted_lattice().save(str(tmp_path / "planted.zms"))
    run = run_tool(lattice_tool, "export", "planted.zms", "--check", str(PROFILES / "powder-bed-metal.json"),
                   "-o", "planted.svg", cwd=tmp_path)
    assert run.returncode == 0, run.stderr
    assert run.stdout == "wrote planted.svg: SVG picture of 7 beams, 5 of them flagged\n"
    root = ElementTree.parse(tmp_path / "planted.svg").getroot()
    drawing = root.find(f"{SVG}g[@id='lattice']")
    shapes = [e for e in drawing if e.tag in (f"{SVG}path", f"{SVG}circle")]

    flagged = {int(e.get("data-beam")): e.get("fill") for e in shapes if e.get("data-beam")}
    assert flagged == {23: THIN, 24: OVERHANG, 25: SHORT, 26: FLOATING, 27: THIN}
    # The two passing beams keep their depth shade and carry no colour of their own.
    plain = [e for e in shapes if e.get("data-beam") is None and e.get("data-node") is None]
    assert len(plain) == 2
    assert all(e.get("class", "").startswith("s") and e.get("fill") is None for e in plain)
    rings = {int(e.get("data-node")): e.get("stroke") for e in shapes if e.get("data-node")}
    assert rings == {6: UNSUPPORTED, 9: UNSUPPORTED, 12: UNSUPPORTED}

    legend = root.find(f"{SVG}g[@id='legend']")
    texts = [e.text for e in legend.iter(f"{SVG}text")]
    assert texts == ["checked against powder-bed metal (laser, 30 um layers): fails",
                     "thin_strut: 2 beams", "overhang: 2 beams", "short_beam: 1 beam",
                     "floating_part: 1 part", "unsupported_node: 3 nodes", "blob_node: 0 nodes"]
    swatches = [e.get("fill") for e in legend.iter(f"{SVG}rect")]
    assert swatches == [THIN, OVERHANG, SHORT, FLOATING, UNSUPPORTED, "#f032e6"]


def test_a_passing_lattice_and_a_plain_picture_carry_no_marks(lattice_tool, tmp_path):
    subprocess.run([lattice_tool, "generate", "-c", "bcc", "-n", "2", "-s",
                    "2", "-r", "0.2", "-o", str(tmp_path / "bcc.zms")], check=True,
                   capture_output=True)
    metal = str(PROFILES / "powder-bed-metal.json")
    for arguments, legend in [(["--check", metal], True), ([], False)]:
        run = run_tool(lattice_tool, "export", "bcc.zms", *arguments, "-o", "bcc.svg", cwd=tmp_path)
        assert run.returncode == 0, run.stderr
        root = ElementTree.parse(tmp_path / "bcc.svg").getroot()
        assert not [e for e in root.iter() if e.get("data-beam") or e.get("data-node")]
        found = root.find(f"{SVG}g[@id='legend']")
        assert (found is not None) == legend
        if legend:
            assert found.find(f"{SVG}text").text.endswith(": passes")
    # Built along (1, 1, 0), the half of the bcc struts along (1, -1, +-1) lie flat, 1.73 long.
    run = run_tool(lattice_tool, "export", "bcc.zms", "--check", metal, "--build-direction", "1,1,0", "-o",
                   "tilted.svg", cwd=tmp_path)
    assert run.returncode == 0, run.stderr
    root = ElementTree.parse(tmp_path / "tilted.svg").getroot()
    fills = [e.get("fill") for e in root.iter() if e.get("data-beam")]
    assert fills == [OVERHANG] * 32


@pytest.mark.parametrize("arguments, line", [
    (["--check", "PROFILE", "-o", "out.vtk"],
     "lattice: --check draws its findings in an SVG picture: use .svg or --format svg"),
    (["--build-direction", "1,0,0", "-o", "out.svg"], "lattice: --build-direction needs --check"),
    (["--check", "none.json", "-o", "out.svg"], "lattice: none.json: cannot be read"),
])
def test_refuses_a_check_it_cannot_draw_in_one_line(lattice_tool, tmp_path, arguments, line):
    planted_lattice().save(str(tmp_path / "planted.zms"))
    arguments = [str(PROFILES / "resin.json") if a == "PROFILE" else a for a in arguments]
    run = run_tool(lattice_tool, "export", "planted.zms", *arguments, cwd=tmp_path)
    assert run.returncode == 1
    lines = run.stderr.splitlines()
    assert len(lines) == 1 and lines[0].startswith(line), run.stderr
    assert not (tmp_path / "out.svg").exists() and not (tmp_path / "out.vtk").exists()
