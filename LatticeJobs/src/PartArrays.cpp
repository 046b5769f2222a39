/*
 * Reads a solid, checks its mesh and flattens vertices and triangles into two arrays.
 */
#include "PartArrays.h"

#include "SolidFile.h"
#include "TriangleMesh.h"

namespace LatticeJobs {

PartArrays ReadPartArrays(const std::string& path, std::vector<std::string>& warnings) {
  const LatticeDesign::TriangleMesh mesh = ReadSolidFile(
      path, "part", [&warnings](const std::string& warning) { warnings.push_back(warning); });
  // Checking before the copy means a refused mesh yields no arrays.
  mesh.Check(path);
  PartArrays part;
  part.Points.reserve(3 * mesh.Vertices().size());
  for (const LatticeDesign::TriangleMesh::Point& p : mesh.Vertices()) {
    part.Points.insert(part.Points.end(), {static_cast<float>(p[0]), static_cast<float>(p[1]),
                                           static_cast<float>(p[2])});
  }
  part.Triangles.reserve(3 * mesh.Triangles().size());
  for (const LatticeDesign::TriangleMesh::Triangle& t : mesh.Triangles()) {
    // Indices go over unchanged because vertices keep their order: vertex 2 lies at Points[6] to
    // Points[8].
    part.Triangles.insert(part.Triangles.end(), t.begin(), t.end());
  }
  return part;
}

} // namespace LatticeJobs
