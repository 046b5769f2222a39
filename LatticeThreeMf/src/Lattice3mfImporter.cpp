/*
 * Turns the placed beam lattices of a 3MF package into one LatticeNBModel, and checks packages
 * that are to be read as solids. Dangling relationships are dropped first, then a census of the
 * raw bytes refuses what would not fit in memory, and only then does Lib3mfReader expand the
 * package. Each placement of a mesh with beams then adds its own nodes and beams, so a mesh placed
 * twice appears twice. The path overloads print warnings for dropped relationships; the in-memory
 * ones print nothing.
 */
#include "Lattice3mfImporter.h"

#include "AvailableMemory.h"
#include "LatticeNBModel.h"
#include "Lib3mfReader.h"
#include "MemoryCosts.h"
#include "PackageFile.h"
#include "ThreeMfCensus.h"
#include "ThreeMfError.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <vector>

namespace {

// The factor a placement's map scales lengths by: the cube root of its volume factor.
double LengthScale(const double (&map)[3][4]) {
  // The determinant of the 3 by 3 part, without the translation column. Doubling every axis gives
  // 8 and so a scale of 2; a mirrored doubling gives -8, which fabs brings to the same 2.
  // Stretching a single axis by 8 also gives 2, because a beam end has one radius and cannot be
  // stretched in one direction.
  const double determinant = map[0][0] * (map[1][1] * map[2][2] - map[1][2] * map[2][1]) -
                             map[0][1] * (map[1][0] * map[2][2] - map[1][2] * map[2][0]) +
                             map[0][2] * (map[1][0] * map[2][1] - map[1][1] * map[2][0]);
  return std::cbrt(std::fabs(determinant));
}

// The package's bytes, held while lib3mf reads them.
std::vector<std::uint8_t> PackageBytes(const std::string& path) {
  return LatticeThreeMf::ReadPackageFile(path);
}

// The decimal a float was written from: its shortest exact digits, read back as a double.
double DecimalOfFloat(float value) {
  // Widening the float 0.1f directly would give 0.10000000149..., while its shortest text "0.1"
  // reads back as the double 0.1. to_chars writes no terminator, so one byte of the buffer is held
  // back for it.
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof(text) - 1, value);
  *result.ptr = '\0';
  return std::strtod(text, nullptr);
}

// The package without relationships to parts it does not hold, each named in a warning.
std::vector<std::uint8_t> Warned(ThreeMfRelationships::Repaired repaired, const std::string& path) {
  for (const std::string& target : repaired.MissingTargets) {
    std::cerr << "lattice: warning: " << path << ": the package names the part " << target
              << ", which it does not hold; the model is read without it\n";
  }
  // The move is spelled out because returning a member of a parameter would otherwise copy the
  // whole package.
  return std::move(repaired.Package);
}

// The package's census, after refusing what would not fit: read as a lattice, or as one solid.
ThreeMfCensus CheckedCensus(const std::uint8_t* data, std::size_t size, const std::string& name,
                            bool solid) {
  ThreeMfCensus census;
  try {
    census = ThreeMfCensus::Of(data, size);
  } catch (const LatticeThreeMf::ThreeMfError& error) {
    // The census sees only bytes, so the package's name is put into the message here.
    throw LatticeThreeMf::ThreeMfError(name + ": not a readable 3MF file (" + error.what() + ")");
  }
  const std::string counts = std::to_string(census.Vertices) + " vertices, " +
                             std::to_string(census.Beams) + " beams, " +
                             std::to_string(census.Triangles) + " triangles";
  // An incomplete census holds only the counts reached before it stopped. It has to be refused
  // before the estimate below, which would come out too low and might pass.
  if (!census.Complete) {
    throw LatticeThreeMf::ThreeMfError(
        name + " (counted so far: " + counts + ") needs more than the " +
        LatticeMemory::BytesText(LatticeMemory::AvailableBytes()) + " of memory available");
  }
  const std::string placed =
      std::to_string(solid ? census.PlacedTriangles : census.PlacedVertices + census.PlacedBeams);
  // The package's own bytes are added to the estimate because the buffer stays in memory while
  // lib3mf builds its model from it.
  LatticeMemory::Require(
      LatticeMemory::Plus(size, solid ? census.SolidMemoryNeeded() : census.MemoryNeeded()),
      name + " (" + counts + "; " + placed +
          (solid ? " triangles as the build places them)"
                 : " nodes and beams as the build "
                   "places them)"));
  return census;
}

} // namespace

std::vector<std::uint8_t> Lattice3mfImporter::SolidPackage(const std::string& path) {
  // The check runs before Warned, so a package that is refused prints no warnings.
  return Warned(SolidPackage(PackageBytes(path), path), path);
}

ThreeMfRelationships::Repaired Lattice3mfImporter::SolidPackage(std::vector<std::uint8_t> package,
                                                                const std::string& name) {
  // The census runs on the repaired bytes, the same ones the caller gets back.
  ThreeMfRelationships::Repaired repaired =
      ThreeMfRelationships::WithoutMissingTargets(std::move(package));
  CheckedCensus(repaired.Package.data(), repaired.Package.size(), name, true);
  return repaired;
}

std::unique_ptr<LatticeNBModel> Lattice3mfImporter::Read(const std::string& path, Report& report) {
  // Here the warnings are printed before the census, so they appear even when the package is then
  // refused. The buffer lives until the inner Read returns, as the reader works from a bare
  // pointer into it.
  const std::vector<std::uint8_t> bytes =
      Warned(ThreeMfRelationships::WithoutMissingTargets(PackageBytes(path)), path);
  return Read(bytes.data(), bytes.size(), path, report);
}

