// A small host program: builds a lattice, shows a refused beam and prints what it built.
#include "LatticeNBModel.h"

#include <cstdio>

int main() {
  LatticeNBModel lattice;

  // A unit cube: eight corner nodes and its twelve edges.
  const double corners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  // Each node's id is its row in corners, so the numbers in the edge table serve as node ids
  // directly.
  for (std::uint32_t id = 0; id < 8; ++id) {
    lattice.AddNode(corners[id][0], corners[id][1], corners[id][2], id);
  }
  // Rows 0 to 3 go round the z = 0 face, rows 4 to 7 round the z = 1 face, and the last four join
  // corner i to corner i + 4.
  const std::uint32_t edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                      {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  // End radii climb from 0.05 for beam 0 to 0.05 + 0.01 * 11 = 0.16 for beam 11.
  for (std::uint32_t beam = 0; beam < 12; ++beam) {
    lattice.AddBeam(edges[beam][0], edges[beam][1], beam, 0.05, 0.05 + 0.01 * beam);
  }

  std::printf("A beam to node 42, which was never added:\n");
  const auto refused = lattice.AddBeam(0, 42, 12, 0.05, 0.05);
  std::printf("  accepted: %s\n", refused.second ? "yes" : "no");
  std::printf("A second beam between nodes 1 and 0:\n");
  // Beam 0 already joins these nodes, added as 0 to 1, so this tries the same pair reversed. The
  // result's first member is used even on refusal, to look up the beam in the way.
  const auto parallel = lattice.AddBeam(1, 0, 13, 0.05, 0.05);
  std::printf("  accepted: %s (the existing beam is %u)\n", parallel.second ? "yes" : "no",
              lattice[parallel.first].Id);

  double boxMin[3];
  double boxMax[3];
  lattice.GetBoundingBox(boxMin, boxMax);
  std::printf("\nBuilt %u nodes and %u beams (largest node id %u, largest beam id %u)\n",
              lattice.NumNodes(), lattice.NumBeams(), lattice.NodeSupId(), lattice.BeamSupId());
  std::printf("Radii from %g to %g\n", lattice.GetMinRadius(), lattice.GetMaxRadius());
  std::printf("Bounding box (%g, %g, %g) to (%g, %g, %g)\n", boxMin[0], boxMin[1], boxMin[2],
              boxMax[0], boxMax[1], boxMax[2]);
  std::printf("Connected parts: %d\n", lattice.GetNbConnectedComponents());
  return 0;
}
