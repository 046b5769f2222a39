"""The jobs the lattice tool and the module share: the same options give the same file byte for
byte through either, and a long job stops on a progress callable's exception or on Ctrl-C."""

import os
import signal
import subprocess
import threading
import time

import pytest

import latticemodel

design = pytest.mark.skipif(not hasattr(latticemodel, "generate"),
                            reason="the module was built without the design library")


def write_stl(path, vertices, faces):
    lines = ["solid part"]
    for face in faces:
        lines += ["facet normal 0 0 0", "outer loop"]
        lines += ["vertex %r %r %r" % vertices[i] for i in face]
        lines += ["endloop", "endfacet"]
    path.write_text("\n".join(lines + ["endsolid part", ""]))


def octahedron_stl(path, centre=(0.3, -0.2, 0.1), size=2.2):
    """A closed octahedron, off the origin so that cells and surface do not line up."""
    cx, cy, cz = centre
    write_stl(path, [(cx + size, cy, cz), (cx - size, cy, cz), (cx, cy + size, cz),
                     (cx, cy - size, cz), (cx, cy, cz + size), (cx, cy, cz - size)],
              [(0, 2, 4), (2, 1, 4), (1, 3, 4), (3, 0, 4), (2, 0, 5), (1, 2, 5), (3, 1, 5),
               (0, 3, 5)])


def box_stl(path, edge):
    write_stl(path, [(x, y, z) for z in (0, edge) for y in (0, edge) for x in (0, edge)],
              [(0, 2, 1), (1, 2, 3), (4, 5, 6), (5, 7, 6), (0, 1, 4), (1, 5, 4), (2, 6, 3),
               (3, 6, 7), (0, 4, 2), (2, 4, 6), (1, 3, 5), (3, 7, 5)])


@pytest.fixture
def inputs(tmp_path, lattice_tool):
    """A part, a stamped block (whose cells weld) and a filled part (whose cut ends dangle)."""
    octahedron_stl(tmp_path / "part.stl")
    for arguments in (["generate", "--stamp", "-c", "bcc", "-n", "3", "2", "2", "-o",
                       "stamped.zms"],
                      ["fill", "part.stl", "-c", "octet", "-s", "0.9", "-o", "filled.zms"]):
        subprocess.run([lattice_tool] + arguments, cwd=tmp_path, check=True,
                       capture_output=True)
    return tmp_path


# The job, the tool's arguments (OUT is the file written) and the module's call on the folder
# of inputs, returning the lattice to save.
SAME_OPTIONS = [
    ("generate", ["generate", "-c", "kelvin", "-n", "2", "3", "1", "-s", "1", "2", "1.5",
                  "--min-radius", "0.06", "-o", "OUT"],
     lambda d: latticemodel.generate("kelvin", cells=(2, 3, 1), size=(1, 2, 1.5),
                                     min_radius=0.06)),
    ("generate graded", ["generate", "-n", "3", "--grade", "0.02 + 0.01 * z", "--grade-range",
                         "0.02", "0.04", "-o", "OUT"],
     lambda d: latticemodel.generate(cells=3, grade="0.02 + 0.01 * z", grade_range=(0.02, 0.04))),
    ("generate stamped", ["generate", "--stamp", "-c", "fcc", "-n", "2", "-r", "0.07", "-o",
                          "OUT"],
     lambda d: latticemodel.generate("fcc", cells=2, radius=0.07, stamp=True)),
    ("fill", ["fill", "part.stl", "-c", "octet", "-s", "0.7", "--origin", "0.1", "0.2", "0.3",
              "--rotation", "10", "20", "0", "--min-length", "0.05", "--largest-part", "-o",
              "OUT"],
     lambda d: latticemodel.fill(d / "part.stl", "octet", size=0.7, origin=(0.1, 0.2, 0.3),
                                 rotation=(10, 20, 0), min_length=0.05, largest_part_only=True)),
    ("fill graded", ["fill", "part.stl", "-c", "bcc", "-s", "0.6", "--grade", "0.02 + 0.03 * d",
                     "--grade-range", "0.02", "0.05", "-o", "OUT"],
     lambda d: latticemodel.fill(d / "part.stl", "bcc", size=0.6, grade="0.02 + 0.03 * d",
                                 grade_range=(0.02, 0.05))),
    ("fill objects", ["fill", "part.stl", "-c", "kelvin", "-s", "0.6", "--grade",
                      "0.02 + 0.03 * d", "-o", "OUT"],
     lambda d: latticemodel.fill(latticemodel.Solid(d / "part.stl"), latticemodel.UnitCell("kelvin"),
                                 size=0.6, grade="0.02 + 0.03 * d")),
    ("weld", ["weld", "stamped.zms", "-t", "1e-6", "-o", "OUT"],
     lambda d: latticemodel.weld(latticemodel.load(d / "stamped.zms"), 1e-6)[0]),
    ("voronoi", ["voronoi", "--box", "0", "0", "0", "3", "2", "2", "--seed", "5", "-s", "0.8",
                 "--density", "0.08", "-o", "OUT"],
     lambda d: latticemodel.voronoi(box=(0, 0, 0, 3, 2, 2), seed=5, spacing=0.8,
                                    density=0.08)[0]),
    ("clean", ["clean", "filled.zms", "--dangling", "--repeat", "--min-part", "3", "-o", "OUT"],
     lambda d: latticemodel.clean(latticemodel.load(d / "filled.zms"), dangling="repeatedly",
                                  min_part_nodes=3)[0]),
]


