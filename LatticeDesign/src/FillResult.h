// FillResult: the nodes and beam pieces a fill keeps, taken into the lattice at once or, when
// only the largest connected part is wanted, once every piece is known.
#ifndef LATTICEDESIGN_FILLRESULT_H
#define LATTICEDESIGN_FILLRESULT_H

#include "MeshSolid.h"

#include <cstdint>
#include <memory>
#include <vector>

class LatticeNBModel;

namespace LatticeDesign {

// The id of no node: an entry not taken yet, or a node left out.
inline constexpr std::uint32_t NoNode = 0xFFFFFFFFu;

class FillResult {
public:
  using Point = MeshSolid::Point;

  // The finished lattice, and what keeping the largest part left out (all 0 without it).
  struct Finished {
    std::unique_ptr<LatticeNBModel> Lattice;
    std::uint64_t DroppedParts = 0;
    std::uint64_t DroppedNodes = 0;
    std::uint64_t DroppedBeams = 0;
  };

  explicit FillResult(bool largestPartOnly);
  ~FillResult();
  FillResult(const FillResult&) = delete;
  FillResult& operator=(const FillResult&) = delete;

  // A new node at p; its id, from 0 in the order added. Throws DesignError past 32-bit ids.
  std::uint32_t AddNode(const Point& p);
  // A beam piece between two nodes added, with its end radii; a repeated pair is kept once.
  void AddBeam(std::uint32_t a, std::uint32_t b, double radiusA, double radiusB);
  // The lattice: everything added, or only the connected part with the most nodes (the first of
  // equals), renumbered from 0. No call may follow.
  Finished Finish();

private:
  struct Piece {
    std::uint32_t A;
    std::uint32_t B;
    double RadiusA;
    double RadiusB;
  };
  bool Recording;
  std::unique_ptr<LatticeNBModel> Model;
  std::vector<Point> Nodes;
  std::vector<Piece> Beams;
  std::uint32_t NodeCount = 0;
  std::uint32_t BeamCount = 0;
};

} // namespace LatticeDesign

#endif
