/*
 * Copies a lattice into a Lib3mfWriter, nodes first and beams after, then has the writer build the
 * whole package in memory and puts its bytes on the stream in one write.
 */
#include "Lattice3mfExporter.h"

#include "LatticeNBModel.h"
#include "Lib3mfWriter.h"
#include "ThreeMfError.h"

std::uint32_t Lattice3mfExporter::Write(const LatticeNBModel& lattice, std::ostream& file) {
  Lib3mfWriter writer;

  LatticeNBModel::vertex_iterator node, nodesEnd;
  // Beams name their ends by vertex descriptor, so the nodes have to be added in descriptor order
  // for those numbers to match the writer's vertices.
  for (boost::tie(node, nodesEnd) = lattice.GetNodes(); node != nodesEnd; ++node) {
    const LatticeNBModel::Node<double>& record = lattice[*node];
    writer.AddVertex(static_cast<float>(record.X), static_cast<float>(record.Y),
                     static_cast<float>(record.Z));
  }

  std::uint32_t leftOut = 0;
  LatticeNBModel::edge_iterator beam, beamsEnd;
  for (boost::tie(beam, beamsEnd) = lattice.GetBeams(); beam != beamsEnd; ++beam) {
    const LatticeNBModel::Beam<double>& record = lattice[*beam];
    // The descriptor's source is the start node's vertex, its target the end node's.
    const std::pair<std::size_t, std::size_t> ends = lattice.GetNodes(*beam);
    if (!writer.AddBeam(static_cast<std::uint32_t>(ends.first),
                        static_cast<std::uint32_t>(ends.second), record.StartRadius,
                        record.EndRadius)) {
      ++leftOut;
    }
  }
  // A lattice without beams has no largest radius to give, so the writer's own default stands.
  if (lattice.NumBeams() > 0) {
    writer.SetDefaultRadius(lattice.GetMaxRadius());
  }
  const std::vector<std::uint8_t> bytes = writer.WriteToBuffer();
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // A stream that had already failed before the call ends here too.
  if (!file) {
    throw LatticeThreeMf::ThreeMfError("cannot write the 3MF package");
  }
  return leftOut;
}
