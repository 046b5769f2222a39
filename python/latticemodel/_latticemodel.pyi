"""Type stubs of the latticemodel extension module."""

import os
from typing import Any, Callable, Dict, List, Optional, Tuple, Union

import numpy as np
import numpy.typing as npt

_Ids = npt.ArrayLike
_Reals = npt.ArrayLike
_Path = Union[str, "os.PathLike[str]"]

class LatticeFormatError(ValueError):
    """Lattice data that cannot be read: not a lattice stream, another format version, damaged
    bytes, data cut short or values after the lattice."""

class LatticeWarning(UserWarning):
    """Work the model did not do as asked: beams that name a node id never added."""

class Lattice:
    """A 3-D lattice: nodes under 32-bit ids joined by straight beams, each beam with a radius
    at either end. Vertices are node indices, 0 to num_nodes - 1 in the order added."""

    def __init__(self) -> None: ...
    def add_node(self, x: float, y: float, z: float, id: int) -> int:
        """Adds a node at (x, y, z) under id and returns its vertex."""
    def add_nodes(self, ids: _Ids, positions: _Reals) -> None:
        """Adds nodes: ids of shape (N,), positions of shape (N, 3); all checked first."""
    def add_beam(
        self, start_id: int, end_id: int, id: int, start_radius: float, end_radius: float
    ) -> bool:
        """Joins two nodes; False if already joined or (with a LatticeWarning) unknown."""
    def add_beams(self, ids: _Ids, node_ids: _Ids, radii: _Reals) -> npt.NDArray[np.bool_]:
        """Adds beams: ids (B,), node_ids (B, 2), radii (B, 2); returns which were added."""
    @property
    def positions(self) -> npt.NDArray[np.float64]:
        """x, y, z by vertex, shape (num_nodes, 3)."""
    @property
    def node_ids(self) -> npt.NDArray[np.uint32]:
        """Node ids by vertex, shape (num_nodes,)."""
    @property
    def node_radii(self) -> npt.NDArray[np.float64]:
        """Each node's largest beam end radius at it, shape (num_nodes,)."""
    @property
    def beam_ids(self) -> npt.NDArray[np.uint32]:
        """Beam ids in the order added, shape (num_beams,)."""
    @property
    def beam_node_ids(self) -> npt.NDArray[np.uint32]:
        """Start and end node id of each beam, shape (num_beams, 2)."""
    @property
    def beam_vertices(self) -> npt.NDArray[np.int64]:
        """Start and end vertex of each beam, shape (num_beams, 2)."""
    @property
    def radii(self) -> npt.NDArray[np.float64]:
        """Start and end radius of each beam, shape (num_beams, 2)."""
    def beam_arrays(
        self,
    ) -> Tuple[npt.NDArray[np.uint32], npt.NDArray[np.uint32], npt.NDArray[np.int64],
               npt.NDArray[np.float64]]:
        """(beam_ids, beam_node_ids, beam_vertices, radii) from one walk over the beams."""
    @property
    def num_nodes(self) -> int: ...
    @property
    def num_beams(self) -> int: ...
    @property
    def node_sup_id(self) -> int:
        """The largest node id ever added; 0 for an empty lattice."""
    @property
    def beam_sup_id(self) -> int:
        """The largest id of a beam added; 0 without beams."""
    @property
    def min_radius(self) -> float:
        """The smallest beam end radius seen or set; the largest finite float before any."""
    @property
    def max_radius(self) -> float:
        """The largest beam end radius seen; minus the largest finite float before any."""
    @property
    def kind(self) -> str:
        """"plain" or "pattern"."""
    def bounding_box(self) -> Tuple[npt.NDArray[np.float64], npt.NDArray[np.float64]]:
        """(min, max) of the node positions grown by max_radius, each of shape (3,)."""
    def set_min_radius(self, radius: float) -> None:
        """Raises every node and beam end radius below radius to it."""
    def components(self) -> Tuple[npt.NDArray[np.int32], npt.NDArray[np.int32]]:
        """(labels by vertex, sizes by part), parts numbered by their lowest vertex."""
    def node_from_id(self, id: int) -> Optional[int]:
        """The vertex of the newest node under id, or None."""
    def neighbors(self, vertex: int) -> npt.NDArray[np.int64]:
        """The vertices joined to vertex, ascending; IndexError outside [0, num_nodes)."""
    def beam_between(self, id_a: int, id_b: int) -> Optional[Tuple[int, float, float]]:
        """(beam id, radius at id_a, radius at id_b) of the beam joining them, or None."""
    def save(self, path: _Path) -> None:
        """Writes the lattice file; OSError when it cannot be written."""
    def to_bytes(self) -> bytes:
        """The bytes save would write."""