@design
@pytest.mark.parametrize("job, arguments, call", SAME_OPTIONS, ids=[c[0] for c in SAME_OPTIONS])
def test_the_tool_and_the_module_write_the_same_file(inputs, lattice_tool, job, arguments, call):
    run = subprocess.run([lattice_tool] + [a if a != "OUT" else "tool.zms" for a in arguments],
                         cwd=inputs, capture_output=True, text=True)
    assert run.returncode == 0, run.stderr
    call(inputs).save(inputs / "module.zms")
    tool = (inputs / "tool.zms").read_bytes()
    assert len(tool) > 100
    assert tool == (inputs / "module.zms").read_bytes()


@design
def test_the_reports_are_the_tools_figures(inputs, lattice_tool):
    welded, report = latticemodel.weld(latticemodel.load(inputs / "stamped.zms"), 1e-6)
    run = subprocess.run([lattice_tool, "weld", "stamped.zms", "-t", "1e-6", "-o", "w.zms"],
                         cwd=inputs, capture_output=True, text=True, check=True)
    assert (f"{welded.num_nodes} nodes, {welded.num_beams} beams ({report.merged_nodes} nodes "
            f"merged, {report.collapsed_beams} beams collapsed") in run.stdout
    assert report.merged_nodes > 0 and report["merged_nodes"] == report.merged_nodes
    assert dict(report.items()) == report.as_dict() == report

    filled, figures = latticemodel.fill(inputs / "part.stl", "octet", size=0.9, report=True)
    run = subprocess.run([lattice_tool, "fill", "part.stl", "-c", "octet", "-s", "0.9", "-o",
                          "f.zms"], cwd=inputs, capture_output=True, text=True, check=True)
    assert (f"({figures.triangles} triangles) filled with octet cells over a box of "
            f"{figures.box_cells}, {figures.nodes} nodes, {figures.beams} beams") in run.stdout
    assert (figures.nodes, figures.beams) == (filled.num_nodes, filled.num_beams)
    # The octahedron's volume, (4/3) a^3 for half-diagonal a, is the part the density is of.
    assert figures.part_volume == pytest.approx(4 / 3 * 2.2 ** 3)
    assert figures.relative_density == pytest.approx(figures.solid_volume / figures.part_volume)
    assert f"relative density {figures.relative_density:.6g}" in run.stdout


@design
def test_a_progress_callable_sees_the_stages_and_its_exception_stops_the_job(tmp_path):
    box_stl(tmp_path / "box.stl", 10.0)
    seen = []

    def record(stage, percent):
        seen.append((stage, percent))

    latticemodel.generate(cells=(8, 8, 2), progress=record)
    stages = {stage for stage, _ in seen}
    assert stages == {"building 8 x 8 x 2 bcc cells"}
    percents = [percent for _, percent in seen]
    assert percents == sorted(percents) and percents[-1] == 100

    class Stop(Exception):
        pass

    def stop(stage, percent):
        if percent >= 5:
            raise Stop(stage)

    started = time.monotonic()
    with pytest.raises(Stop, match="filling"):
        latticemodel.fill(tmp_path / "box.stl", size=0.25, progress=stop)
    # Stopped in the trimming, before the measure that takes most of the 4 s of the whole job.
    assert time.monotonic() - started < 1.5
    with pytest.raises(TypeError, match="progress"):
        latticemodel.generate(cells=1, progress=42)


@design
def test_ctrl_c_stops_a_long_job_with_keyboard_interrupt(tmp_path):
    box_stl(tmp_path / "box.stl", 10.0)
    # An interpreter started in the background by a non-interactive shell (as a CI runner may
    # start the test command) inherits SIGINT ignored and never raises KeyboardInterrupt: the
    # test installs Python's own handler, as an interactive session has it.
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    try:
        _interrupt_each_job(tmp_path)
    finally:
        signal.signal(signal.SIGINT, previous)


def _interrupt_each_job(tmp_path):
    # generate takes about 1.5 s and fill (its trimming, then its measure) about 8 s on two cores.
    for job in (lambda: latticemodel.generate(cells=60),
                lambda: latticemodel.fill(tmp_path / "box.stl", size=0.2)):
        timer = threading.Timer(0.1, os.kill, (os.getpid(), signal.SIGINT))
        started = time.monotonic()
        timer.start()
        try:
            with pytest.raises(KeyboardInterrupt):
                job()
                # Finished before the signal came: wait for it, so that it is not left pending.
                time.sleep(1.0)
            # Stopped at a check, not at the end of the job.
            assert time.monotonic() - started < 0.8
        finally:
            timer.join()
