"""Calls from another thread while a long call runs with the interpreter lock released."""

import threading

import numpy as np

import latticemodel


def test_a_lattice_being_changed_refuses_other_threads_calls_and_then_serves_them():
    count = 1_000_000
    ids = np.arange(count, dtype=np.uint32)
    positions = np.random.default_rng(3).normal(size=(count, 3))
    lattice = latticemodel.Lattice()
    started = threading.Event()

    def build():
        started.set()
        lattice.add_nodes(ids, positions)

    worker = threading.Thread(target=build)
    worker.start()
    started.wait()
    refused = []
    while worker.is_alive():
        try:
            lattice.num_nodes
        except RuntimeError as error:
            refused.append(str(error))
    worker.join()
    # The other thread's call ran with the interpreter lock released, and this thread's calls
    # meanwhile were turned away rather than reading a model half-way through a change.
    assert refused and refused[0] == "the lattice is being changed by another thread"
    assert lattice.num_nodes == count
    assert np.array_equal(lattice.positions, positions)