class PatternLattice(Lattice):
    """A lattice that stamps moved copies of its pattern into itself under fresh ids."""

    def __init__(self) -> None: ...
    @property
    def pattern(self) -> Lattice:
        """The pattern, a Lattice of its own."""
    def add_pattern(self, dx: float, dy: float, dz: float) -> None:
        """Stamps one copy of the pattern moved by (dx, dy, dz)."""
    def add_patterns(self, offsets: _Reals) -> None:
        """Stamps one copy per row of offsets, shape (K, 3)."""

def load(path: _Path) -> Lattice:
    """Reads a lattice file into a Lattice or PatternLattice; OSError, LatticeFormatError."""

def from_bytes(data: Union[bytes, bytearray, memoryview]) -> Lattice:
    """Reads a lattice from the bytes of a lattice file; LatticeFormatError."""

# Present where the module was built with the design library: the jobs' reports, each also a
# read-only mapping of the same keys.
class GenerateReport:
    """What generate built."""
    @property
    def cells(self) -> Tuple[int, int, int]:
        """Cells along x, y and z."""
    @property
    def cell(self) -> str:
        """The cell's name."""
    @property
    def stamped(self) -> bool:
        """Whether the cell was stamped."""
    @property
    def nodes(self) -> int:
        """Nodes built."""
    @property
    def beams(self) -> int:
        """Beams built."""
    def as_dict(self) -> Dict[str, Any]:
        """The fields as a dict."""
    def keys(self) -> List[str]:
        """The field names, as a mapping's keys."""
    def items(self) -> Any:
        """(name, value) pairs of the fields."""

class FillReport:
    """What fill built and measured."""
    @property
    def cell(self) -> str:
        """The cell's name."""
    @property
    def triangles(self) -> int:
        """The solid's triangles."""
    @property
    def box_cells(self) -> int:
        """Cells of the box the lattice was generated over."""
    @property
    def nodes(self) -> int:
        """Nodes kept."""
    @property
    def beams(self) -> int:
        """Beams kept."""
    @property
    def parts(self) -> int:
        """Connected parts."""
    @property
    def dropped_parts(self) -> int:
        """Parts largest_part_only left out."""
    @property
    def dropped_nodes(self) -> int:
        """Their nodes."""
    @property
    def dropped_beams(self) -> int:
        """Their beams."""
    @property
    def part_volume(self) -> float:
        """The part's volume."""
    @property
    def solid_volume(self) -> float:
        """The lattice's solid volume, overlaps counted once."""
    @property
    def relative_density(self) -> float:
        """solid_volume over part_volume."""
    def as_dict(self) -> Dict[str, Any]:
        """The fields as a dict."""
    def keys(self) -> List[str]:
        """The field names, as a mapping's keys."""
    def items(self) -> Any:
        """(name, value) pairs of the fields."""

class WeldReport:
    """What weld changed."""
    @property
    def merged_nodes(self) -> int:
        """Nodes merged into others."""
    @property
    def collapsed_beams(self) -> int:
        """Beams whose ends became one node."""
    @property
    def duplicate_beams(self) -> int:
        """Beams repeating a pair, dropped."""
    def as_dict(self) -> Dict[str, Any]:
        """The fields as a dict."""
    def keys(self) -> List[str]:
        """The field names, as a mapping's keys."""
    def items(self) -> Any:
        """(name, value) pairs of the fields."""

