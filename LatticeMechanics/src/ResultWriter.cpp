/*
 * Writes a mechanics result in two text forms: a VTK unstructured grid for viewing, and a JSON
 * document for other programs. WriteVtu streams the lattice's nodes as points and its beams as
 * line cells, then attaches the result's arrays through WriteArray. ToJson needs no lattice: it
 * builds the document in memory, choosing a block of figures by load case, and returns it as a
 * string. Both read the result's flat arrays by position, so they depend on its layout of values
 * per node and per beam.
 */
#include "ResultWriter.h"

#include "SettingNames.h"

#include "LatticeNBModel.h"
#include "MechanicsError.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <iomanip>
#include <limits>

namespace LatticeMechanics {

namespace {

const char* const EndNames[2] = {"start", "end"};
// In the order of the six values that BeamEndForces holds for each end of a beam; changing the
// order here would mislabel the data.
const char* const ForceNames[6] = {"axial_force",    "shear_force_y",    "shear_force_z",
                                   "torsion_moment", "bending_moment_y", "bending_moment_z"};

// Writes one line per item, taking components values from position item * stride + offset. Stride
// and offset pick a part out of a longer record: with stride 6 and offset 3, item 2 writes values
// 15, 16 and 17. The values must reach the last position read, as no bounds are checked.
void WriteArray(std::ostream& out, const char* name, int components,
                const std::vector<double>& values, std::size_t stride, std::size_t offset,
                std::size_t count) {
  out << "        <DataArray type=\"Float64\" Name=\"" << name << "\" NumberOfComponents=\""
      << components << "\" format=\"ascii\">\n";
  for (std::size_t item = 0; item < count; ++item) {
    out << "         ";
    for (int c = 0; c < components; ++c) {
      out << ' ' << values[item * stride + offset + static_cast<std::size_t>(c)];
    }
    out << '\n';
  }
  out << "        </DataArray>\n";
}

nlohmann::ordered_json Array(const std::vector<double>& values) {
  // Starting from an explicit array makes an empty input come out as [] and not as null.
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (double value : values) {
    array.push_back(value);
  }
  return array;
}

template <std::size_t N>
nlohmann::ordered_json Array(const std::array<double, N>& values) {
  return Array(std::vector<double>(values.begin(), values.end()));
}

} // namespace

void ResultWriter::WriteVtu(const LatticeNBModel& lattice, const MechanicsResult& result,
                            std::ostream& out) {
  const std::size_t nodes = lattice.NumNodes();
  const std::size_t beams = lattice.NumBeams();
  // Checked before anything is written, so a result from another lattice throws and leaves the
  // stream untouched.
  if (result.NodeDisplacement.size() != 3 * nodes || result.BeamVonMises.size() != beams) {
    throw MechanicsError("the result does not belong to this lattice");
  }
  // With max_digits10, 17 digits for a double, the text reads back as exactly the same value.
  out << std::setprecision(std::numeric_limits<double>::max_digits10);
  out << "<?xml version=\"1.0\"?>\n"
         "<VTKFile type=\"UnstructuredGrid\" version=\"1.0\" byte_order=\"LittleEndian\">\n"
         "  <UnstructuredGrid>\n"
      << "    <Piece NumberOfPoints=\"" << nodes << "\" NumberOfCells=\"" << beams << "\">\n";
  out << "      <Points>\n"
         "        <DataArray type=\"Float64\" NumberOfComponents=\"3\" format=\"ascii\">\n";
  // VTK numbers points by their order here. The connectivity and the node arrays below refer to
  // them by that number, so this iteration must follow the node indices.
  auto [vertex, vertexEnd] = lattice.GetNodes();
  for (; vertex != vertexEnd; ++vertex) {
    const LatticeNBModel::Node<double>& node = lattice[*vertex];
    out << "          " << node.X << ' ' << node.Y << ' ' << node.Z << '\n';
  }
  out << "        </DataArray>\n      </Points>\n      <Cells>\n"
         "        <DataArray type=\"Int64\" Name=\"connectivity\" format=\"ascii\">\n";
  // The cell arrays below are matched to beams by position, so this order must be that of the
  // result's beam arrays.
  auto [edge, edgeEnd] = lattice.GetBeams();
  for (; edge != edgeEnd; ++edge) {
    const auto [source, target] = lattice.GetNodes(*edge);
    out << "          " << source << ' ' << target << '\n';
  }
  out << "        </DataArray>\n"
         "        <DataArray type=\"Int64\" Name=\"offsets\" format=\"ascii\">\n";
  for (std::size_t beam = 0; beam < beams; ++beam) {
    // VTK wants the end of each cell's entries in the connectivity, not its start. With two nodes
    // to a beam that gives 2, 4, 6 and so on.
    out << "          " << 2 * (beam + 1) << '\n';
  }
  out << "        </DataArray>\n"
         "        <DataArray type=\"UInt8\" Name=\"types\" format=\"ascii\">\n";
  for (std::size_t beam = 0; beam < beams; ++beam) {
    // VTK's cell type for a line of two points.
    out << "          3\n";
  }
  out << "        </DataArray>\n      </Cells>\n"
         "      <PointData Vectors=\"displacement\">\n";
  WriteArray(out, "displacement", 3, result.NodeDisplacement, 3, 0, nodes);
  WriteArray(out, "rotation", 3, result.NodeRotation, 3, 0, nodes);
  // NodeForce holds six values per node, three forces and then three moments, which become two
  // vector arrays.
  WriteArray(out, "force", 3, result.NodeForce, 6, 0, nodes);
  WriteArray(out, "moment", 3, result.NodeForce, 6, 3, nodes);
  for (std::size_t mode = 0; mode < result.BucklingModes.size(); ++mode) {
    const std::string name = "buckling_mode_" + std::to_string(mode + 1);
    WriteArray(out, name.c_str(), 3, result.BucklingModes[mode], 3, 0, nodes);
  }
  out << "      </PointData>\n      <CellData Scalars=\"von_mises\">\n";
  WriteArray(out, "von_mises", 1, result.BeamVonMises, 1, 0, beams);
  // Left out when the result has no utilisation, since an array without values would not match the
  // number of cells.
  if (!result.BeamUtilisation.empty()) {
    WriteArray(out, "utilisation", 1, result.BeamUtilisation, 1, 0, beams);
  }
  for (std::size_t end = 0; end < 2; ++end) {
    for (std::size_t k = 0; k < 6; ++k) {
      const std::string name = std::string(ForceNames[k]) + "_" + EndNames[end];
      // Each beam has 12 values, six for the start and then six for the end. End 1 with k = 4
      // reads offset 10 and is named bending_moment_y_end.
      WriteArray(out, name.c_str(), 1, result.BeamEndForces, 12, 6 * end + k, beams);
    }
  }
  out << "      </CellData>\n    </Piece>\n  </UnstructuredGrid>\n</VTKFile>\n";
}

std::string ResultWriter::ToJson(const MechanicsResult& result, bool perBeam) {
  // The ordered type keeps keys in the order they are added, so the statements below fix the
  // layout of the output.
  nlohmann::ordered_json document;
  document["case"] = SettingNames::CaseName(result.Case);
  document["solver"] = result.Solver;
  // Zero iterations means no count to report, and the key is then absent, so a reader must treat
  // it as optional.
  if (result.Iterations > 0) {
    document["iterations"] = result.Iterations;
  }
  document["unknowns"] = result.Memory.Unknowns;
  document["matrix_entries"] = result.Memory.MatrixEntries;
  document["factor_bytes"] = result.Memory.DirectBytes;
  if (!result.Ranks.empty()) {
    nlohmann::ordered_json ranks = nlohmann::ordered_json::array();
    for (const RankShare& share : result.Ranks) {
      ranks.push_back({{"first_row", share.FirstRow},
                       {"rows", share.Rows},
                       {"matrix_entries", share.MatrixEntries},
                       {"peak_bytes", share.PeakBytes}});
    }
    document["ranks"] = ranks;
  }
  document["beam_volume"] = result.BeamVolume;
  document["solid_volume"] = result.SolidVolume;
  document["mass"] = result.Mass;
  document["box_volume"] = result.BoxVolume;
  document["reference_volume"] = result.ReferenceVolume;
  document["relative_density"] = result.RelativeDensity;
  if (result.Case == LoadCase::Axial) {
    const AxialFigures& axial = result.Axial;
    const char* const names[3] = {"x", "y", "z"};
    document["effective_modulus"] = axial.EffectiveModulus;
    nlohmann::ordered_json poisson;
    for (std::size_t side = 0; side < 2; ++side) {
      // Keyed by the letter of the lateral axis: lateral axes 1 and 2 give the keys y and z.
      // LateralAxes must hold values from 0 to 2.
      poisson[names[axial.LateralAxes[side]]] = axial.PoissonRatio[side];
    }
    document["poisson_ratio"] = poisson;
    document["reaction"] = axial.Reaction;
    document["displacement"] = axial.Displacement;
    document["strain"] = axial.Strain;
    document["length"] = axial.Length;
    document["area"] = axial.Area;
    document["specific_stiffness"] = axial.SpecificStiffness;
  } else if (result.Case == LoadCase::Periodic) {
    const PeriodicFigures& periodic = result.Periodic;
    nlohmann::ordered_json matrix = nlohmann::ordered_json::array();
    for (std::size_t row = 0; row < 6; ++row) {
      // The 6 x 6 matrix is stored row after row, so row 2 takes entries 12 to 17 and becomes one
      // inner array.
      matrix.push_back(Array(std::vector<double>(periodic.Stiffness.begin() + 6 * row,
                                                 periodic.Stiffness.begin() + 6 * row + 6)));
    }
    document["stiffness_matrix"] = matrix;
    document["youngs_modulus"] = Array(periodic.YoungsModulus);
    document["shear_modulus"] = Array(periodic.ShearModulus);
    document["poisson_ratio"] = Array(periodic.PoissonRatio);
    document["zener_ratio"] = periodic.ZenerRatio;
    document["modulus_ratio"] = periodic.ModulusRatio;
    document["volume"] = periodic.Volume;
  } else {
    // Reached by every load case other than Axial and Periodic, so a new case would be written
    // with these keys until it has its own branch.
    document["applied"] = Array(result.Custom.Applied);
    document["reaction"] = Array(result.Custom.Reaction);
  }
  document["imbalance"] = result.Imbalance;
  document["max_displacement"] = result.MaxDisplacement;
  document["max_von_mises"] = result.MaxVonMises;
  if (result.MaxUtilisation) {
    document["max_utilisation"] = *result.MaxUtilisation;
  }
  if (!result.BucklingFactors.empty()) {
    document["buckling_factors"] = Array(result.BucklingFactors);
  }
  // The long arrays, whose length grows with the lattice, are written only on request. They stay
  // flat, so a reader must split them by values per node or beam.
  if (perBeam) {
    document["node_displacement"] = Array(result.NodeDisplacement);
    document["node_rotation"] = Array(result.NodeRotation);
    document["node_force"] = Array(result.NodeForce);
    document["beam_end_forces"] = Array(result.BeamEndForces);
    document["beam_von_mises"] = Array(result.BeamVonMises);
    if (!result.BeamUtilisation.empty()) {
      document["beam_utilisation"] = Array(result.BeamUtilisation);
    }
  }
  // Indents by two spaces. JSON has no NaN or infinity, and the library writes such numbers as
  // null.
  return document.dump(2);
}

} // namespace LatticeMechanics
