/*
 * Streams a lattice as ASCII legacy VTK polydata: title, points, lines, then the point scalars and
 * the cell scalars. Rows of the later sections belong to points and lines by position alone, so
 * the loops over nodes must agree in order, and so must the loops over beams. Counts go out ahead
 * of their rows, so the lattice must not change during the call.
 */
#include "LatticeVtkWriter.h"

#include "LatticeNBModel.h"
#include "NumberText.h"
#include "ProgressReporter.h"

#include <functional>

namespace {

// The header carries the SCALARS line with its own newline, because the lookup table line must
// directly follow it. The callback writes the one row of each node.
void WriteNodeScalars(const LatticeNBModel& lattice, std::ostream& out, const char* header,
                      const std::function<void(const LatticeNBModel::Node<double>&)>& value) {
  out << header << "LOOKUP_TABLE default\n";
  LatticeNBModel::vertex_iterator node, nodesEnd;
  for (boost::tie(node, nodesEnd) = lattice.GetNodes(); node != nodesEnd; ++node) {
    value(lattice[*node]);
  }
}

void WriteBeamScalars(const LatticeNBModel& lattice, std::ostream& out, const char* header,
                      const std::function<void(const LatticeNBModel::Beam<double>&)>& value) {
  out << header << "LOOKUP_TABLE default\n";
  LatticeNBModel::edge_iterator beam, beamsEnd;
  for (boost::tie(beam, beamsEnd) = lattice.GetBeams(); beam != beamsEnd; ++beam) {
    value(lattice[*beam]);
  }
}

} // namespace

void LatticeVtkWriter::Write(const LatticeNBModel& lattice, std::ostream& out,
                             ProgressReporter& progress) {
  const std::uint32_t nodes = lattice.NumNodes();
  const std::uint32_t beams = lattice.NumBeams();
  out << "# vtk DataFile Version 3.0\n"
      << "LatticeModel lattice, " << nodes << " nodes, " << beams << " beams\n"
      << "ASCII\n"
      << "DATASET POLYDATA\n"
      << "POINTS " << nodes << " double\n";
  LatticeNBModel::vertex_iterator node, nodesEnd;
  for (boost::tie(node, nodesEnd) = lattice.GetNodes(); node != nodesEnd; ++node) {
    const LatticeNBModel::Node<double>& record = lattice[*node];
    // Shortest text keeps the exact value, where the stream's default of six digits would turn
    // 12.3456789 into 12.3457.
    out << NumberText::Shortest(record.X) << ' ' << NumberText::Shortest(record.Y) << ' '
        << NumberText::Shortest(record.Z) << '\n';
    progress.Advance();
  }

  // The second number counts the integers that follow, three per beam: 4 beams give 12. It is
  // widened first because 32 bits overflow above 1,431,655,765 beams.
  out << "LINES " << beams << ' ' << std::uint64_t{beams} * 3 << '\n';
  LatticeNBModel::edge_iterator beam, beamsEnd;
  for (boost::tie(beam, beamsEnd) = lattice.GetBeams(); beam != beamsEnd; ++beam) {
    // Source and target are the vertices of the beam's start and end node.
    const std::pair<std::size_t, std::size_t> ends = lattice.GetNodes(*beam);
    // The ends are point positions in the POINTS section, not node Ids, which go out separately as
    // node_id.
    out << "2 " << ends.first << ' ' << ends.second << '\n';
    progress.Advance();
  }

  // Arrays belong to the points until CELL_DATA appears, so both node arrays have to be written
  // before it.
  out << "POINT_DATA " << nodes << '\n';
  WriteNodeScalars(lattice, out, "SCALARS radius double 1\n",
                   [&out](const LatticeNBModel::Node<double>& record) {
                     out << NumberText::Shortest(record.Radius) << '\n';
                   });
  WriteNodeScalars(
      lattice, out, "SCALARS node_id unsigned_int 1\n",
      [&out](const LatticeNBModel::Node<double>& record) { out << record.Id << '\n'; });

  out << "CELL_DATA " << beams << '\n';
  WriteBeamScalars(lattice, out, "SCALARS start_radius double 1\n",
                   [&out](const LatticeNBModel::Beam<double>& record) {
                     out << NumberText::Shortest(record.StartRadius) << '\n';
                   });
  WriteBeamScalars(lattice, out, "SCALARS end_radius double 1\n",
                   [&out](const LatticeNBModel::Beam<double>& record) {
                     out << NumberText::Shortest(record.EndRadius) << '\n';
                   });
  WriteBeamScalars(lattice, out, "SCALARS radius double 1\n",
                   [&out](const LatticeNBModel::Beam<double>& record) {
                     // A line cell takes one value per array, so a beam with end radii 1 and 2
                     // gets 1.5 here.
                     out << NumberText::Shortest(0.5 * (record.StartRadius + record.EndRadius))
                         << '\n';
                   });
  WriteBeamScalars(
      lattice, out, "SCALARS beam_id unsigned_int 1\n",
      [&out](const LatticeNBModel::Beam<double>& record) { out << record.Id << '\n'; });
}
