"""Type stubs of the latticemodel package: the extension's names, and write_stl."""

import os
from typing import Union

import numpy.typing as npt

from ._latticemodel import *

def write_stl(
    path: Union[str, "os.PathLike[str]"],
    vertices: npt.ArrayLike,
    triangles: npt.ArrayLike,
    header: str = "",
) -> None:
    """Writes the mesh to path as a binary STL file (where the mesh functions exist)."""