std::unique_ptr<LatticeNBModel> Lattice3mfImporter::Read(const std::uint8_t* data, std::size_t size,
                                                         const std::string& name, Report& report) {
  // A report used for an earlier read starts again from zero. After a throw it can hold the counts
  // reached so far.
  report = Report();
  const ThreeMfCensus census = CheckedCensus(data, size, name, false);
  // These counts have to come from the census: lib3mf has already put the lattice's radius in
  // place of the refused ones by the time GetBeam returns them.
  report.ReplacedRadii = census.ReplacedRadii;
  report.ZeroRadii = census.ZeroRadii;

  const Lib3mfReader reader(data, size, name);
  const std::vector<Lib3mfReader::Placement> placements = reader.Placements();

  // Counts nodes and beams once per placement: a mesh of 8 vertices and 12 beams placed twice adds
  // 40. The sum is 64 bits wide so that it can pass the 32-bit limit tested below.
  std::uint64_t total = 0;
  std::vector<bool> placed(reader.MeshCount(), false);
  for (const Lib3mfReader::Placement& placement : placements) {
    if (reader.BeamCount(placement.Mesh) > 0) {
      placed[placement.Mesh] = true;
      total += std::uint64_t{reader.VertexCount(placement.Mesh)} + reader.BeamCount(placement.Mesh);
    }
  }
  for (std::size_t mesh = 0; mesh < reader.MeshCount(); ++mesh) {
    if (!placed[mesh] && reader.BeamCount(mesh) > 0) {
      ++report.UnplacedMeshes;
    }
  }
  // Only meshes with at least one beam add to the total, so zero means that no placed mesh has
  // beams. The unplaced count then tells which of the two messages applies.
  if (total == 0) {
    throw LatticeThreeMf::ThreeMfError(
        name + (report.UnplacedMeshes > 0
                    ? ": no beam lattice in the build (no build item places a mesh "
                      "object with beams)"
                    : ": no beam lattice in this 3MF file (no mesh object has beams)"));
  }
  // Ids are numbered from 0, and a model holds at most 2^31 - 1 nodes.
  if (total >= std::numeric_limits<std::int32_t>::max()) {
    throw LatticeThreeMf::ThreeMfError(name + ": too many vertices and beams for one lattice");
  }

  auto lattice = std::make_unique<LatticeNBModel>();
  std::uint32_t nextNodeId = 0;
  std::uint32_t nextBeamId = 0;
  for (const Lib3mfReader::Placement& placement : placements) {
    const std::size_t mesh = placement.Mesh;
    const std::uint32_t beams = reader.BeamCount(mesh);
    if (beams == 0) {
      continue;
    }
    ++report.Meshes;
    const auto& map = placement.Map;
    const double scale = LengthScale(map);
    // Beams name vertices by their index within the mesh, and adding this offset makes them node
    // ids. When an 8-vertex mesh is placed a second time its nodes start at 8, so a beam from 0 to
    // 3 joins nodes 8 and 11.
    const std::uint32_t firstNodeId = nextNodeId;
    const std::uint32_t vertices = reader.VertexCount(mesh);
    for (std::uint32_t index = 0; index < vertices; ++index) {
      const Lib3mfReader::Vertex vertex = reader.GetVertex(mesh, index);
      const double local[3] = {DecimalOfFloat(vertex.X), DecimalOfFloat(vertex.Y),
                               DecimalOfFloat(vertex.Z)};
      double mapped[3];
      for (int row = 0; row < 3; ++row) {
        mapped[row] =
            map[row][0] * local[0] + map[row][1] * local[1] + map[row][2] * local[2] + map[row][3];
      }
      // Such a node is counted but still added, since skipping it would shift the ids of the
      // vertices after it.
      if (!std::isfinite(mapped[0]) || !std::isfinite(mapped[1]) || !std::isfinite(mapped[2])) {
        ++report.NonFiniteNodes;
      }
      lattice->AddNode(mapped[0], mapped[1], mapped[2], nextNodeId++);
    }
    for (std::uint32_t index = 0; index < beams; ++index) {
      const Lib3mfReader::Beam beam = reader.GetBeam(mesh, index);
      // Tested on the mesh's own indices, before the offset is added: afterwards a bad index could
      // name a node of another placement. If both ends are bad, the message names the first.
      if (beam.VertexA >= vertices || beam.VertexB >= vertices) {
        throw LatticeThreeMf::ThreeMfError(
            name + ": damaged beam lattice (a beam names vertex " +
            std::to_string(beam.VertexA >= vertices ? beam.VertexA : beam.VertexB) + " of " +
            std::to_string(vertices) + ")");
      }
      // lib3mf hands back radii that it kept as floats.
      const double radiusA = DecimalOfFloat(static_cast<float>(beam.RadiusA));
      const double radiusB = DecimalOfFloat(static_cast<float>(beam.RadiusB));
      // The id is used up even when the model refuses the beam, so a duplicate leaves a gap: if
      // beam 1 is refused, the next one still gets id 2.
      const auto accepted = lattice->AddBeam(firstNodeId + beam.VertexA, firstNodeId + beam.VertexB,
                                             nextBeamId++, scale == 1.0 ? radiusA : radiusA * scale,
                                             scale == 1.0 ? radiusB : radiusB * scale);
      if (!accepted.second) {
        ++report.DuplicateBeams;
      }
    }
  }
  return lattice;
}
