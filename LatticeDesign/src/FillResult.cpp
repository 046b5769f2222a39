/*
 * Collects a fill's nodes and beams by one of two routes. Without the largest-part option they go
 * straight into the model; with it they are recorded, because which part is largest is known only
 * at the end. Finish then groups the recorded nodes by their beams, picks the winning group and
 * copies it into the model under new ids.
 */
#include "FillResult.h"

#include "DesignError.h"
#include "DisjointSets.h"
#include "LatticeNBModel.h"

#include <limits>

namespace LatticeDesign {

FillResult::FillResult(bool largestPartOnly)
    : Recording(largestPartOnly), Model(std::make_unique<LatticeNBModel>()) {}

FillResult::~FillResult() = default;

std::uint32_t FillResult::AddNode(const Point& p) {
  // The last id given is NoNode - 2, so no node is ever mistaken for NoNode.
  if (NodeCount == NoNode - 1) {
    throw DesignError("the fill needs more nodes than 32-bit ids number");
  }
  if (Recording) {
    Nodes.push_back(p);
  } else {
    Model->AddNode(p[0], p[1], p[2], NodeCount);
  }
  return NodeCount++;
}

void FillResult::AddBeam(std::uint32_t a, std::uint32_t b, double radiusA, double radiusB) {
  if (Recording) {
    Beams.push_back(Piece{a, b, radiusA, radiusB});
  } else if (Model->AddBeam(a, b, BeamCount, radiusA, radiusB).second) {
    // Counted only when the model takes the beam, so a repeated pair leaves no gap in the beam
    // ids.
    ++BeamCount;
  }
}

FillResult::Finished FillResult::Finish() {
  Finished finished;
  if (!Recording) {
    finished.Lattice = std::move(Model);
    return finished;
  }
  // The parts, by union of the pieces' ends; the largest by node count, the first of equals.
  DisjointSets parts(static_cast<std::uint32_t>(Nodes.size()));
  for (const Piece& piece : Beams) {
    parts.Join(piece.A, piece.B);
  }
  std::vector<std::uint32_t> size(Nodes.size(), 0);
  std::uint32_t largest = 0;
  std::uint64_t partCount = 0;
  for (std::uint32_t v = 0; v < Nodes.size(); ++v) {
    const std::uint32_t root = parts.Find(v);
    // A root is its part's lowest member, so this holds once per part.
    partCount += root == v ? 1 : 0;
    // Sizes are compared while they grow; on a tie the lower root wins, whichever part reached
    // that size first. With five nodes and beams 0-1, 2-3 and 3-4, root 2 wins by 3 to 2, and
    // nodes 2, 3, 4 become 0, 1, 2.
    if (++size[root] > size[largest] || (size[root] == size[largest] && root < largest)) {
      largest = root;
    }
  }
  std::vector<std::uint32_t> id(Nodes.size(), NoNode);
  std::uint32_t next = 0;
  for (std::uint32_t v = 0; v < Nodes.size(); ++v) {
    if (parts.Find(v) == largest) {
      id[v] = next;
      Model->AddNode(Nodes[v][0], Nodes[v][1], Nodes[v][2], next++);
    }
  }
  std::uint32_t beam = 0;
  for (const Piece& piece : Beams) {
    // One end is enough to test: the beam itself joined both ends into one part.
    if (id[piece.A] == NoNode) {
      ++finished.DroppedBeams;
    } else if (Model->AddBeam(id[piece.A], id[piece.B], beam, piece.RadiusA, piece.RadiusB)
                   .second) {
      ++beam;
    }
  }
  finished.DroppedParts = partCount > 0 ? partCount - 1 : 0;
  finished.DroppedNodes = Nodes.size() - next;
  finished.Lattice = std::move(Model);
  return finished;
}

} // namespace LatticeDesign
