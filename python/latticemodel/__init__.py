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

import os as _os
import stat as _stat
import tempfile as _tempfile

from . import _latticemodel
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

# The design, mesh, check and mechanics functions exist where the module was built with those
# libraries.
_OPTIONAL = ("generate", "fill", "weld", "clean", "measures", "mesh", "stl_bytes", "check",
             "CheckResult", "conform", "voronoi", "stiffness", "StiffnessResult",
             "GenerateReport", "FillReport", "WeldReport", "CleanReport", "VoronoiReport")
_OPTIONAL += ("Mesh", "MeshReport", "mesh_file")
_OPTIONAL += ("Solid", "UnitCell")
_OPTIONAL += ("export", "ExportReport", "view", "ViewReport")
_OPTIONAL += ("calculix_deck", "DeckReport")
for _name in _OPTIONAL:
    if hasattr(_latticemodel, _name):
        globals()[_name] = getattr(_latticemodel, _name)
        __all__.append(_name)

if hasattr(_latticemodel, "stl_bytes"):

    def write_stl(path, vertices, triangles, header=""):
        """Writes the mesh (vertices (V, 3), triangles (T, 3)) to path as a binary STL file,
        beside it first and then renamed into place, so that a failure leaves an existing file
        as it was. The file gets the mode of the regular file it replaces, or else the mode a new
        file gets under the umask, as the lattice tool's files do."""
        data = _latticemodel.stl_bytes(vertices, triangles, header)
        folder = _os.path.dirname(_os.path.abspath(_os.fspath(path)))
        try:
            older = _os.stat(path)
            mode = older.st_mode & 0o7777 if _stat.S_ISREG(older.st_mode) else None
        except OSError:
            mode = None
        if mode is None:
            mask = _os.umask(0)
            _os.umask(mask)
            mode = 0o666 & ~mask
        handle, temporary = _tempfile.mkstemp(dir=folder, suffix=".tmp")
        try:
            _os.fchmod(handle, mode)
            with _os.fdopen(handle, "wb") as out:
                out.write(data)
                out.flush()
                _os.fsync(out.fileno())
            _os.replace(temporary, path)
        except BaseException:
            _os.unlink(temporary)
            raise

    __all__.append("write_stl")
