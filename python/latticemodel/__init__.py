"""Lattices of beams from Python: build them from numpy arrays, read them back as numpy
arrays, and save and load the lattice files (.zms) that the ``lattice`` tool reads and writes.

>>> import numpy as np, latticemodel
>>> lattice = latticemodel.Lattice()
>>> lattice.add_nodes(np.arange(3), [[0, 0, 0], [0, 0, 2], [1, 0, 2]])
>>> lattice.add_beams([10, 11], [[0, 1], [1, 2]], [[0.2, 0.1], [0.1, 0.1]]).tolist()
[True, True]
>>> lattice.components()[1].tolist()
[3]
"""

from ._latticemodel import (
    Lattice,
    LatticeFormatError,
    LatticeWarning,
    PatternLattice,
    from_bytes,
    load,
)

__all__ = [
    "Lattice",
    "PatternLattice",
    "LatticeFormatError",
    "LatticeWarning",
    "load",
    "from_bytes",
]
