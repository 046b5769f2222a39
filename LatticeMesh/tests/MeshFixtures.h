// Lattices built for the mesh tests, an independent measure of their solid's volume, and a run of
// Debian's admesh over a written STL file.
#ifndef LATTICEMESH_TESTS_MESHFIXTURES_H
#define LATTICEMESH_TESTS_MESHFIXTURES_H

#include "LatticeNBModel.h"
#include "MeshSettings.h"
#include "SurfaceMesh.h"

#include <memory>
#include <string>

namespace MeshFixtures {

// A joined block of n x n x n bcc cells of edge 1: corner nodes shared between cells, one body
// centre per cell, eight half diagonals per cell, every beam of the given radius.
std::unique_ptr<LatticeNBModel> BccBlock(int n, double radius);

// The volume of the union of the lattice's beams (each the union of the balls along its axis,
// radius varying linearly), by stratified Monte Carlo with about the given number of samples in
// its box.
double MonteCarloVolume(const LatticeNBModel& lattice, int samples);

// What admesh reported about an STL file, with every repair it offers switched on.
struct AdmeshReport {
  bool Ran = false;
  std::string Output;
  long Parts = -1;
  long DisconnectedFacets = -1;
  long DegenerateFacets = -1;
  long EdgesFixed = -1;
  long FacetsReversed = -1;
  long BackwardsEdges = -1;
  double Volume = 0.0;
};
AdmeshReport RunAdmesh(const std::string& admesh, const std::string& stlPath);

// Writes mesh to path as a binary STL file; false when the file could not be written.
bool WriteStl(const LatticeMesh::SurfaceMesh& mesh, const std::string& path);

// What admesh (the program at that path, empty or NOTFOUND when missing) reports about mesh,
// written to a temporary STL file named for name and removed afterwards. Ran is false, with the
// reason in Output, when admesh is missing, the file cannot be written or admesh fails.
AdmeshReport AdmeshOf(const std::string& admesh, const LatticeMesh::SurfaceMesh& mesh,
                      const std::string& name);

// Empty when admesh ran and read one closed shell: one part, no disconnected, degenerate or
// reversed facet, no edge it had to fix and no backwards edge; else the first thing wrong and
// admesh's output.
std::string AdmeshFaults(const AdmeshReport& report);

// The message of the MeshError that meshing lattice with settings throws; empty when it meshes.
std::string RefusalOf(const LatticeNBModel& lattice, const LatticeMesh::MeshSettings& settings);

// A path in the system's temporary folder unique to this process.
std::string TemporaryPath(const std::string& name);

} // namespace MeshFixtures

#endif