class CleanReport:
    """What clean removed."""
    @property
    def zero_length_beams(self) -> int:
        """Zero-length beams."""
    @property
    def dangling_beams(self) -> int:
        """Dangling beams."""
    @property
    def stranded_nodes(self) -> int:
        """Nodes left without beams."""
    @property
    def small_parts(self) -> int:
        """Parts below min_part_nodes."""
    @property
    def small_part_nodes(self) -> int:
        """Their nodes."""
    @property
    def small_part_beams(self) -> int:
        """Their beams."""
    def as_dict(self) -> Dict[str, Any]:
        """The fields as a dict."""
    def keys(self) -> List[str]:
        """The field names, as a mapping's keys."""
    def items(self) -> Any:
        """(name, value) pairs of the fields."""

class VoronoiReport:
    """What voronoi built and measured."""
    @property
    def seeds(self) -> int:
        """Seeds placed."""
    @property
    def radius(self) -> float:
        """The one beam radius."""
    @property
    def reference_volume(self) -> float:
        """The solid's or box's volume."""
    @property
    def strut_volume(self) -> float:
        """The struts' volume, overlaps counted once per beam."""
    @property
    def solid_volume(self) -> float:
        """The lattice's solid volume, overlaps counted once."""
    @property
    def relative_density(self) -> float:
        """solid_volume over reference_volume."""
    @property
    def dangling_beams(self) -> int:
        """Dangling beams removed."""
    @property
    def loose_part_nodes(self) -> int:
        """Nodes of the smaller parts removed."""
    def as_dict(self) -> Dict[str, Any]:
        """The fields as a dict."""
    def keys(self) -> List[str]:
        """The field names, as a mapping's keys."""
    def items(self) -> Any:
        """(name, value) pairs of the fields."""

_Progress = Optional[Callable[[str, int], None]]

def generate(
    cell: str = "bcc",
    cells: Union[int, Tuple[int, int, int]] = 10,
    size: Union[float, Tuple[float, float, float]] = 1.0,
    radius: Optional[float] = None,
    inner_radius: Optional[float] = None,
    origin: Union[float, Tuple[float, float, float]] = 0.0,
    min_radius: Optional[float] = None,
    grade: str = "",
    grade_range: Optional[Tuple[float, float]] = None,
    stamp: bool = False,
    progress: _Progress = None,
    report: bool = False,
) -> Any:
    """A block of unit cells as one joined Lattice (stamp: a PatternLattice); with report,
    (lattice, GenerateReport)."""

def fill(
    solid: Union[Solid, _Path, None] = None,
    cell: Union[UnitCell, str, _Path] = "bcc",
    size: Union[float, Tuple[float, float, float]] = 1.0,
    radius: Optional[float] = None,
    inner_radius: Optional[float] = None,
    origin: Union[float, Tuple[float, float, float]] = 0.0,
    rotation: Union[float, Tuple[float, float, float]] = 0.0,
    min_radius: Optional[float] = None,
    min_length: float = 0.0,
    largest_part_only: bool = False,
    grade: str = "",
    grade_range: Optional[Tuple[float, float]] = None,
    progress: _Progress = None,
    report: bool = False,
    min_stub: float = 0.0,
    *,
    solid_path: Optional[_Path] = None,
) -> Any:
    """A Solid (or the solid of a closed .stl or .3mf file) filled with a trimmed joined lattice
    of a UnitCell (or a cell's name or JSON file); with report, (lattice, FillReport)."""

def weld(
    lattice: Lattice, tolerance: float, progress: _Progress = None
) -> Tuple[Lattice, WeldReport]:
    """Nodes closer than tolerance merged; the new lattice and what changed."""

def clean(
    lattice: Lattice,
    remove_zero_length: bool = True,
    zero_length: float = 0.0,
    dangling: str = "keep",
    min_part_nodes: int = 0,
    progress: _Progress = None,
) -> Tuple[Lattice, CleanReport]:
    """Zero-length and dangling beams and small parts removed; the new lattice and counts."""

def measures(lattice: Lattice, solid_volume: Optional[float] = None) -> Dict[str, Any]:
    """Lengths, valences, strut volume, box and relative density."""

