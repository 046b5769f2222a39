"""The frame solver from Python: the result's figures agree with its own arrays and with numpy's
algebra, and bad settings raise ValueError."""

import json
import subprocess

import numpy as np
import pytest

import latticemodel

pytestmark = pytest.mark.skipif(
    not hasattr(latticemodel, "stiffness"), reason="built without the mechanics library"
)


def test_axial_figures_agree_with_the_arrays():
    lattice = latticemodel.generate("bcc", cells=3, radius=0.05)
    result = latticemodel.stiffness(lattice, 1000.0, 0.3, axis="y", strain=-0.01,
                                    yield_stress=10.0)
    assert result.case == "axial"
    positions = lattice.positions
    assert result.node_displacement.shape == positions.shape
    assert result.node_force.shape == (len(positions), 6)
    assert result.beam_end_forces.shape == (lattice.num_beams, 2, 6)
    # The moved face is at y = 3, pushed down by 1 % of the extent.
    top = np.isclose(positions[:, 1], 3.0)
    assert np.allclose(result.node_displacement[top, 1], -0.03)
    assert result.reaction == pytest.approx(result.node_force[top, 1].sum(), rel=1e-12)
    assert result.effective_modulus == pytest.approx(result.reaction / 9.0 / -0.01, rel=1e-12)
    assert result.beam_utilisation == pytest.approx(result.beam_von_mises / 10.0)
    assert result.max_utilisation == pytest.approx(result.beam_von_mises.max() / 10.0)
    assert result.imbalance < 1e-9


def test_periodic_moduli_come_from_the_inverse_of_the_matrix():
    lattice = latticemodel.generate("octet", cells=1, radius=0.04)
    result = latticemodel.stiffness(lattice, 1.0, 0.3, periodic=True)
    matrix = result.stiffness_matrix
    assert matrix.shape == (6, 6)
    np.testing.assert_allclose(matrix, matrix.T, atol=1e-12 * matrix[0, 0])
    compliance = np.linalg.inv(matrix)
    np.testing.assert_allclose(result.youngs_moduli, 1.0 / np.diag(compliance)[:3], rtol=1e-9)
    np.testing.assert_allclose(result.shear_moduli, 1.0 / np.diag(compliance)[3:], rtol=1e-9)
    assert result.poisson_ratios[0] == pytest.approx(-compliance[0, 1] / compliance[0, 0])
    assert result.max_utilisation is None and result.beam_utilisation is None


def test_loads_file_and_refusals(tmp_path):
    lattice = latticemodel.generate("cubic", cells=2, radius=0.05)
    loads = tmp_path / "loads.json"
    loads.write_text(json.dumps({"sets": [
        {"plane": {"axis": "x", "at": 0}, "fix": ["ux", "uy", "uz", "rx", "ry", "rz"]},
        {"plane": {"axis": "x", "at": 2}, "force": [0, 0, -1]}]}))
    result = latticemodel.stiffness(lattice, 100.0, 0.3, loads=str(loads))
    assert result.case == "custom"
    np.testing.assert_allclose(result.reactions[:3], [0, 0, 1], atol=1e-9)
    for arguments, line in [
        ({"poisson": 0.5}, "Poisson's ratio"),
        ({"modulus": 0.0}, "Young's modulus"),
        ({"axis": "w"}, "axis must be"),
        ({"solver": "lu"}, "solver must be"),
        ({"periodic": True, "loads": str(loads)}, "two load cases"),
    ]:
        settings = {"modulus": 1.0, "poisson": 0.3, **arguments}
        with pytest.raises(ValueError, match=line):
            latticemodel.stiffness(lattice, **settings)
    loose = latticemodel.generate("cubic", cells=1, radius=0.05)
    loose.add_node(5.0, 5.0, 5.0, 100)
    with pytest.raises(ValueError, match="not held against rigid motion"):
        latticemodel.stiffness(loose, 1.0, 0.3)


def test_buckling_of_a_fixed_free_strut(tmp_path):
    lattice = latticemodel.Lattice()
    lattice.add_nodes(np.arange(2), [[0, 0, 0], [0, 0, 4.0]])
    lattice.add_beams([0], [[0, 1]], [[0.04, 0.04]])
    loads = tmp_path / "strut.json"
    loads.write_text(json.dumps({"sets": [
        {"plane": {"axis": "z", "at": 0}, "fix": ["ux", "uy", "uz", "rx", "ry", "rz"]},
        {"plane": {"axis": "z", "at": 4}, "force": [0, 0, -1]}]}))
    result = latticemodel.stiffness(lattice, 1000.0, 0.3, loads=str(loads), buckling=2,
                                    euler_bernoulli=True)
    euler = np.pi ** 2 * 1000.0 * np.pi * 0.04 ** 4 / 4 / (4 * 4.0 ** 2)
    assert result.buckling_factors[0] == pytest.approx(euler, rel=0.01)
    assert result.buckling_modes.shape == (2, 2, 3)
    assert np.abs(result.buckling_modes[:, 1, :2]).max() == pytest.approx(1.0)


def test_calculix_deck_is_the_tools_deck_and_paths_are_taken(tmp_path, lattice_tool):
    lattice = latticemodel.generate("octet", cells=2, radius=0.05)
    lattice.save(tmp_path / "octet.zms")
    loads = tmp_path / "loads.json"
    loads.write_text(json.dumps({"sets": [
        {"plane": {"axis": "z", "at": 0}, "fix": ["ux", "uy", "uz", "rx", "ry", "rz"]},
        {"plane": {"axis": "z", "at": 2}, "force": [0, 0, -1]}]}))
    # The defaults of both front ends, then every option given, loads as a pathlib path.
    for tool_options, module_options in [
        ([], {}),
        (["--modulus", "200", "--poisson", "0.25", "--axis", "x", "--strain", "-0.02",
          "--elements-per-beam", "3"],
         {"modulus": 200.0, "poisson": 0.25, "axis": "x", "strain": -0.02,
          "elements_per_beam": 3}),
        (["--loads", "loads.json"], {"loads": loads}),
    ]:
        run = subprocess.run([lattice_tool, "export", "octet.zms", "-o", "tool.inp"] + tool_options,
                             cwd=tmp_path, capture_output=True, text=True)
        assert run.returncode == 0, run.stderr
        report = latticemodel.calculix_deck(lattice, tmp_path / "module.inp", **module_options)
        assert report.beams == lattice.num_beams
        # The tool named the load file relative to its folder.
        assert report.case.replace(f"{tmp_path}/", "") in run.stdout
        deck = (tmp_path / "tool.inp").read_bytes()
        assert b"*ELEMENT, TYPE=B32" in deck
        assert deck == (tmp_path / "module.inp").read_bytes()
    # The stiffness solve takes paths as the deck does.
    result = latticemodel.stiffness(lattice, 100.0, 0.3, loads=loads, output=tmp_path / "r.vtu")
    assert result.case == "custom"
    assert (tmp_path / "r.vtu").stat().st_size > 0
    with pytest.raises(ValueError, match="elements per beam"):
        latticemodel.calculix_deck(lattice, tmp_path / "bad.inp", elements_per_beam=0)
    assert not (tmp_path / "bad.inp").exists()
