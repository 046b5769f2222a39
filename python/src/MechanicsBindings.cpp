/*
 * Exposes the frame solve and the CalculiX deck export to Python as the functions stiffness and
 * calculix_deck, each with its own result class. Both gather the Python arguments into an options
 * struct, take read access to the lattice, and run the job inside PythonProgress::Run, handing the
 * job that same object as its interrupter. The array getters of the stiffness result copy flat
 * vectors into numpy arrays whose shapes mostly follow from the vectors' lengths. Bind also
 * creates the PETSc session at import, and an exit handler ends it.
 */
#include "MechanicsBindings.h"

#include "LatticeAccess.h"
#include "LatticeHandle.h"
#include "PythonErrors.h"
#include "PythonProgress.h"

#include "CalculixDeckJob.h"
#include "LatticeNBModel.h"
#include "MechanicsError.h"
#include "MechanicsResult.h"
#include "ParallelSession.h"
#include "ResultWriter.h"
#include "SettingNames.h"
#include "StiffnessJob.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace py = pybind11;
using namespace LatticeMechanics;

namespace {

// A numpy copy of values shaped as shape.
py::array_t<double> ArrayOf(const std::vector<double>& values,
                            const std::vector<py::ssize_t>& shape) {
  // The array is allocated uninitialised and in C order, so the product of shape has to equal
  // values.size(): too few values would leave garbage at the end, too many would be written past
  // it.
  py::array_t<double> array(shape);
  std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

// N is deduced from the field's type, so the tuple's length follows the array and no call has to
// state it.
template <std::size_t N>
py::tuple TupleOf(const std::array<double, N>& values) {
  py::tuple tuple(N);
  for (std::size_t i = 0; i < N; ++i) {
    tuple[i] = values[i];
  }
  return tuple;
}

// PETSc's session, kept for the interpreter's life and ended at its exit.
ParallelSession* Session = nullptr;

// Runs on the calling thread's arguments in a fixed order: options, settings, read access, then
// the solve and the optional file. The result is returned by value, so the Python object does not
// depend on the lattice staying unchanged afterwards.
MechanicsResult Stiffness(const LatticeHandle& lattice, double modulus, double poisson,
                          double density, const std::string& axis, double strain, bool periodic,
                          const std::optional<std::filesystem::path>& loads, bool eulerBernoulli,
                          const std::string& solver, std::optional<double> yieldStress,
                          std::uint64_t memoryLimit, unsigned buckling,
                          std::optional<double> partVolume,
                          const std::optional<std::filesystem::path>& output,
                          const py::object& progress) {
  LatticeJobs::StiffnessOptions options;
  options.Modulus = modulus;
  options.Poisson = poisson;
  options.Density = density;
  options.Axis = axis;
  options.Strain = strain;
  options.Periodic = periodic;
  // A missing path is passed on as an empty string. For Output, that is what the test inside the
  // lambda relies on, so an explicitly empty path counts as no output too.
  options.Loads = loads ? loads->string() : "";
  options.EulerBernoulli = eulerBernoulli;
  options.Solver = solver;
  options.YieldStress = yieldStress;
  options.MemoryLimit = memoryLimit;
  options.Buckling = buckling;
  options.PartVolume = partVolume;
  options.Output = output ? output->string() : "";
  // Done before the access is taken, so an exception for a bad setting leaves the lattice's use
  // counts untouched.
  const MechanicsSettings settings = LatticeJobs::StiffnessSettings(options);
  // A named object, because the access has to last until the function returns; a temporary would
  // end with its statement. It is declared before interrupter and is therefore destroyed after it.
  const LatticeAccess access(lattice, LatticeAccess::Mode::Read);
  PythonProgress interrupter(progress);
  // Capturing by reference works because Run hands back the lambda's result, so the lambda has
  // finished before the locals it uses go away.
  return interrupter.Run([&] {
    MechanicsResult result = LatticeJobs::SolveStiffness(lattice.Model(), settings, interrupter);
    // Written under the same read access as the solve, so the file describes the lattice that was
    // solved. If writing throws, the caller gets the exception and not the result.
    if (!options.Output.empty()) {
      LatticeJobs::WriteStiffness(lattice.Model(), result, options.Output);
    }
    return result;
  });
}

// Takes the same steps as Stiffness, except that the options go to WriteDeck as they are, so
// whatever it rejects is reported from inside Run, with the read access already held.
LatticeJobs::DeckReport Deck(const LatticeHandle& lattice, const std::filesystem::path& output,
                             double modulus, double poisson, double density,
                             const std::string& axis, double strain,
                             const std::optional<std::filesystem::path>& loads, int elementsPerBeam,
                             const py::object& progress) {
  LatticeJobs::DeckOptions options;
  options.Output = output.string();
  options.Modulus = modulus;
  options.Poisson = poisson;
  options.Density = density;
  options.Axis = axis;
  options.Strain = strain;
  options.Loads = loads ? loads->string() : "";
  options.ElementsPerBeam = elementsPerBeam;
  const LatticeAccess access(lattice, LatticeAccess::Mode::Read);
  PythonProgress interrupter(progress);
  return interrupter.Run(
      [&] { return LatticeJobs::WriteDeck(lattice.Model(), options, interrupter); });
}

} // namespace

// The order matters to pybind11: a class is registered before the function that returns it, so
// that the function's generated signature shows the Python name, and default arguments are
// converted to Python objects while the function is being defined.
void MechanicsBindings::Bind(py::module_& module) {
  // pybind11 tries the translators registered last first, so this one is consulted before those
  // registered earlier in the module's set-up.
  PythonErrors::TranslateToValueError<MechanicsError>();

  // No constructor is bound, so Python code gets instances from stiffness and cannot make its own.
  // The getters for the axial, periodic and custom cases do not look at Case; a caller reads case
  // first to know which group applies. Array getters build a new array on each access, so changing
  // one leaves the result as it was, and a loop should fetch the array once beforehand.
  py::class_<MechanicsResult>(module, "StiffnessResult", R"doc(
What stiffness found: the figures of its load case, the solver it chose, and numpy arrays per
node and per beam.
)doc")
      .def_property_readonly(
          "case", [](const MechanicsResult& r) { return SettingNames::CaseName(r.Case); },
          "'axial', 'periodic' or 'custom'.")
      .def_readonly("solver", &MechanicsResult::Solver, "The linear solver chosen.")
      .def_readonly("iterations", &MechanicsResult::Iterations,
                    "Conjugate-gradient iterations (0 for the direct solver).")
      .def_property_readonly(
          "unknowns", [](const MechanicsResult& r) { return r.Memory.Unknowns; },
          "Unknowns of the system solved.")
      .def_property_readonly(
          "factor_bytes", [](const MechanicsResult& r) { return r.Memory.DirectBytes; },
          "Bytes of the Cholesky factor (CHOLMOD's count, or the estimate).")
      .def_property_readonly(
          "ranks",
          [](const MechanicsResult& r) {
            // Built as plain lists and dicts, so RankShare needs no Python class. The keys are
            // part of the Python interface; with no ranks the list is simply empty.
            py::list ranks;
            for (const RankShare& share : r.Ranks) {
              ranks.append(py::dict(py::arg("first_row") = share.FirstRow,
                                    py::arg("rows") = share.Rows,
                                    py::arg("matrix_entries") = share.MatrixEntries,
                                    py::arg("peak_bytes") = share.PeakBytes));
            }
            return ranks;
          },
          "PETSc solvers: each process's rows, matrix entries and peak memory (empty for the "
          "direct solver).")
      .def_readonly("relative_density", &MechanicsResult::RelativeDensity,
                    "The beams' union over the part's volume (part_volume) or the nodes' box: "
                    "the relative density `info` gives.")
      .def_readonly("solid_volume", &MechanicsResult::SolidVolume,
                    "The volume of the beams' union.")
      .def_readonly("mass", &MechanicsResult::Mass, "The solid's volume times the density.")
      .def_property_readonly(
          "effective_modulus", [](const MechanicsResult& r) { return r.Axial.EffectiveModulus; },
          "Axial case: E*, the reaction over the area across the axis over the strain.")
      .def_property_readonly(
          "poisson_ratio",
          [](const MechanicsResult& r) {
            // The loaded axis is skipped: for a load along y, the first entry is towards x and the
            // second towards z.
            return py::make_tuple(r.Axial.PoissonRatio[0], r.Axial.PoissonRatio[1]);
          },
          "Axial case: Poisson's ratio towards the two lateral axes, in x, y, z order.")
      .def_property_readonly(
          "reaction", [](const MechanicsResult& r) { return r.Axial.Reaction; },
          "Axial case: the total force on the moved face along the axis.")
      .def_property_readonly(
          "specific_stiffness", [](const MechanicsResult& r) { return r.Axial.SpecificStiffness; },
          "Axial case: E* over the mass.")
      .def_property_readonly(
          "stiffness_matrix",
          [](const MechanicsResult& r) {
            // ArrayOf takes a vector, hence the copy. The 36 values are read row by row: element
            // [3, 3], the yz shear term, is value 3 * 6 + 3 = 21.
            return ArrayOf(
                std::vector<double>(r.Periodic.Stiffness.begin(), r.Periodic.Stiffness.end()),
                {6, 6});
          },
          "Periodic case: the 6 x 6 effective elasticity matrix (xx, yy, zz, yz, xz, xy).")
      .def_property_readonly(
          "youngs_moduli",
          [](const MechanicsResult& r) { return TupleOf(r.Periodic.YoungsModulus); },
          "Periodic case: E* along x, y and z.")
      .def_property_readonly(
          "shear_moduli", [](const MechanicsResult& r) { return TupleOf(r.Periodic.ShearModulus); },
          "Periodic case: G* in yz, xz and xy.")
      .def_property_readonly(
          "poisson_ratios",
          [](const MechanicsResult& r) { return TupleOf(r.Periodic.PoissonRatio); },
          "Periodic case: nu* xy, xz, yx, yz, zx, zy.")
      .def_property_readonly(
          "zener_ratio", [](const MechanicsResult& r) { return r.Periodic.ZenerRatio; },
          "Periodic case: 2 C44 / (C11 - C12).")
      .def_property_readonly(
          "applied", [](const MechanicsResult& r) { return TupleOf(r.Custom.Applied); },
          "Custom case: total applied force and moment about the origin.")
      .def_property_readonly(
          "reactions", [](const MechanicsResult& r) { return TupleOf(r.Custom.Reaction); },
          "Custom case: total reaction force and moment about the origin.")
      .def_readonly("imbalance", &MechanicsResult::Imbalance,
                    "Largest relative imbalance of the nodal forces (equilibrium's check).")
      .def_readonly("max_displacement", &MechanicsResult::MaxDisplacement,
                    "Largest node displacement.")
      .def_readonly("max_von_mises", &MechanicsResult::MaxVonMises,
                    "Largest von Mises stress at a beam end.")
      .def_readonly("max_utilisation", &MechanicsResult::MaxUtilisation,
                    "Largest von Mises stress over the yield stress, or None.")
      .def_property_readonly(
          "node_displacement",
          [](const MechanicsResult& r) {
            // Three values per node: 12 values give shape (4, 3). An empty vector gives (0, 3),
            // which still has two dimensions, so column indexing keeps working.
            return ArrayOf(r.NodeDisplacement,
                           {static_cast<py::ssize_t>(r.NodeDisplacement.size() / 3), 3});
          },
          "Displacement by vertex, shape (num_nodes, 3).")
      .def_property_readonly(
          "node_rotation",
          [](const MechanicsResult& r) {
            // Same layout as node_displacement, so row i of both arrays belongs to the same
            // vertex.
            return ArrayOf(r.NodeRotation,
                           {static_cast<py::ssize_t>(r.NodeRotation.size() / 3), 3});
          },
          "Rotation by vertex, shape (num_nodes, 3).")
      .def_property_readonly(
          "node_force",
          [](const MechanicsResult& r) {
            // Six values per node, the force in columns 0 to 2 and the moment in columns 3 to 5;
            // 24 values give four rows.
            return ArrayOf(r.NodeForce, {static_cast<py::ssize_t>(r.NodeForce.size() / 6), 6});
          },
          "Force and moment the supports and loads put on each vertex, shape (num_nodes, 6).")
      .def_property_readonly(
          "beam_end_forces",
          [](const MechanicsResult& r) {
            // Twelve values per beam, six for the start and then six for the end. The torsion at
            // the end of beam 2 is element [2, 1, 3], which is value 2 * 12 + 6 + 3 = 33.
            return ArrayOf(r.BeamEndForces,
                           {static_cast<py::ssize_t>(r.BeamEndForces.size() / 12), 2, 6});
          },
          "Per beam and end (start, end): axial force, two shear forces, torsion and two "
          "bending moments in the beam's axes, shape (num_beams, 2, 6).")
      .def_property_readonly(
          "beam_von_mises",
          [](const MechanicsResult& r) {
            // The braces make a shape with one entry, so the array has one dimension with a value
            // per beam.
            return ArrayOf(r.BeamVonMises, {static_cast<py::ssize_t>(r.BeamVonMises.size())});
          },
          "Largest von Mises stress of each beam, shape (num_beams,).")
      .def_property_readonly(
          "beam_utilisation",
          [](const MechanicsResult& r) -> py::object {
            // The return type is spelled out as py::object because the two branches return
            // different types. Emptiness is the only sign tested, so a result without beams gives
            // None as well.
            if (r.BeamUtilisation.empty()) {
              return py::none();
            }
            return ArrayOf(r.BeamUtilisation, {static_cast<py::ssize_t>(r.BeamUtilisation.size())});
          },
          "Each beam's von Mises stress over the yield stress, or None.")
      .def_readonly("buckling_factors", &MechanicsResult::BucklingFactors,
                    "The lowest linear buckling load factors found, ascending.")
      .def_property_readonly(
          "buckling_modes",
          [](const MechanicsResult& r) {
            const auto modes = static_cast<py::ssize_t>(r.BucklingModes.size());
            // The node count comes from the displacements and not from the modes, so without any
            // modes the shape is still (0, num_nodes, 3).
            const auto nodes = static_cast<py::ssize_t>(r.NodeDisplacement.size() / 3);
            // Allocated once for all modes, which are then laid end to end; each mode has to hold
            // exactly 3 * nodes values or the ones after it would be shifted.
            py::array_t<double> array({modes, nodes, py::ssize_t{3}});
            double* data = array.mutable_data();
            for (const std::vector<double>& mode : r.BucklingModes) {
              // std::copy returns the position after the last value written, which is where the
              // next mode starts. With 4 nodes, mode 2 starts at value 2 * 4 * 3 = 24.
              data = std::copy(mode.begin(), mode.end(), data);
            }
            return array;
          },
          "Each buckling mode's displacement by vertex, largest component 1, shape (modes, "
          "num_nodes, 3).")
      .def(
          "summary_json",
          [](const MechanicsResult& r, bool perBeam) { return ResultWriter::ToJson(r, perBeam); },
          py::arg("per_beam") = false,
          "The figures as `lattice stiffness --json` prints them (with per_beam, as "
          "--per-beam adds the per-node and per-beam arrays).");

  // The library's defaults.
  const MechanicsSettings defaults;
  // Held by a plain pointer and not as a static object, whose destructor would run at a point in
  // process shutdown that Python does not control. Created while the module is imported, it exists
  // before any call to stiffness.
  Session = new ParallelSession();
  // atexit runs its callbacks in reverse order of registration, so handlers a script registers
  // after importing this module still run with the session alive.
  py::module_::import("atexit").attr("register")(py::cpp_function([] {
    delete Session;
    // Leaves no dangling pointer; a second run of the callback would delete null, which does
    // nothing.
    Session = nullptr;
  }));
  // The py::arg entries are matched to the parameters of Stiffness by position, so both lists must
  // keep the same order; swapping two doubles would still compile. Defaults are read from a
  // default MechanicsSettings at import, which keeps them in step with the library. The default
  // solver's name is found by using the enum value as an index, so SolverNames has to list the
  // names in the enum's order.
  module.def("stiffness", &Stiffness, py::arg("lattice"), py::arg("modulus"), py::arg("poisson"),
             py::arg("density") = defaults.Solid.Density,
             py::arg("axis") = std::string(SettingNames::AxisName(defaults.Axis)),
             py::arg("strain") = defaults.Strain, py::arg("periodic") = false,
             py::arg("loads") = py::none(), py::arg("euler_bernoulli") = false,
             py::arg("solver") =
                 SettingNames::SolverNames()[static_cast<std::size_t>(defaults.Solver)],
             py::arg("yield_stress") = py::none(), py::arg("memory_limit") = 0,
             py::arg("buckling") = defaults.BucklingModes, py::arg("part_volume") = py::none(),
             py::arg("output") = py::none(), py::arg("progress") = py::none(),
             R"doc(
The lattice solved as a 3-D frame of circular beams (Timoshenko unless euler_bernoulli), as a
StiffnessResult. The case: axial along axis at strain (default), periodic (the 6 x 6 matrix), or
the node sets of the JSON file loads; buckling: how many of the lowest linear buckling load
factors (and modes) to find. solver: 'auto', 'direct', 'cg' (conjugate gradients with PETSc's
algebraic multigrid) or 'petsc' (distributed, for a script run under mpirun); memory_limit:
bytes the solve may take (0: the memory budget); part_volume: the volume the relative
density is taken against (default: the nodes' box); output: a .vtu file the displacements, beam
forces and stresses are written to (as `lattice stiffness -o`); progress: None or a callable
(stage, percent). Raises ValueError for bad settings, beams of zero length, lattices that are not
held or not periodic, and solves that do not fit in memory; KeyboardInterrupt on Ctrl-C.
)doc");

  // Like StiffnessResult, it has no constructor for Python and its fields are read-only. It must
  // be registered for calculix_deck to be able to return it.
  py::class_<LatticeJobs::DeckReport>(module, "DeckReport", "What calculix_deck wrote.")
      .def_readonly("output", &LatticeJobs::DeckReport::Output, "The deck's path.")
      .def_readonly("beams", &LatticeJobs::DeckReport::Beams, "Beams written.")
      .def_readonly("elements_per_beam", &LatticeJobs::DeckReport::ElementsPerBeam,
                    "B32 elements each beam is written as.")
      .def_readonly("case", &LatticeJobs::DeckReport::Case,
                    "'axial case along X' or 'loads of FILE'.");
  // A default-constructed options struct supplies the defaults, so a change to the job's own
  // defaults reaches Python without an edit here.
  const LatticeJobs::DeckOptions deck;
  // Unlike in stiffness, modulus and poisson have defaults here. Matching is again by position:
  // the Python argument path fills the parameter output, and it is required.
  module.def("calculix_deck", &Deck, py::arg("lattice"), py::arg("path"),
             py::arg("modulus") = deck.Modulus, py::arg("poisson") = deck.Poisson,
             py::arg("density") = deck.Density, py::arg("axis") = deck.Axis,
             py::arg("strain") = deck.Strain, py::arg("loads") = py::none(),
             py::arg("elements_per_beam") = deck.ElementsPerBeam, py::arg("progress") = py::none(),
             R"doc(
Writes the frame problem stiffness solves (the axial case along axis at strain, or the supports
and loads of the JSON file loads) as a CalculiX input deck at path, each beam as
elements_per_beam B32 elements, as `lattice export -o MODEL.inp` writes it (the same job, the same
defaults). The file appears whole or not at all. Returns a DeckReport; ValueError for a setting
out of range or a lattice the deck cannot hold.
)doc");
}