def conform(
    mesh_path: Optional[_Path] = None,
    cell: str = "bcc",
    cylinder: Optional[Tuple[float, float, float]] = None,
    sphere: Optional[Tuple[float, float]] = None,
    slab: Optional[Tuple[str, str]] = None,
    rect: Optional[Tuple[float, float, float, float]] = None,
    cells: Optional[Tuple[int, ...]] = None,
    radius: Optional[float] = None,
    inner_radius: Optional[float] = None,
    scale_radius: bool = False,
    min_radius: Optional[float] = None,
    grids: Optional[Tuple[_Reals, _Reals]] = None,
    grade: Optional[str] = None,
    grade_range: Optional[Tuple[float, float]] = None,
    progress: _Progress = None,
) -> Lattice:
    """The cell mapped into every hexahedron of a mesh file, a cylinder, a sphere shell, a slab or
    the space between two matching quad grids."""

class ExportReport:
    """What export wrote."""
    @property
    def output(self) -> str:
        """The file written."""
    @property
    def format(self) -> str:
        """'3mf', 'vtk' or 'svg'."""
    @property
    def nodes(self) -> int:
        """Nodes written."""
    @property
    def beams(self) -> int:
        """Beams written (3MF: without left_out_beams)."""
    @property
    def left_out_beams(self) -> int:
        """3MF: beams with both ends at one node, left out."""
    @property
    def checked(self) -> bool:
        """Whether the picture shows a printer profile's findings."""
    @property
    def profile(self) -> str:
        """The checked profile's name."""
    @property
    def passed(self) -> bool:
        """With a check: whether no rule is broken."""
    @property
    def flagged_beams(self) -> int:
        """With a check: beams drawn in a rule's colour."""

def export(
    lattice: Lattice,
    path: _Path,
    format: Optional[str] = None,
    svg_width: int = 960,
    azimuth: float = 45.0,
    elevation: float = 35.26438968275465,
    check: Optional[_Path] = None,
    build_direction: Optional[Tuple[float, float, float]] = None,
    name: str = "",
    progress: _Progress = None,
) -> ExportReport:
    """The lattice written as a 3MF beam lattice, a VTK grid or an SVG picture, as the lattice
    tool's export writes it."""

class ViewReport:
    """What view wrote."""
    @property
    def output(self) -> str:
        """The page written."""
    @property
    def nodes(self) -> int:
        """Nodes drawn."""
    @property
    def beams(self) -> int:
        """Beams drawn."""
    @property
    def solid_triangles(self) -> int:
        """Triangles of the solid drawn beside the lattice."""
    @property
    def checked(self) -> bool:
        """Whether the page shows a printer profile's findings."""
    @property
    def profile(self) -> str:
        """The checked profile's name."""
    @property
    def passed(self) -> bool:
        """With a check: whether no rule is broken."""

def view(
    lattice: Lattice,
    path: _Path,
    check: Optional[_Path] = None,
    build_direction: Optional[Tuple[float, float, float]] = None,
    solid: Optional[_Path] = None,
    title: str = "",
    progress: _Progress = None,
) -> ViewReport:
    """The lattice drawn as one HTML page to turn and zoom in a browser, as the lattice tool's
    view draws it."""

def voronoi(
    solid_path: Optional[_Path] = None,
    box: Optional[Tuple[float, float, float, float, float, float]] = None,
    spacing: float = 1.0,
    spacing_expr: Optional[str] = None,
    seed: int = 1,
    density: Optional[float] = None,
    radius: Optional[float] = None,
    delaunay: bool = False,
    progress: _Progress = None,
) -> Tuple[Lattice, VoronoiReport]:
    """A stochastic lattice along the Voronoi (or Delaunay) edges of seeds in a solid or box."""

