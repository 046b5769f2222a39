"""latticemodel.check with a skinned part: the trapped void's volume against a Monte Carlo
estimate of the space inside the skin the struts leave, drained by holes, and narrow holes."""

import itertools

import numpy as np
import pytest

import latticemodel

pytestmark = pytest.mark.skipif(not hasattr(latticemodel, "check"),
                                reason="the module was built without the check library")

EDGE, SKIN, RADIUS = 2.0, 0.2, 0.1


def profile(min_drain):
    return {
        "name": "skin test",
        "build_direction": {"value": [0, 0, 1]},
        "min_strut_diameter": {"value": 0.1, "unit": "mm"},
        "min_strut_angle": {"value": 30, "unit": "deg"},
        "max_unsupported_span": {"value": 2.5, "unit": "mm"},
        "min_beam_length": {"value": 0.5, "unit": "mm"},
        "max_node_ratio": {"value": 2, "unit": "1"},
        "min_drain_hole_diameter": {"value": min_drain, "unit": "mm"},
        "diameter_compensation": {"value": [[0, 0], [90, 0]], "unit": "mm",
                                  "angle_unit": "deg"},
    }


def cubic_block():
    """Nodes at 0, 1, 2 along each axis; beams between neighbours."""
    points = np.array(list(itertools.product(range(3), repeat=3)), dtype=float)
    index = {tuple(p.astype(int)): i for i, p in enumerate(points)}
    ends = []
    for p, i in index.items():
        for axis in range(3):
            q = list(p)
            q[axis] += 1
            if tuple(q) in index:
                ends.append((i, index[tuple(q)]))
    ends = np.array(ends)
    lattice = latticemodel.Lattice()
    lattice.add_nodes(np.arange(len(points)), points)
    lattice.add_beams(np.arange(len(ends)), ends, np.full((len(ends), 2), RADIUS))
    return lattice, points, ends


def cube_part():
    corners = np.array(list(itertools.product((0.0, EDGE), repeat=3)))[:, ::-1]
    faces = [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]
    triangles = [t for f in faces for t in ((f[0], f[1], f[2]), (f[0], f[2], f[3]))]
    return corners, np.array(triangles)


def open_space(points, ends, samples=400_000):
    """Monte Carlo: the volume inside the skin farther than the radius from every beam."""
    rng = np.random.default_rng(3)
    inner = EDGE - 2 * SKIN
    x = rng.uniform(SKIN, EDGE - SKIN, size=(samples, 3))
    free = np.ones(samples, dtype=bool)
    for a, b in ends:
        pa, ab = points[a], points[b] - points[a]
        t = np.clip((x - pa) @ ab / (ab @ ab), 0.0, 1.0)
        free &= np.linalg.norm(x - (pa + t[:, None] * ab), axis=1) > RADIUS
    return free.mean() * inner ** 3, np.sqrt(free.mean() * (1 - free.mean()) / samples) * inner ** 3


def test_trapped_void_until_drained_and_narrow_holes_flagged():
    lattice, points, ends = cubic_block()
    part = cube_part()
    closed = latticemodel.check(lattice, profile(0.3), skin=part, skin_thickness=SKIN,
                                voxel=0.05)
    assert not closed.passed
    assert len(closed.trapped_voids) == 1
    expected, sigma = open_space(points, ends)
    # The mesh's walls lie within a fraction of a voxel of the beams and the skin.
    assert closed.trapped_voids[0] == pytest.approx(expected, rel=0.01), (expected, sigma)
    assert not closed.drain_hole_too_small
    assert closed.counts["thin_strut"] == 0 and closed.counts["unsupported_node"] == 0

    drained = latticemodel.check(lattice, profile(0.3), skin=part, skin_thickness=SKIN,
                                 drain_holes=2, drain_diameter=0.4, voxel=0.05)
    assert drained.passed
    assert drained.trapped_voids == []

    narrow = latticemodel.check(lattice, profile(0.5), skin=part, skin_thickness=SKIN,
                                drain_holes=2, drain_diameter=0.4, voxel=0.05)
    assert not narrow.passed
    assert narrow.drain_hole_too_small
    assert '"drain_hole_too_small": 1' in narrow.summary_json()
    assert latticemodel.check(lattice, profile(0.3)).trapped_voids is None


@pytest.mark.parametrize("options, message", [
    ({"skin_thickness": 0.2}, "need skin"),
    ({"skin": "cube.stl", "skin_thickness": 0.2}, "skin must be a tuple"),
    ({"skin": cube_part(), "skin_thickness": 0.0}, "skin thickness"),
    ({"skin": cube_part(), "skin_thickness": 0.2, "drain_holes": 1}, "drain holes need"),
])
def test_bad_skin_options_are_one_line(options, message):
    lattice, _, _ = cubic_block()
    with pytest.raises(ValueError, match=message):
        latticemodel.check(lattice, profile(0.3), **options)
