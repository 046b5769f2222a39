// A part (the solid a mesh is clipped to or a skin lines) read from its file into the two plain
// arrays the mesh and check libraries take.
#ifndef LATTICEJOBS_PARTARRAYS_H
#define LATTICEJOBS_PARTARRAYS_H

#include <cstdint>
#include <string>
#include <vector>

namespace LatticeJobs {

struct PartArrays {
  // x, y, z of each vertex, and three vertex indices per triangle.
  std::vector<float> Points;
  std::vector<std::uint32_t> Triangles;
};

// The STL or 3MF part at path, checked closed (ReadSolidFile with the role "part"); what the
// reader passes over is added to warnings. Throws as ReadSolidFile and TriangleMesh::Check do.
PartArrays ReadPartArrays(const std::string& path, std::vector<std::string>& warnings);

} // namespace LatticeJobs

#endif