# Present where the module was built with the mesh library.
class MeshReport:
    """What the mesh job built and measured (voxel_size and surface_area are the keys to use)."""
    @property
    def input(self) -> str:
        """The lattice file meshed (empty for a lattice in memory)."""
    @property
    def output(self) -> str:
        """The mesh file written (empty when none was)."""
    @property
    def format(self) -> str:
        """What was written: binary STL, 3MF mesh, ... (empty when nothing was)."""
    @property
    def nodes(self) -> int:
        """The lattice's nodes."""
    @property
    def beams(self) -> int:
        """The lattice's beams."""
    @property
    def voxel_size(self) -> float:
        """The voxel edge used."""
    @property
    def voxel(self) -> float:
        """The same as voxel_size, the key to use."""
    @property
    def estimated_bytes(self) -> int:
        """The peak estimated before rasterising."""
    @property
    def untiled_bytes(self) -> int:
        """The bytes of meshing the whole field at once."""
    @property
    def budget_bytes(self) -> int:
        """The bytes the work was allowed."""
    @property
    def active_voxels(self) -> int:
        """Voxels of the narrow band."""
    @property
    def field_bytes(self) -> int:
        """Bytes of the largest tile's field."""
    @property
    def tiles(self) -> int:
        """Tiles meshed."""
    @property
    def tile_voxels(self) -> int:
        """A tile's edge in voxels."""
    @property
    def concurrent_tiles(self) -> int:
        """Tiles meshed at once."""
    @property
    def triangles(self) -> int:
        """The mesh's triangles."""
    @property
    def extracted_triangles(self) -> int:
        """Triangles extracted before shells were dropped and decimation."""
    @property
    def volume(self) -> float:
        """The mesh's enclosed volume."""
    @property
    def surface_area(self) -> float:
        """The mesh's surface area."""
    @property
    def area(self) -> float:
        """The same as surface_area, the key to use."""
    @property
    def density_reference(self) -> str:
        """'part' or 'node box': what the density is taken against."""
    @property
    def reference_volume(self) -> float:
        """The volume the density is taken against."""
    @property
    def solid_volume(self) -> float:
        """The lattice's solid (the round cones' union, overlaps counted once)."""
    @property
    def relative_density(self) -> float:
        """solid_volume over reference_volume: the one relative density."""
    @property
    def meshed_density(self) -> float:
        """The mesh's volume over reference_volume."""
    @property
    def closed_manifold(self) -> bool:
        """Whether the mesh is closed and manifold."""
    @property
    def check(self) -> str:
        """The mesh check in words."""
    @property
    def shells(self) -> int:
        """The mesh's shells."""
    @property
    def adaptivity(self) -> float:
        """The adaptivity the extraction used."""
    @property
    def max_error(self) -> float:
        """The decimation's bound (0: not decimated)."""
    @property
    def measured_error(self) -> float:
        """The largest distance from the surface measured."""
    @property
    def balance_shift(self) -> float:
        """The largest move of the volume balance."""
    @property
    def dropped_pieces(self) -> int:
        """Separate pieces dropped."""
    @property
    def dropped_piece_volume(self) -> float:
        """Their volume."""
    @property
    def filled_voids(self) -> int:
        """Enclosed voids filled."""
    @property
    def filled_void_volume(self) -> float:
        """Their volume."""
    @property
    def voids(self) -> List[float]:
        """The volume of every enclosed void left, largest first."""
    @property
    def left_out_beams(self) -> int:
        """Beams a 3MF beam lattice could not hold."""
    @property
    def warnings(self) -> List[str]:
        """Lines warning of the part's reader, beams left out and shells."""
    def as_dict(self) -> Dict[str, Any]:
        """The fields as a dict."""
    def keys(self) -> List[str]:
        """The field names."""
    def items(self) -> Any:
        """(name, value) pairs."""

class Mesh:
    """vertices, triangles and report; unpacks as vertices, triangles, report = mesh."""
    @property
    def vertices(self) -> Any:
        """float32 (V, 3): the vertices."""
    @property
    def triangles(self) -> Any:
        """uint32 (T, 3): vertex indices."""
    @property
    def report(self) -> MeshReport:
        """The MeshReport of the job."""

