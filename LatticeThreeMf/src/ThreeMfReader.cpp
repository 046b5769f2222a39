/*
 * Builds a beam lattice or a triangle solid from a package that PackageContents takes apart. Both
 * ways go over the placements twice: first to add up sizes and refuse what 32-bit numbering cannot
 * hold, then to map the points of each placed mesh and append them, with indices shifted past
 * those of earlier placements. The functions that take a path load the file and pass its bytes on
 * to their counterparts. The lattice way also fills a report with oddities that do not stop the
 * reading.
 */
#include "ThreeMfReader.h"

#include "LatticeNBModel.h"
#include "PackageContents.h"
#include "PackageFile.h"
#include "ProgressStage.h"
#include "ThreeMfError.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace LatticeThreeMf {

namespace {

// The decimal a float was written from: its shortest exact digits, read back as a double.
double DecimalOfFloat(float value) {
  char text[32];
  // The float nearest 0.1 widens to 0.10000000149..., but its shortest digits are "0.1", which
  // read back as the double 0.1. One character is held back for the terminator that strtod needs.
  const std::to_chars_result result = std::to_chars(text, text + sizeof(text) - 1, value);
  *result.ptr = '\0';
  return std::strtod(text, nullptr);
}

// M x + t row by row, with t in the last column: a map that only shifts x by 5 takes (1, 2, 3) to
// (6, 2, 3).
std::array<double, 3> Mapped(const Transform& map, const double (&local)[3]) {
  std::array<double, 3> mapped{};
  for (std::size_t row = 0; row < 3; ++row) {
    mapped[row] =
        map[row][0] * local[0] + map[row][1] * local[1] + map[row][2] * local[2] + map[row][3];
  }
  return mapped;
}

} // namespace

// These are defined here, where LatticeNBModel.h is included, because deleting the model that a
// LatticeRead owns needs its complete type.
LatticeRead::LatticeRead() = default;
LatticeRead::LatticeRead(LatticeRead&&) noexcept = default;
LatticeRead& LatticeRead::operator=(LatticeRead&&) noexcept = default;
LatticeRead::~LatticeRead() = default;

LatticeRead ReadLattice(const std::string& path, LatticeProgress::Interrupter& progress,
                        const WarningSink& warn) {
  return ReadLatticeBytes(ReadPackageFile(path), path, progress, warn);
}

LatticeRead ReadLatticeBytes(std::vector<std::uint8_t> package, const std::string& name,
                             LatticeProgress::Interrupter& progress, const WarningSink& warn) {
  const LatticeProgress::ProgressStage stage(progress, "reading 3MF");
  const PackageContents contents(std::move(package), name, PackageContents::Use::Lattice, warn);
  LatticeRead read;
  LatticeReadReport& report = read.Report;
  report.ReplacedRadii = contents.Census().ReplacedRadii;
  report.ZeroRadii = contents.Census().ZeroRadii;

  // Vertices and beams over all placements that have beams, used for the limit below and as the
  // measure of progress. A mesh of 8 vertices and 12 beams placed twice counts 40.
  std::uint64_t total = 0;
  std::vector<bool> placed(contents.MeshCount(), false);
  for (const PackageContents::Placement& placement : contents.Placements()) {
    const std::uint64_t beams = contents.BeamCount(placement.Mesh);
    if (beams > 0) {
      placed[placement.Mesh] = true;
      total += contents.VertexCount(placement.Mesh) + beams;
    }
  }
  // Meshes with beams that no placement uses are reported, and they decide which message an empty
  // result gets.
  for (std::size_t mesh = 0; mesh < contents.MeshCount(); ++mesh) {
    if (!placed[mesh] && contents.BeamCount(mesh) > 0) {
      ++report.UnplacedMeshes;
    }
  }
  if (total == 0) {
    throw ThreeMfError(name +
                       (report.UnplacedMeshes > 0
                            ? ": no beam lattice in the build (no build item places a mesh "
                              "object with beams)"
                            : ": no beam lattice in this 3MF file (no mesh object has beams)"));
  }
  // Ids are numbered from 0, and a model holds at most 2^31 - 1 nodes.
  if (total >= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    throw ThreeMfError(name + ": too many vertices and beams for one lattice");
  }

  auto lattice = std::make_unique<LatticeNBModel>();
  std::uint64_t done = 0;
  // Ids run on across placements. Nodes and beams are each at most total, which was checked above,
  // so neither counter wraps.
  std::uint32_t nextNodeId = 0;
  std::uint32_t nextBeamId = 0;
  for (const PackageContents::Placement& placement : contents.Placements()) {
    if (contents.BeamCount(placement.Mesh) == 0) {
      continue;
    }
    const PackageContents::Mesh& mesh = contents.MeshAt(placement.Mesh);
    ++report.Meshes;
    // A radius has no direction, so it takes one factor from the map instead of being mapped as a
    // point.
    const double scale = LengthScale(placement.Map);
    // Turns the mesh's own indices into node ids: if an earlier placement took ids 0 to 7, vertex
    // 3 of this one is node 11.
    const std::uint32_t firstNodeId = nextNodeId;
    const std::size_t vertices = mesh.Points.size() / 3;
    for (std::size_t index = 0; index < vertices; ++index) {
      const double local[3] = {DecimalOfFloat(mesh.Points[3 * index]),
                               DecimalOfFloat(mesh.Points[3 * index + 1]),
                               DecimalOfFloat(mesh.Points[3 * index + 2])};
      const std::array<double, 3> mapped = Mapped(placement.Map, local);
      // Such a node is counted but still added; leaving it out would shift the ids of the vertices
      // after it and the beams would name wrong nodes.
      if (!std::isfinite(mapped[0]) || !std::isfinite(mapped[1]) || !std::isfinite(mapped[2])) {
        ++report.NonFiniteNodes;
      }
      lattice->AddNode(mapped[0], mapped[1], mapped[2], nextNodeId++);
    }
    for (const PackageContents::Beam& beam : mesh.Beams) {
      // Checked before the shift by firstNodeId, since afterwards a bad index could pass for a
      // node of another placement.
      if (beam.VertexA >= vertices || beam.VertexB >= vertices) {
        throw ThreeMfError(name + ": damaged beam lattice (a beam names vertex " +
                           std::to_string(beam.VertexA >= vertices ? beam.VertexA : beam.VertexB) +
                           " of " + std::to_string(vertices) + ")");
      }
      // lib3mf hands back radii that it kept as floats.
      const double radiusA = DecimalOfFloat(static_cast<float>(beam.RadiusA));
      const double radiusB = DecimalOfFloat(static_cast<float>(beam.RadiusB));
      // The beam id moves on even if the beam is not accepted, so ids follow the order of the
      // beams read and may have gaps.
      const auto accepted = lattice->AddBeam(firstNodeId + beam.VertexA, firstNodeId + beam.VertexB,
                                             nextBeamId++, scale == 1.0 ? radiusA : radiusA * scale,
                                             scale == 1.0 ? radiusB : radiusB * scale);
      if (!accepted.second) {
        ++report.DuplicateBeams;
      }
    }
    // Counted in the same measure as total: vertices plus beams.
    done += vertices + mesh.Beams.size();
    progress.checkSteps(done, total);
  }
  read.Lattice = std::move(lattice);
  return read;
}

