/*
 * Runs the printability check on a lattice held by Python and wraps what it finds in a result
 * object. Check turns the Python arguments into one options record, takes read access to the
 * lattice, runs the job through PythonProgress and moves the outcome into a PythonCheckResult. The
 * properties bound further down read that stored result and do not run the check again. Rule
 * names, flag bits and counts all follow the numeric order of CheckRule, from 0 to RuleCount - 1,
 * so that one order ties the arrays, the names and the dict together.
 */
#include "CheckBindings.h"

#include "ArrayInput.h"
#include "LatticeAccess.h"
#include "LatticeHandle.h"
#include "PythonErrors.h"
#include "PythonProgress.h"

#include "CheckError.h"
#include "CheckJob.h"
#include "CheckReport.h"
#include "CheckRule.h"
#include "LatticeChecker.h"
#include "LatticeNBModel.h"
#include "PrinterProfile.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;
using namespace LatticeCheck;

namespace {

// A check's result as Python sees it: the summary and the per-beam and per-node arrays.
struct PythonCheckResult {
  CheckResult Result;
  // Kept beside Result because summary_json has to build a PrinterProfile again after the profile
  // used by the job is gone.
  std::string Profile;
  // The profile's smallest drain hole, for the summary of a skinned part.
  double MinDrainHoleDiameter = 0.0;
};

// A numpy array that takes a copy of values.
template <class T>
py::array_t<T> ArrayOf(const std::vector<T>& values) {
  // The array has storage of its own, so it outlives the result object and writing to it does not
  // change the result. The price is a new copy at each read of a property; an empty vector gives
  // an array of length 0.
  py::array_t<T> array(static_cast<py::ssize_t>(values.size()));
  std::copy(values.begin(), values.end(), array.mutable_data());
  return array;
}

// Looks the name up by trying each rule number in turn, which relies on the rules being numbered
// from 0 without gaps. The match is exact, including case.
CheckRule RuleNamed(const std::string& name) {
  for (int r = 0; r < RuleCount; ++r) {
    if (name == RuleName(static_cast<CheckRule>(r))) {
      return static_cast<CheckRule>(r);
    }
  }
  // Reached only when no rule matched. The message lists the names in rule order, so a rule added
  // within RuleCount shows up here without further work.
  std::string names;
  for (int r = 0; r < RuleCount; ++r) {
    names += (r == 0 ? "" : ", ") + std::string(RuleName(static_cast<CheckRule>(r)));
  }
  throw py::value_error("unknown rule '" + name + "': use " + names);
}

// Turns one rule's bit into a mask with an entry per flag byte. With a flag byte of 5 (bits 0 and
// 2), the rule of bit 2 gives 5 & 4 = 4, so true, and the rule of bit 1 gives 5 & 2 = 0, so false.
// An unknown rule raises before the array is allocated.
py::array_t<bool> Breaking(const std::vector<std::uint8_t>& flags, const std::string& rule) {
  const std::uint8_t bit = FlagOf(RuleNamed(rule));
  py::array_t<bool> array(static_cast<py::ssize_t>(flags.size()));
  bool* out = array.mutable_data();
  for (std::size_t i = 0; i < flags.size(); ++i) {
    out[i] = (flags[i] & bit) != 0;
  }
  return array;
}

// All arguments are converted before the lattice is accessed, so a malformed skin or profile
// argument raises without the job having started.
PythonCheckResult Check(const LatticeHandle& lattice, const py::object& profile,
                        const std::optional<std::array<double, 3>>& buildDirection,
                        double plateTolerance, const py::object& skin, double skinThickness,
                        int drainHoles, double drainDiameter, double voxel,
                        const py::object& progress) {
  LatticeJobs::CheckOptions options;
  if (py::isinstance<py::dict>(profile)) {
    // A dict travels as JSON text, so it must hold only what json.dumps can write; anything else
    // raises Python's own error here.
    options.ProfileText = py::module_::import("json").attr("dumps")(profile).cast<std::string>();
  } else {
    // os.fspath accepts str and path objects and raises TypeError for other kinds, such as a
    // number.
    options.Profile = py::module_::import("os").attr("fspath")(profile).cast<std::string>();
  }
  options.BuildDirection = buildDirection;
  options.PlateTolerance = plateTolerance;
  if (!skin.is_none()) {
    // Only a tuple will do: a list of the same two arrays is refused. The length is tested here
    // because part[0] and part[1] are read next.
    if (!py::isinstance<py::tuple>(skin) || py::len(skin) != 2) {
      throw py::value_error("skin must be a tuple (vertices (V, 3), triangles (T, 3))");
    }
    const py::tuple part = skin.cast<py::tuple>();
    const auto points = ArrayInput::Reals(part[0], "skin vertices", ArrayInput::AnyRows, 3);
    const auto corners = ArrayInput::Ids(part[1], "skin triangles", ArrayInput::AnyRows, 3);
    // The rows are laid end to end, so 4 vertices become 12 numbers and triangle t has its corners
    // at 3t, 3t + 1 and 3t + 2. The options get copies and do not depend on the numpy arrays.
    options.SkinPoints.assign(points.data(), points.data() + points.size());
    options.SkinTriangles.assign(corners.data(), corners.data() + corners.size());
  }
  options.SkinThickness = skinThickness;
  options.DrainHoles = drainHoles;
  options.DrainDiameter = drainDiameter;
  options.Voxel = voxel;
  // Lives until the function returns or throws, so read access spans the whole run. It has to come
  // before the job, which works on lattice.Model() directly.
  const LatticeAccess access(lattice, LatticeAccess::Mode::Read);
  PythonProgress interrupter(progress);
  // The same interrupter runs the job and is handed to it. The lambda captures by reference, which
  // holds because Run gives back the finished result while these locals still exist.
  LatticeJobs::CheckedLattice checked = interrupter.Run(
      [&] { return LatticeJobs::CheckLatticeJob(lattice.Model(), options, interrupter); });
  PythonCheckResult result;
  result.Result = std::move(checked.Result);
  result.Profile = checked.Profile.Name;
  result.MinDrainHoleDiameter = checked.Profile.MinDrainHoleDiameter;
  return result;
}

} // namespace