def mesh(
    lattice: Lattice,
    voxel: float = 0.0,
    half_width: float = 3.0,
    adaptivity: float = 0.1,
    node_spheres: bool = True,
    memory_limit: int = 0,
    solid_volume: float = 0.0,
    with_report: bool = True,
    max_error: float = 0.25,
    part_vertices: Optional[_Reals] = None,
    part_triangles: Optional[_Ids] = None,
    skin_thickness: float = 0.0,
    drain_holes: int = 0,
    drain_diameter: float = 0.0,
    build_direction: Tuple[float, float, float] = (0.0, 0.0, 1.0),
    tiled: bool = True,
    tile_voxels: int = 0,
    min_piece_volume: float = 0.0,
    min_void_volume: float = 0.0,
    part: Optional[_Path] = None,
    progress: _Progress = None,
) -> Mesh:
    """The lattice's solid as one closed triangle mesh: vertices, triangles and report."""

def mesh_file(
    input: _Path,
    output: _Path,
    beam_lattice: bool = False,
    voxel: float = 0.0,
    half_width: float = 3.0,
    adaptivity: float = 0.1,
    node_spheres: bool = True,
    memory_limit: int = 0,
    solid_volume: float = 0.0,
    max_error: float = 0.25,
    skin_thickness: float = 0.0,
    drain_holes: int = 0,
    drain_diameter: float = 0.0,
    build_direction: Tuple[float, float, float] = (0.0, 0.0, 1.0),
    tiled: bool = True,
    tile_voxels: int = 0,
    min_piece_volume: float = 0.0,
    min_void_volume: float = 0.0,
    part: Optional[_Path] = None,
    progress: _Progress = None,
) -> MeshReport:
    """`lattice mesh`: the lattice file meshed and written to output; its report."""

def stl_bytes(vertices: _Reals, triangles: _Ids, header: str = "") -> bytes:
    """The bytes of a binary STL file of the mesh."""

# Present where the module was built with the check library.
class CheckResult:
    """What check found: the summary and per-beam and per-node flags."""
    @property
    def passed(self) -> bool:
        """Whether no rule is broken."""
    @property
    def counts(self) -> Dict[str, int]:
        """Rule name -> the beams, nodes or (floating_part) parts that break it."""
    @property
    def rules(self) -> List[str]:
        """The rule names, rules[i] being flag bit 1 << i."""
    @property
    def parts(self) -> int:
        """The lattice's connected parts."""
    @property
    def profile(self) -> str:
        """The printer profile's name."""
    @property
    def build_direction(self) -> Tuple[float, float, float]:
        """The unit build direction used."""
    @property
    def beam_flags(self) -> npt.NDArray[np.uint8]:
        """uint8 per beam: its rules' bits."""
    @property
    def node_flags(self) -> npt.NDArray[np.uint8]:
        """uint8 per node: its rules' bits."""
    @property
    def beam_angles(self) -> npt.NDArray[np.float32]:
        """float32 per beam: its angle to the build plate in degrees."""
    @property
    def as_built_diameters(self) -> npt.NDArray[np.float32]:
        """float32 per beam: its thinner end's diameter as built."""
    @property
    def trapped_voids(self) -> Optional[List[float]]:
        """With a skin: each enclosed void's volume, largest first; None without one."""
    @property
    def drain_hole_too_small(self) -> bool:
        """Whether drain holes were asked for under the profile's smallest."""
    def beams_breaking(self, rule: str) -> npt.NDArray[np.bool_]:
        """bool per beam: whether it breaks the rule named."""
    def nodes_breaking(self, rule: str) -> npt.NDArray[np.bool_]:
        """bool per node: whether it breaks the rule named."""
    def summary_json(self) -> str:
        """The summary as `lattice check --json` prints it."""

def check(
    lattice: Lattice,
    profile: Union[_Path, Dict[str, Any]],
    build_direction: Optional[Tuple[float, float, float]] = None,
    plate_tolerance: float = 1e-3,
    skin: Optional[Tuple[_Reals, _Ids]] = None,
    skin_thickness: float = 0.0,
    drain_holes: int = 0,
    drain_diameter: float = 0.0,
    voxel: float = 0.0,
    progress: _Progress = None,
) -> CheckResult:
    """The lattice checked against a printer profile (a JSON file's path or a dict)."""