LatticeDesign::TriangleMesh ReadSolid(const std::string& path,
                                      LatticeProgress::Interrupter& progress,
                                      const WarningSink& warn) {
  return ReadSolidBytes(ReadPackageFile(path), path, progress, warn);
}

LatticeDesign::TriangleMesh ReadSolidBytes(std::vector<std::uint8_t> package,
                                           const std::string& name,
                                           LatticeProgress::Interrupter& progress,
                                           const WarningSink& warn) {
  const LatticeProgress::ProgressStage stage(progress, "reading 3MF");
  const PackageContents contents(std::move(package), name, PackageContents::Use::Solid, warn);
  // Room for every placement at once: reserving placement by placement copies the whole mesh
  // each time.
  std::uint64_t vertices = 0;
  // Summed in 64 bits, so that the check below sees the true count and not a wrapped one.
  std::uint64_t triangles = 0;
  for (const PackageContents::Placement& placement : contents.Placements()) {
    vertices += contents.VertexCount(placement.Mesh);
    triangles += contents.TriangleCount(placement.Mesh);
  }
  // At most 2^32 - 1 vertices pass, so the highest valid index is 2^32 - 2 and UINT32_MAX stays
  // free to mark a bad corner.
  if (vertices > std::numeric_limits<std::uint32_t>::max()) {
    throw ThreeMfError(name + ": more than 2^32 vertices placed in one solid");
  }
  LatticeDesign::TriangleMesh solid;
  solid.Reserve(static_cast<std::size_t>(vertices), static_cast<std::size_t>(triangles));
  std::size_t done = 0;
  for (const PackageContents::Placement& placement : contents.Placements()) {
    const PackageContents::Mesh& mesh = contents.MeshAt(placement.Mesh);
    const std::uint64_t first = solid.Vertices().size();
    const std::size_t count = mesh.Points.size() / 3;
    for (std::size_t v = 0; v < count; ++v) {
      // The floats are widened as they are, without the detour through decimal digits that the
      // lattice takes.
      const double local[3] = {mesh.Points[3 * v], mesh.Points[3 * v + 1], mesh.Points[3 * v + 2]};
      solid.AddVertex(Mapped(placement.Map, local));
    }
    // An incomplete triple at the end is left out: with 7 indices, t takes 0 and 3. Adding to t
    // also works for an empty array, where size() - 2 would wrap.
    for (std::size_t t = 0; t + 2 < mesh.Triangles.size(); t += 3) {
      LatticeDesign::TriangleMesh::Triangle corners{};
      for (std::size_t corner = 0; corner < 3; ++corner) {
        // An index past the object's vertices stays past them, for Check to report.
        const std::uint32_t index = mesh.Triangles[t + corner];
        corners[corner] = index < count ? static_cast<std::uint32_t>(first + index) : UINT32_MAX;
      }
      solid.AddTriangle(corners);
    }
    progress.checkSteps(++done, contents.Placements().size());
  }
  if (solid.Triangles().empty()) {
    throw ThreeMfError(name + ": the 3MF file builds no mesh with triangles");
  }
  return solid;
}

} // namespace LatticeThreeMf
