/*
 * Copies a lattice into a lib3mf writer and saves the package it makes. The format check comes
 * first, so a lattice that 3MF cannot hold is refused before anything is built. Nodes go in before
 * beams, because beams name their ends by vertex index. The package is completed in memory before
 * AtomicOutputFile writes it.
 */
#include "Lattice3mfExporter.h"

#include "AtomicOutputFile.h"
#include "LatticeFormatCheck.h"
#include "LatticeNBModel.h"
#include "Lib3mfWriter.h"
#include "ProgressReporter.h"

std::uint32_t Lattice3mfExporter::Write(const LatticeNBModel& lattice, const std::string& path) {
  LatticeFormatCheck::Check(lattice, LatticeFormatCheck::ThreeMf, path);
  Lib3mfWriter writer;
  ProgressReporter progress("building " + path,
                            std::uint64_t{lattice.NumNodes()} + lattice.NumBeams());

  LatticeNBModel::vertex_iterator node, nodesEnd;
  // Beams below refer to vertices by their place in this loop, so no node may be skipped or
  // reordered.
  for (boost::tie(node, nodesEnd) = lattice.GetNodes(); node != nodesEnd; ++node) {
    const LatticeNBModel::Node<double>& record = lattice[*node];
    writer.AddVertex(static_cast<float>(record.X), static_cast<float>(record.Y),
                     static_cast<float>(record.Z));
    progress.Advance();
  }

  std::uint32_t leftOut = 0;
  LatticeNBModel::edge_iterator beam, beamsEnd;
  for (boost::tie(beam, beamsEnd) = lattice.GetBeams(); beam != beamsEnd; ++beam) {
    const LatticeNBModel::Beam<double>& record = lattice[*beam];
    // The descriptor's source is the start node's vertex, its target the end node's.
    const std::pair<std::size_t, std::size_t> ends = lattice.GetNodes(*beam);
    // A beam the writer turns down is counted, not treated as an error, and still advances the
    // progress to its total.
    if (!writer.AddBeam(static_cast<std::uint32_t>(ends.first),
                        static_cast<std::uint32_t>(ends.second), record.StartRadius,
                        record.EndRadius)) {
      ++leftOut;
    }
    progress.Advance();
  }
  // Without beams there is no largest radius to offer as the default.
  if (lattice.NumBeams() > 0) {
    writer.SetDefaultRadius(lattice.GetMaxRadius());
  }
  progress.Finish();

  ProgressReporter writing("writing " + path, 0, lattice.NumBeams() >= 1000000);
  const std::vector<std::uint8_t> bytes = writer.WriteToBuffer();
  AtomicOutputFile::WriteBytes(path, bytes.data(), bytes.size());
  writing.Finish();
  return leftOut;
}