# Present where the module was built with the mechanics library.
class StiffnessResult:
    """What stiffness found: its load case's figures, the solver, arrays per node and beam."""

    @property
    def case(self) -> str:
        """'axial', 'periodic' or 'custom'."""
    @property
    def solver(self) -> str:
        """The linear solver chosen."""
    @property
    def iterations(self) -> int:
        """Conjugate-gradient iterations (0 for the direct solver)."""
    @property
    def unknowns(self) -> int:
        """Unknowns of the system solved."""
    @property
    def factor_bytes(self) -> int:
        """Bytes of the Cholesky factor."""
    @property
    def ranks(self) -> List[Dict[str, int]]:
        """PETSc solvers: each process's first_row, rows, matrix_entries and peak_bytes."""
    @property
    def relative_density(self) -> float:
        """The beams' union over the part's volume or the nodes' box (as `info` gives it)."""
    @property
    def solid_volume(self) -> float:
        """The volume of the beams' union."""
    @property
    def mass(self) -> float:
        """The solid's volume times the density."""
    @property
    def effective_modulus(self) -> float:
        """Axial case: E*."""
    @property
    def poisson_ratio(self) -> Tuple[float, float]:
        """Axial case: Poisson's ratio towards the two lateral axes."""
    @property
    def reaction(self) -> float:
        """Axial case: total force on the moved face along the axis."""
    @property
    def specific_stiffness(self) -> float:
        """Axial case: E* over the mass."""
    @property
    def stiffness_matrix(self) -> npt.NDArray[np.float64]:
        """Periodic case: the 6 x 6 effective elasticity matrix."""
    @property
    def youngs_moduli(self) -> Tuple[float, float, float]:
        """Periodic case: E* along x, y, z."""
    @property
    def shear_moduli(self) -> Tuple[float, float, float]:
        """Periodic case: G* in yz, xz, xy."""
    @property
    def poisson_ratios(self) -> Tuple[float, ...]:
        """Periodic case: nu* xy, xz, yx, yz, zx, zy."""
    @property
    def zener_ratio(self) -> float:
        """Periodic case: 2 C44 / (C11 - C12)."""
    @property
    def applied(self) -> Tuple[float, ...]:
        """Custom case: total applied force and moment."""
    @property
    def reactions(self) -> Tuple[float, ...]:
        """Custom case: total reaction force and moment."""
    @property
    def imbalance(self) -> float:
        """Largest relative imbalance of the nodal forces."""
    @property
    def max_displacement(self) -> float:
        """Largest node displacement."""
    @property
    def max_von_mises(self) -> float:
        """Largest von Mises stress at a beam end."""
    @property
    def max_utilisation(self) -> Optional[float]:
        """Largest von Mises stress over the yield stress, or None."""
    @property
    def node_displacement(self) -> npt.NDArray[np.float64]:
        """Displacement by vertex, (num_nodes, 3)."""
    @property
    def node_rotation(self) -> npt.NDArray[np.float64]:
        """Rotation by vertex, (num_nodes, 3)."""
    @property
    def node_force(self) -> npt.NDArray[np.float64]:
        """Force and moment on each vertex from supports and loads, (num_nodes, 6)."""
    @property
    def beam_end_forces(self) -> npt.NDArray[np.float64]:
        """Per beam and end: N, Vy, Vz, T, My, Mz in the beam's axes, (num_beams, 2, 6)."""
    @property
    def beam_von_mises(self) -> npt.NDArray[np.float64]:
        """Largest von Mises stress of each beam, (num_beams,)."""
    @property
    def beam_utilisation(self) -> Optional[npt.NDArray[np.float64]]:
        """Each beam's von Mises stress over the yield stress, or None."""
    @property
    def buckling_factors(self) -> List[float]:
        """The lowest linear buckling load factors found, ascending."""
    @property
    def buckling_modes(self) -> npt.NDArray[np.float64]:
        """Each buckling mode's displacement by vertex, (modes, num_nodes, 3)."""
    def summary_json(self, per_beam: bool = False) -> str:
        """The figures as `lattice stiffness --json` prints them."""

