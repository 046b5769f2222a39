"""The distributed solver through the tool: `mpirun -np 2 lattice stiffness --solver petsc` prints
the figures one process prints with the direct solver, within 1e-6, from the lead process only;
and Python's in-process conjugate-gradient path and relative density."""

import json
import os
import shutil
import subprocess

import numpy as np
import pytest

import latticemodel

pytestmark = pytest.mark.skipif(
    not hasattr(latticemodel, "stiffness"),
    reason="the module was built without the mechanics library",
)

# Open MPI's mpirun refuses root unless told (CI runs as root); the processes may outnumber cores.
MPI_ENVIRONMENT = {"OMPI_ALLOW_RUN_AS_ROOT": "1", "OMPI_ALLOW_RUN_AS_ROOT_CONFIRM": "1"}


def run(arguments, folder):
    done = subprocess.run(arguments, cwd=folder, capture_output=True, text=True, timeout=120,
                          env={**os.environ, **MPI_ENVIRONMENT})
    assert done.returncode == 0, done.stderr
    return done.stdout


@pytest.mark.parametrize("case", [["--axis", "x", "--strain", "-0.002"], ["--periodic"]])
def test_two_processes_print_the_one_process_figures(lattice_tool, tmp_path, case):
    mpirun = shutil.which("mpirun")
    assert mpirun, "mpirun not found (bash scripts/install-deps.sh mechanics)"
    run([lattice_tool, "generate", "-c", "bcc", "-n", "4", "-r", "0.04", "-o", "block.zms"],
        tmp_path)
    stiffness = [lattice_tool, "stiffness", "block.zms", "--modulus", "1000", "--poisson", "0.3",
                 "--json", *case]
    one = json.loads(run(stiffness, tmp_path))
    text = run([mpirun, "--oversubscribe", "-np", "2", *stiffness, "--solver", "petsc"], tmp_path)
    # One JSON document: the second process printed nothing.
    spread = json.loads(text)
    assert one["solver"].startswith("direct")
    assert "PETSc on 2 processes" in spread["solver"]
    # Each process holds half the rows, six to a node (held rows included), give or take a node.
    rows = [share["rows"] for share in spread["ranks"]]
    assert abs(rows[0] - rows[1]) <= 6 and sum(rows) % 6 == 0 and sum(rows) >= one["unknowns"]
    assert spread["ranks"][1]["first_row"] == rows[0]
    if "--periodic" in case:
        np.testing.assert_allclose(spread["stiffness_matrix"], one["stiffness_matrix"],
                                   atol=1e-6 * np.max(one["stiffness_matrix"]))
        np.testing.assert_allclose(spread["poisson_ratio"], one["poisson_ratio"], rtol=1e-6)
    else:
        for key in ("effective_modulus", "reaction"):
            assert spread[key] == pytest.approx(one[key], rel=1e-6)
        for axis in ("y", "z"):
            assert spread["poisson_ratio"][axis] == pytest.approx(one["poisson_ratio"][axis],
                                                                  rel=1e-6)
    assert spread["relative_density"] == one["relative_density"]


def test_conjugate_gradients_in_process_and_the_one_relative_density():
    lattice = latticemodel.generate("octet", cells=3, radius=0.04)
    direct = latticemodel.stiffness(lattice, 1000.0, 0.3, solver="direct")
    iterative = latticemodel.stiffness(lattice, 1000.0, 0.3, solver="cg")
    assert "multigrid" in iterative.solver and iterative.iterations > 0
    assert iterative.effective_modulus == pytest.approx(direct.effective_modulus, rel=1e-6)
    assert len(iterative.ranks) == 1 and iterative.ranks[0]["rows"] == 6 * lattice.num_nodes
    # The density `info` and measures give; against a part's volume when one is named.
    assert direct.relative_density == latticemodel.measures(lattice)["relative_density"]
    against = latticemodel.stiffness(lattice, 1000.0, 0.3, part_volume=54.0)
    assert against.relative_density == pytest.approx(direct.solid_volume / 54.0, rel=1e-12)
    assert against.mass == pytest.approx(direct.solid_volume, rel=1e-12)