void CheckBindings::Bind(py::module_& module) {
  PythonErrors::TranslateToValueError<CheckError>();

  py::class_<PythonCheckResult>(module, "CheckResult", R"doc(
What check found: passed, counts (rule name -> beams, nodes or parts breaking it), parts, profile,
build_direction, and per beam (in the order of the lattice's beams) and per node (in the order of
its nodes) the flag bits (bit i for rules[i]), beam angles to the build plate in degrees and
as-built diameters.
)doc")
      .def_property_readonly(
          "passed", [](const PythonCheckResult& r) { return r.Result.Passed(); },
          "Whether no rule is broken.")
      .def_property_readonly(
          "counts",
          [](const PythonCheckResult& r) {
            // Built afresh at each read, so a caller may change the dict without touching the
            // result. The keys go in by rule number, the same order as the rules list.
            py::dict counts;
            for (int rule = 0; rule < RuleCount; ++rule) {
              counts[RuleName(static_cast<CheckRule>(rule))] =
                  r.Result.Counts[static_cast<std::size_t>(rule)];
            }
            return counts;
          },
          "Rule name -> the beams, nodes or (floating_part) parts that break it.")
      .def_property_readonly(
          "rules",
          [](const PythonCheckResult&) {
            // The position in this list is the bit number: the name at index 3 belongs to the flag
            // value 8.
            py::list names;
            for (int rule = 0; rule < RuleCount; ++rule) {
              names.append(RuleName(static_cast<CheckRule>(rule)));
            }
            return names;
          },
          "The rule names, rules[i] being flag bit 1 << i.")
      .def_property_readonly(
          "parts", [](const PythonCheckResult& r) { return r.Result.Parts; },
          "The lattice's connected parts.")
      .def_property_readonly(
          "profile", [](const PythonCheckResult& r) { return r.Profile; },
          "The printer profile's name.")
      .def_property_readonly(
          "build_direction",
          [](const PythonCheckResult& r) {
            const std::array<double, 3>& d = r.Result.BuildDirection;
            return py::make_tuple(d[0], d[1], d[2]);
          },
          "The unit build direction used.")
      .def_property_readonly(
          "beam_flags", [](const PythonCheckResult& r) { return ArrayOf(r.Result.BeamFlags); },
          "uint8 per beam: its rules' bits.")
      .def_property_readonly(
          "node_flags", [](const PythonCheckResult& r) { return ArrayOf(r.Result.NodeFlags); },
          "uint8 per node: its rules' bits.")
      .def_property_readonly(
          "beam_angles", [](const PythonCheckResult& r) { return ArrayOf(r.Result.BeamAngles); },
          "float32 per beam: its angle to the build plate, 0 to 90 degrees.")
      .def_property_readonly(
          "as_built_diameters",
          [](const PythonCheckResult& r) { return ArrayOf(r.Result.AsBuiltDiameters); },
          "float32 per beam: its thinner end's diameter as built.")
      .def_property_readonly(
          "trapped_voids",
          [](const PythonCheckResult& r) -> py::object {
            // None means that no skin was checked; a skin without trapped voids gives an empty
            // list instead, so callers can tell the two apart.
            if (!r.Result.Skin) {
              return py::none();
            }
            return py::cast(r.Result.Skin->TrappedVoids);
          },
          "With a skin: the volume of every enclosed void with no path to the outside, largest "
          "first (None without a skin).")
      .def_property_readonly(
          "drain_hole_too_small",
          [](const PythonCheckResult& r) { return r.Result.Skin && r.Result.Skin->DrainTooSmall; },
          "Whether drain holes were asked for under the profile's min_drain_hole_diameter.")
      .def(
          "beams_breaking",
          [](const PythonCheckResult& r, const std::string& rule) {
            // Uses the beam flags, so the mask lines up with beam_flags and beam_angles;
            // nodes_breaking does the same with the node flags.
            return Breaking(r.Result.BeamFlags, rule);
          },
          py::arg("rule"), "bool per beam: whether it breaks the rule named.")
      .def(
          "nodes_breaking",
          [](const PythonCheckResult& r, const std::string& rule) {
            return Breaking(r.Result.NodeFlags, rule);
          },
          py::arg("rule"), "bool per node: whether it breaks the rule named.")
      .def(
          "summary_json",
          [](const PythonCheckResult& r) {
            // Only the name and the smallest drain hole are restored, and the other profile fields
            // keep their defaults. If SummaryJson is to print a further profile field,
            // PythonCheckResult must store it and this lambda must set it.
            PrinterProfile named;
            named.Name = r.Profile;
            named.MinDrainHoleDiameter = r.MinDrainHoleDiameter;
            return SummaryJson(r.Result, named);
          },
          "The summary as the tool's `check --json` prints it.");

  // Only lattice and profile are required. The None defaults are told apart from values inside
  // Check: no build_direction leaves the optional empty, and no skin leaves the point and triangle
  // lists empty.
  module.def("check", &Check, py::arg("lattice"), py::arg("profile"),
             py::arg("build_direction") = py::none(), py::arg("plate_tolerance") = 1e-3,
             py::arg("skin") = py::none(), py::arg("skin_thickness") = 0.0,
             py::arg("drain_holes") = 0, py::arg("drain_diameter") = 0.0, py::arg("voxel") = 0.0,
             py::arg("progress") = py::none(), R"doc(
The lattice checked against a printer profile: a CheckResult.

profile: the path of a profile's JSON file, or the profile as a dict of the same form;
build_direction: (x, y, z) in place of the profile's; plate_tolerance: nodes at most this far
above the lowest stand on the build plate; skin: a closed part (vertices (V, 3), triangles
(T, 3)) the lattice fills, meshed with a skin of skin_thickness and drain_holes holes of
drain_diameter at voxel (0: the mesh's default) to find trapped voids; progress: None or a
callable (stage, percent). Raises ValueError, in one line, for a bad or unreadable profile or a
bad option; KeyboardInterrupt on Ctrl-C.
)doc");
}
