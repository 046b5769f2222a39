"""latticemodel.check: the printability check on lattices built from arrays, its result's
summary and flag arrays, against answers plain from the geometry; bad profiles as ValueError."""

import json
import math
import pathlib

import numpy as np
import pytest

import latticemodel

pytestmark = pytest.mark.skipif(not hasattr(latticemodel, "check"),
                                reason="the module was built without the check library")

PROFILES = pathlib.Path(__file__).resolve().parents[2] / "LatticeCheck" / "profiles"


def profile(**changes):
    data = {
        "name": "python test",
        "build_direction": {"value": [0, 0, 1]},
        "min_strut_diameter": {"value": 0.4, "unit": "mm"},
        "min_strut_angle": {"value": 30, "unit": "deg"},
        "max_unsupported_span": {"value": 2.5, "unit": "mm"},
        "min_beam_length": {"value": 0.5, "unit": "mm"},
        "max_node_ratio": {"value": 2, "unit": "1"},
        "min_drain_hole_diameter": {"value": 2, "unit": "mm"},
        "diameter_compensation": {"value": [[0, 0.2], [90, 0]], "unit": "mm",
                                  "angle_unit": "deg"},
    }
    data.update(changes)
    return data


def lattice_of(positions, ends, radii):
    lattice = latticemodel.Lattice()
    lattice.add_nodes(np.arange(len(positions)), positions)
    lattice.add_beams(np.arange(len(ends)), ends, radii)
    return lattice


def test_flags_and_summary_follow_the_geometry():
    # 0-1 flat and 3 long (overhang), 0-2 thin at its far end (node 2, radius 0.3 on a 0.15
    # end, sits at the blob ratio 2 itself), 2-3 short, 4-5 floating above.
    lattice = lattice_of(
        [[0, 0, 0], [3, 0, 0], [0, 0, 1], [0, 0, 1.3], [5, 5, 5], [5, 5, 6]],
        [[0, 1], [0, 2], [2, 3], [4, 5]],
        [[0.3, 0.3], [0.3, 0.15], [0.3, 0.3], [0.3, 0.3]])
    result = latticemodel.check(lattice, profile())
    assert isinstance(result, latticemodel.CheckResult)
    assert not result.passed
    assert result.profile == "python test"
    assert result.parts == 2
    assert result.counts == {"thin_strut": 1, "overhang": 1, "unsupported_node": 1,
                             "short_beam": 1, "floating_part": 1, "blob_node": 0}
    bit = {name: 1 << i for i, name in enumerate(result.rules)}
    assert result.beam_flags.dtype == np.uint8
    assert result.beam_flags.tolist() == [bit["overhang"], bit["thin_strut"], bit["short_beam"],
                                          bit["floating_part"]]
    # Node 1 lies on the plate's level; node 4 is the floating part's lowest.
    assert result.nodes_breaking("unsupported_node").tolist() == [False] * 4 + [True, False]
    assert result.nodes_breaking("floating_part").tolist() == [False] * 4 + [True, True]
    np.testing.assert_allclose(result.beam_angles, [0, 90, 90, 90], atol=1e-5)
    # Flat struts grow by 0.2, vertical ones not at all; the thinner end counts.
    np.testing.assert_allclose(result.as_built_diameters, [0.8, 0.3, 0.6, 0.6], atol=1e-6)
    assert json.loads(result.summary_json())["rules"] == result.counts
    with pytest.raises(ValueError, match="unknown rule 'thin'"):
        result.beams_breaking("thin")


def test_build_direction_turns_the_angles():
    # A strut 60 deg above the xy plane: along z it rises at 60 deg, along x at 30.
    r = math.radians(60)
    lattice = lattice_of([[0, 0, 0], [3 * math.cos(r), 0, 3 * math.sin(r)]], [[0, 1]],
                         [[0.3, 0.3]])
    along_z = latticemodel.check(lattice, profile())
    along_x = latticemodel.check(lattice, profile(), build_direction=(2, 0, 0))
    assert along_z.passed and along_z.beam_angles[0] == pytest.approx(60, abs=1e-4)
    assert along_x.build_direction == (1.0, 0.0, 0.0)
    assert along_x.beam_angles[0] == pytest.approx(30, abs=1e-4)
    assert along_x.passed  # 30 deg is the limit itself: not below it


def test_profiles_from_files_and_bad_profiles():
    lattice = latticemodel.generate("bcc", cells=2, size=2.0, radius=0.2)
    assert latticemodel.check(lattice, PROFILES / "powder-bed-metal.json").passed
    assert latticemodel.check(lattice, str(PROFILES / "filament.json")).counts["thin_strut"] > 0
    cases = [
        (profile(min_beam_length={"value": -1, "unit": "mm"}), "min_beam_length: -1 is negative"),
        (profile(min_strut_angle={"value": 30, "unit": "rad"}), "unit 'rad' is not an angle"),
        (profile(colour="red"), "unknown key 'colour'"),
        ({"name": "x"}, "missing key 'build_direction'"),
        ("/nonexistent.json", "/nonexistent.json: cannot be read"),
    ]
    for bad, message in cases:
        with pytest.raises(ValueError, match=message):
            latticemodel.check(lattice, bad)
    with pytest.raises(ValueError, match="build direction"):
        latticemodel.check(lattice, profile(), build_direction=(0, 0, 0))
