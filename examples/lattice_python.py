#!/usr/bin/python3
"""Builds a block of body-centred cubic cells with the latticemodel Python module, from numpy
arrays, and saves it as a lattice file that the lattice tool reads.

    python3 examples/lattice_python.py [OUTPUT.zms] [CELLS]

Each cell is stamped from one pattern, so the cells are separate parts; a second, plain lattice
of the same block shares the cells' corner nodes and is one part. Where the module has the
design and mesh functions, the same block is also generated in one call, checked against the
one built here, and meshed into OUTPUT.stl.
"""

import sys

import numpy as np

import latticemodel


def bcc_cell(cell):
    """The eight corners and the centre of a unit cube, the centre joined to each corner."""
    corners = np.array([[x, y, z] for z in (0, 1) for y in (0, 1) for x in (0, 1)], dtype=float)
    cell.add_nodes(np.arange(9), np.vstack([corners, [[0.5, 0.5, 0.5]]]))
    ends = np.column_stack([np.arange(8), np.full(8, 8)])
    cell.add_beams(np.arange(8), ends, np.tile([0.06, 0.04], (8, 1)))


def stamped_block(cells):
    lattice = latticemodel.PatternLattice()
    bcc_cell(lattice.pattern)
    grid = np.stack(np.meshgrid(np.arange(cells), np.arange(cells), np.arange(cells),
                                indexing="ij"), -1)
    lattice.add_patterns(grid.reshape(-1, 3)[:, ::-1])  # x fastest
    return lattice


def shared_block(cells):
    """The same cells with shared corner nodes: node ids number the corner grid, then the
    centres."""
    n = cells + 1
    corner = np.arange(n**3).reshape(n, n, n)  # [z, y, x]
    z, y, x = np.meshgrid(np.arange(n), np.arange(n), np.arange(n), indexing="ij")
    corners = np.column_stack([x.ravel(), y.ravel(), z.ravel()]).astype(float)
    cz, cy, cx = np.meshgrid(np.arange(cells), np.arange(cells), np.arange(cells), indexing="ij")
    centres = np.column_stack([cx.ravel(), cy.ravel(), cz.ravel()]) + 0.5
    centre_ids = n**3 + np.arange(cells**3)

    lattice = latticemodel.Lattice()
    lattice.add_nodes(np.concatenate([corner.ravel(), centre_ids]), np.vstack([corners, centres]))
    ends = [np.column_stack([corner[cz + dz, cy + dy, cx + dx].ravel(), centre_ids])
            for dz in (0, 1) for dy in (0, 1) for dx in (0, 1)]
    ends = np.vstack(ends)
    accepted = lattice.add_beams(np.arange(len(ends)), ends, np.tile([0.06, 0.04], (len(ends), 1)))
    assert accepted.all()
    return lattice


def describe(name, lattice):
    low, high = lattice.bounding_box()
    labels, sizes = lattice.components()
    print(f"{name}: {lattice.kind} lattice, {lattice.num_nodes} nodes, {lattice.num_beams} beams, "
          f"radius {lattice.min_radius:g} to {lattice.max_radius:g}, box {low.round(3).tolist()} "
          f"to {high.round(3).tolist()}, {len(sizes)} part{'' if len(sizes) == 1 else 's'}")


def main():
    output = sys.argv[1] if len(sys.argv) > 1 else "bcc-python.zms"
    cells = int(sys.argv[2]) if len(sys.argv) > 2 else 4

    stamped = stamped_block(cells)
    describe("stamped", stamped)
    shared = shared_block(cells)
    shared.set_min_radius(0.05)
    describe("shared", shared)

    # Beam lengths straight from the arrays.
    ends = shared.positions[shared.beam_vertices]
    lengths = np.linalg.norm(ends[:, 1] - ends[:, 0], axis=1)
    print(f"shared: beam length {lengths.min():.4f} to {lengths.max():.4f}")

    shared.save(output)
    again = latticemodel.load(output)
    assert again.to_bytes() == shared.to_bytes()
    print(f"wrote {output}")

    if hasattr(latticemodel, "generate"):
        generated = latticemodel.generate("bcc", cells=cells, radius=0.06, inner_radius=0.04)
        same = sorted(map(tuple, generated.positions.tolist())) == sorted(
            map(tuple, shared.positions.tolist()))
        describe("generated", generated)
        print(f"generated: the same nodes as shared: {same}")
    if hasattr(latticemodel, "mesh"):
        vertices, triangles, report = latticemodel.mesh(shared, voxel=0.025, with_report=True)
        stl = output.rsplit(".", 1)[0] + ".stl"
        latticemodel.write_stl(stl, vertices, triangles)
        print(f"mesh: {len(triangles)} triangles, volume {report['volume']:.4f}, "
              f"{report['check']}; wrote {stl}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
