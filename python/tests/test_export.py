"""export from Python is the lattice tool's export job: the same options write the same bytes in
every format, a 3MF written here is a lattice file every command reads, bad options raise one
line and leave nothing behind, and a stop from the progress callable leaves no file."""

import json
import pathlib
import subprocess

import pytest

import latticemodel

pytestmark = pytest.mark.skipif(not hasattr(latticemodel, "export"),
                                reason="the module was built without the design library")

PROFILES = pathlib.Path(__file__).resolve().parents[2] / "LatticeCheck" / "profiles"

# (tool options, the same as export's keywords), each written by both and compared byte for byte.
SAME_OPTIONS = [
    ("out.3mf", [], {}),
    ("out.vtk", [], {}),
    ("out.svg", [], {}),
    ("out.pic", ["--format", "SVG", "--svg-width", "400", "--azimuth", "-30", "--elevation", "60"],
     {"format": "SVG", "svg_width": 400, "azimuth": -30.0, "elevation": 60.0}),
    ("out.svg", ["--check", "PROFILE", "--build-direction", "1,1,0"],
     {"check": "PROFILE", "build_direction": (1.0, 1.0, 0.0)}),
]


def tool(lattice_tool, *arguments, cwd):
    return subprocess.run([lattice_tool, *arguments], cwd=cwd, capture_output=True, text=True)


@pytest.fixture
def graded_block(lattice_tool, tmp_path):
    """A graded octet block (radii differ beam by beam, so that radius mix-ups show), saved by the
    tool as block.zms in tmp_path."""
    run = tool(lattice_tool, "generate", "-c", "octet", "-n", "2", "2", "1", "-s", "1", "1.5",
               "2", "--grade", "0.02 + 0.01 * z", "--grade-range", "0.01", "0.2", "-o",
               "block.zms", cwd=tmp_path)
    assert run.returncode == 0, run.stderr
    return latticemodel.load(tmp_path / "block.zms")


@pytest.mark.parametrize("output, arguments, keywords", SAME_OPTIONS,
                         ids=["3mf", "vtk", "svg", "svg-view", "svg-check"])
def test_the_module_and_the_tool_export_the_same_bytes(lattice_tool, tmp_path, graded_block,
                                                       output, arguments, keywords):
    profile = str(PROFILES / "powder-bed-metal.json")
    arguments = [profile if a == "PROFILE" else a for a in arguments]
    keywords = {k: profile if v == "PROFILE" else v for k, v in keywords.items()}
    run = tool(lattice_tool, "export", "block.zms", "-o", "tool-" + output, *arguments,
               cwd=tmp_path)
    assert run.returncode == 0, run.stderr
    # The caption names the lattice as the tool's command line named its file.
    report = latticemodel.export(graded_block, tmp_path / ("module-" + output), name="block.zms",
                                 **keywords)
    written = (tmp_path / ("module-" + output)).read_bytes()
    assert written == (tmp_path / ("tool-" + output)).read_bytes()
    assert report.nodes == graded_block.num_nodes
    assert report.beams == graded_block.num_beams
    assert report.output == str(tmp_path / ("module-" + output))
    assert report.checked == ("check" in keywords)
    if report.checked:
        # The tool's line counts the same flagged beams.
        assert f"{report.flagged_beams} of them flagged" in run.stdout
        assert report.profile and not report.passed


def test_a_3mf_lattice_is_read_by_every_command_that_reads_a_lattice(lattice_tool, tmp_path,
                                                                     graded_block):
    report = latticemodel.export(graded_block, tmp_path / "block.3mf")
    assert (report.format, report.left_out_beams) == ("3mf", 0)
    info = tool(lattice_tool, "info", "--json", "block.3mf", cwd=tmp_path)
    assert info.returncode == 0, info.stderr
    figures = json.loads(info.stdout)
    assert (figures["nodes"], figures["beams"]) == (graded_block.num_nodes,
                                                    graded_block.num_beams)
    # Read as a lattice, the package gives what import saves, and a weld of it what a weld of
    # the import gives.
    for arguments in (["import", "block.3mf", "-o", "imported.zms"],
                      ["weld", "block.3mf", "--tolerance", "1e-6", "-o", "welded.zms"],
                      ["weld", "imported.zms", "--tolerance", "1e-6", "-o", "welded-import.zms"],
                      ["export", "block.3mf", "-o", "from-3mf.vtk"],
                      ["export", "imported.zms", "-o", "from-import.vtk"]):
        run = tool(lattice_tool, *arguments, cwd=tmp_path)
        assert run.returncode == 0, (arguments, run.stderr)
    assert ((tmp_path / "welded.zms").read_bytes() ==
            (tmp_path / "welded-import.zms").read_bytes())
    assert ((tmp_path / "from-3mf.vtk").read_bytes() ==
            (tmp_path / "from-import.vtk").read_bytes())
    # 3MF keeps floats: the radii come back to float precision, each beam's own.
    imported = latticemodel.load(tmp_path / "imported.zms")
    assert imported.min_radius == pytest.approx(graded_block.min_radius, rel=1e-6)
    assert imported.max_radius == pytest.approx(graded_block.max_radius, rel=1e-6)
    assert imported.min_radius < imported.max_radius


