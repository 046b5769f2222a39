/*
 * Merges the mesh objects that have beams into one lattice, in two passes. The first adds up
 * vertices and beams, to refuse an empty or oversized package and to size the progress display;
 * the second adds the nodes and beams. Both skip meshes without beams, so their counts agree. Ids
 * run on from mesh to mesh.
 */
#include "Lattice3mfImporter.h"

#include "InputFile.h"
#include "LatticeNBModel.h"
#include "Lib3mfReader.h"
#include "NumberText.h"
#include "ProgressReporter.h"
#include "ToolError.h"

#include <limits>

std::unique_ptr<LatticeNBModel> Lattice3mfImporter::Read(const std::string& path, Report& report) {
  InputFile::CheckReadable(path);
  const Lib3mfReader reader(path);

  std::uint64_t total = 0;
  for (std::size_t mesh = 0; mesh < reader.MeshCount(); ++mesh) {
    if (reader.BeamCount(mesh) > 0) {
      total += std::uint64_t{reader.VertexCount(mesh)} + reader.BeamCount(mesh);
    }
  }
  // Vertices count only for meshes with beams, so a total of 0 means that no mesh has any.
  if (total == 0) {
    throw ToolError(path + ": no beam lattice in this 3MF file (no mesh object has beams)");
  }
  // Ids are 32-bit and should stay below 2147483647.
  if (total >= std::numeric_limits<std::int32_t>::max()) {
    throw ToolError(path + ": too many vertices and beams for one lattice");
  }

  auto lattice = std::make_unique<LatticeNBModel>();
  ProgressReporter progress("reading " + path, total);
  std::uint32_t nextNodeId = 0;
  std::uint32_t nextBeamId = 0;
  // Clears figures left by an earlier call, since the loop only adds to them.
  report = Report();
  for (std::size_t mesh = 0; mesh < reader.MeshCount(); ++mesh) {
    const std::uint32_t beams = reader.BeamCount(mesh);
    if (beams == 0) {
      continue;
    }
    ++report.Meshes;
    // Shifts this mesh's vertex indices to lattice ids: after a first mesh of 8 vertices, vertex 2
    // of the second is node 10.
    const std::uint32_t firstNodeId = nextNodeId;
    const std::uint32_t vertices = reader.VertexCount(mesh);
    for (std::uint32_t index = 0; index < vertices; ++index) {
      const Lib3mfReader::Vertex vertex = reader.GetVertex(mesh, index);
      // Plain widening would turn a float 0.1 into 0.10000000149011612, not the decimal the file
      // holds.
      lattice->AddNode(NumberText::DecimalOfFloat(vertex.X), NumberText::DecimalOfFloat(vertex.Y),
                       NumberText::DecimalOfFloat(vertex.Z), nextNodeId++);
      progress.Advance();
    }
    for (std::uint32_t index = 0; index < beams; ++index) {
      const Lib3mfReader::Beam beam = reader.GetBeam(mesh, index);
      // Tested while the indices are still the mesh's own, so the message can quote the file's
      // numbers; if both ends are bad it names the first.
      if (beam.VertexA >= vertices || beam.VertexB >= vertices) {
        throw ToolError(path + ": damaged beam lattice (a beam names vertex " +
                        std::to_string(beam.VertexA >= vertices ? beam.VertexA : beam.VertexB) +
                        " of " + std::to_string(vertices) + ")");
      }
      // lib3mf hands back radii that it kept as floats.
      const auto accepted =
          lattice->AddBeam(firstNodeId + beam.VertexA, firstNodeId + beam.VertexB, nextBeamId++,
                           NumberText::DecimalOfFloat(static_cast<float>(beam.RadiusA)),
                           NumberText::DecimalOfFloat(static_cast<float>(beam.RadiusB)));
      // A refused beam has already used up its id, so ids keep to file order: when beam 3 is
      // refused, the next is still 4.
      if (!accepted.second) {
        ++report.DuplicateBeams;
      }
      progress.Advance();
    }
  }
  progress.Finish();
  return lattice;
}