def stiffness(
    lattice: Lattice,
    modulus: float,
    poisson: float,
    density: float = 1.0,
    axis: str = "z",
    strain: float = 0.01,
    periodic: bool = False,
    loads: Optional[_Path] = None,
    euler_bernoulli: bool = False,
    solver: str = "auto",
    yield_stress: Optional[float] = None,
    memory_limit: int = 0,
    buckling: int = 0,
    part_volume: Optional[float] = None,
    output: Optional[_Path] = None,
    progress: _Progress = None,
) -> StiffnessResult:
    """The lattice solved as a 3-D frame: axial, periodic or from a JSON load file."""

class DeckReport:
    """What calculix_deck wrote."""
    @property
    def output(self) -> str:
        """The deck's path."""
    @property
    def beams(self) -> int:
        """Beams written."""
    @property
    def elements_per_beam(self) -> int:
        """B32 elements each beam is written as."""
    @property
    def case(self) -> str:
        """'axial case along X' or 'loads of FILE'."""

def calculix_deck(
    lattice: Lattice,
    path: _Path,
    modulus: float = 1.0,
    poisson: float = 0.3,
    density: float = 1.0,
    axis: str = "z",
    strain: float = 0.01,
    loads: Optional[_Path] = None,
    elements_per_beam: int = 4,
    progress: _Progress = None,
) -> DeckReport:
    """The frame problem as a CalculiX deck, as `lattice export -o MODEL.inp` writes it."""

# Present where the module was built with the design library.
class Solid:
    """The solid a closed triangle mesh bounds: inside and distance queries, volume, bounds."""

    def __init__(self, path: _Path) -> None:
        """Reads the solid from an .stl or .3mf file."""
    @staticmethod
    def from_arrays(vertices: _Reals, triangles: _Ids) -> "Solid":
        """The solid of vertices (V, 3) and triangles (T, 3) of vertex indices."""
    def inside(self, points: _Reals) -> npt.NDArray[np.bool_]:
        """Whether each point (N, 3) lies inside, by the winding number: shape (N,)."""
    def distance(self, points: _Reals, signed: bool = True) -> npt.NDArray[np.float64]:
        """Distance of each point (N, 3) to the surface, negative inside when signed."""
    @property
    def volume(self) -> float:
        """The volume the surface encloses."""
    @property
    def bounds(self) -> Tuple[npt.NDArray[np.float64], npt.NDArray[np.float64]]:
        """(min, max) of the box around the triangles, each of shape (3,)."""
    @property
    def num_triangles(self) -> int:
        """The number of triangles."""
    @property
    def source(self) -> str:
        """The file's path, or "the arrays"."""

class UnitCell:
    """One cell's strut pattern: nodes in unit coordinates and beams between them."""

    def __init__(self, name: str) -> None:
        """The built-in cell of that name."""
    @staticmethod
    def from_json(text: str, source: str = "the JSON text") -> "UnitCell":
        """The cell the JSON text describes."""
    @staticmethod
    def from_file(path: _Path) -> "UnitCell":
        """The cell in the JSON file at path."""
    @staticmethod
    def built_in_names() -> List[str]:
        """The built-in cells' names."""
    @property
    def name(self) -> str:
        """The cell's name, control characters escaped."""
    @property
    def denominator(self) -> int:
        """Steps per cell edge of the node positions."""
    @property
    def nodes(self) -> npt.NDArray[np.float64]:
        """Node positions in unit coordinates, shape (N, 3)."""
    @property
    def node_steps(self) -> npt.NDArray[np.int32]:
        """Node positions in steps of 1 / denominator, shape (N, 3)."""
    @property
    def beams(self) -> npt.NDArray[np.uint32]:
        """Start and end node index of each beam, shape (B, 2)."""
    @property
    def node_radii(self) -> npt.NDArray[np.float64]:
        """The cell's radius at each node, NaN where none, shape (N,)."""
    @property
    def corners(self) -> npt.NDArray[np.bool_]:
        """Whether each node is a cube corner, shape (N,)."""