@pytest.mark.parametrize("output, keywords, message", [
    ("out.obj", {}, "cannot tell the format of"),
    ("out.svg", {"format": "png"}, "unknown format 'png'"),
    ("out.svg", {"svg_width": 119}, "the picture's width is 119 pixels"),
    ("out.svg", {"azimuth": float("nan")}, "the azimuth is nan degrees"),
    ("out.svg", {"elevation": 91.0}, "the elevation is 91 degrees"),
    ("out.svg", {"build_direction": (0.0, 0.0, 1.0)}, "a build direction is for a check"),
    ("out.vtk", {"check": "PROFILE"}, "a check's findings are drawn in an SVG picture"),
    ("out.svg", {"check": "PROFILE", "build_direction": (0.0, float("inf"), 1.0)},
     "the build direction is three finite numbers"),
])
def test_bad_options_raise_one_line_and_write_nothing(tmp_path, graded_block, output, keywords,
                                                      message):
    keywords = {k: str(PROFILES / "resin.json") if v == "PROFILE" else v
                for k, v in keywords.items()}
    with pytest.raises(ValueError) as error:
        latticemodel.export(graded_block, tmp_path / output, **keywords)
    assert str(error.value).startswith(message)
    assert "\n" not in str(error.value)
    assert sorted(p.name for p in tmp_path.iterdir()) == ["block.zms"]


def test_a_lattice_3mf_cannot_hold_is_refused_before_any_file_exists(tmp_path):
    lattice = latticemodel.Lattice()
    lattice.add_node(0.0, 0.0, 0.0, 1)
    lattice.add_node(2e9, 0.0, 0.0, 2)
    assert lattice.add_beam(1, 2, 1, 0.1, 0.1)
    with pytest.raises(ValueError, match="cannot write .* as 3MF: node 2 has x = "):
        latticemodel.export(lattice, tmp_path / "far.3mf")
    assert not (tmp_path / "far.3mf").exists()


def test_a_stop_from_the_progress_callable_leaves_no_file(tmp_path, graded_block):
    stages = []

    def stop_while_drawing(stage, percent):
        stages.append(stage)
        if stage.startswith("drawing"):
            raise KeyboardInterrupt

    (tmp_path / "older.svg").write_text("older")
    with pytest.raises(KeyboardInterrupt):
        latticemodel.export(graded_block, tmp_path / "older.svg",
                            progress=stop_while_drawing)
    assert any(stage.startswith("drawing") for stage in stages)
    assert (tmp_path / "older.svg").read_text() == "older"
    assert sorted(p.name for p in tmp_path.iterdir()) == ["block.zms", "older.svg"]


def test_the_module_and_the_tool_draw_the_same_view_page(lattice_tool, tmp_path, graded_block):
    profile = str(PROFILES / "powder-bed-metal.json")
    run = tool(lattice_tool, "view", "block.zms", "--check", profile, "--build-direction", "0,1,1",
               "-o", "tool.html", cwd=tmp_path)
    assert run.returncode == 0, run.stderr
    # The tool titles the page with its file's name and the profile checked against.
    report = latticemodel.view(graded_block, tmp_path / "module.html", check=profile,
                               build_direction=(0.0, 1.0, 1.0),
                               title="block.zms checked against " +
                               json.loads(pathlib.Path(profile).read_text())["name"])
    assert (tmp_path / "module.html").read_bytes() == (tmp_path / "tool.html").read_bytes()
    assert (report.nodes, report.beams, report.checked) == (graded_block.num_nodes,
                                                            graded_block.num_beams, True)
    assert ("passes " if report.passed else "fails ") + report.profile in run.stdout
