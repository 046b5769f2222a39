#include "LatticeVtkWriter.h"

#include "LatticeNBModel.h"
#include "NumberText.h"
#include "StepCounter.h"

#include <functional>
#include <string>

namespace {

// Writes header, then one value per node in vertex order.
void WriteNodeValues(const LatticeNBModel& lattice, std::ostream& out, const std::string& header,
                     const std::function<void(const LatticeNBModel::Node<double>&)>& value) {
  out << header;
  LatticeNBModel::vertex_iterator node, nodesEnd;
  for (boost::tie(node, nodesEnd) = lattice.GetNodes(); node != nodesEnd; ++node) {
    value(lattice[*node]);
  }
}

// Writes header, then one value per beam in the order of the beam list.
void WriteBeamValues(const LatticeNBModel& lattice, std::ostream& out, const std::string& header,
                     const std::function<void(const LatticeNBModel::Beam<double>&)>& value) {
  out << header;
  LatticeNBModel::edge_iterator beam, beamsEnd;
  for (boost::tie(beam, beamsEnd) = lattice.GetBeams(); beam != beamsEnd; ++beam) {
    value(lattice[*beam]);
  }
}

} // namespace

void LatticeVtkWriter::Write(const LatticeNBModel& lattice, std::ostream& out,
                             LatticeProgress::Interrupter& progress) {
  const std::uint32_t nodes = lattice.NumNodes();
  const std::uint32_t beams = lattice.NumBeams();
  LatticeJobs::StepCounter steps(progress, std::uint64_t{nodes} + beams);
  out << "# vtk DataFile Version 3.0\n"
      << "LatticeModel lattice, " << nodes << " nodes, " << beams << " beams\n"
      << "ASCII\n"
      << "DATASET UNSTRUCTURED_GRID\n"
      << "POINTS " << nodes << " double\n";
  LatticeNBModel::vertex_iterator node, nodesEnd;
  for (boost::tie(node, nodesEnd) = lattice.GetNodes(); node != nodesEnd; ++node) {
    const LatticeNBModel::Node<double>& record = lattice[*node];
    out << NumberText::Shortest(record.X) << ' ' << NumberText::Shortest(record.Y) << ' '
        << NumberText::Shortest(record.Z) << '\n';
    steps.Advance();
  }

  // An unstructured grid of line cells: what VTK and the other readers (meshio among them)
  // all take; polydata is VTK's own.
  out << "CELLS " << beams << ' ' << std::uint64_t{beams} * 3 << '\n';
  LatticeNBModel::edge_iterator beam, beamsEnd;
  for (boost::tie(beam, beamsEnd) = lattice.GetBeams(); beam != beamsEnd; ++beam) {
    // Source and target are the vertices of the beam's start and end node.
    const std::pair<std::size_t, std::size_t> ends = lattice.GetNodes(*beam);
    out << "2 " << ends.first << ' ' << ends.second << '\n';
    steps.Advance();
  }

  out << "CELL_TYPES " << beams << '\n';
  for (std::uint32_t line = 0; line < beams; ++line) {
    out << "3\n"; // VTK_LINE
  }

  // One SCALARS array per attribute set, which every reader takes as the active scalars; the
  // others go into a FIELD, which readers take whole (a second SCALARS may be skipped).
  out << "POINT_DATA " << nodes << '\n';
  WriteNodeValues(lattice, out, "SCALARS radius double 1\nLOOKUP_TABLE default\n",
                  [&out](const LatticeNBModel::Node<double>& record) {
                    out << NumberText::Shortest(record.Radius) << '\n';
                  });
  out << "FIELD NodeData 1\n";
  WriteNodeValues(lattice, out, "node_id 1 " + std::to_string(nodes) + " unsigned_int\n",
                  [&out](const LatticeNBModel::Node<double>& record) { out << record.Id << '\n'; });

  out << "CELL_DATA " << beams << '\n';
  WriteBeamValues(lattice, out, "SCALARS radius double 1\nLOOKUP_TABLE default\n",
                  [&out](const LatticeNBModel::Beam<double>& record) {
                    out << NumberText::Shortest(0.5 * (record.StartRadius + record.EndRadius))
                        << '\n';
                  });
  out << "FIELD BeamData 3\n";
  const std::string count = " 1 " + std::to_string(beams);
  WriteBeamValues(lattice, out, "start_radius" + count + " double\n",
                  [&out](const LatticeNBModel::Beam<double>& record) {
                    out << NumberText::Shortest(record.StartRadius) << '\n';
                  });
  WriteBeamValues(lattice, out, "end_radius" + count + " double\n",
                  [&out](const LatticeNBModel::Beam<double>& record) {
                    out << NumberText::Shortest(record.EndRadius) << '\n';
                  });
  WriteBeamValues(lattice, out, "beam_id" + count + " unsigned_int\n",
                  [&out](const LatticeNBModel::Beam<double>& record) { out << record.Id << '\n'; });
}
