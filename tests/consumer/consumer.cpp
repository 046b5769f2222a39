// A host outside this tree: includes every public header by its bare name, stamps a small
// pattern lattice, streams it through bytes and reads it back. Exits 0 when everything agrees.
#include "LatticeModelExport.h"
#include "LatticeNBModel.h"
#include "LatticeNBModelConstVisitor.h"
#include "LatticeNBModelTypeVisitor.h"
#include "LatticePatternNBModel.h"
#include "LatticeResult.h"
#include "LatticeStreamServices.h"
#include "ZURMathStream.h"
#include "ZURMathStreamError.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Returns 1 so that a check in main can print its reason and leave with the failing exit code in
// one statement.
int Failed(const char* what) {
  std::fprintf(stderr, "consumer: %s\n", what);
  return 1;
}

} // namespace

int main() {
  if (MORVANE_ZEPH3_INTERNAL_LatticeModel() != 1) {
    return Failed("the marker function does not return 1");
  }

  LatticePatternNBModel lattice;
  LatticeNBModel& pattern = lattice.GetPattern();
  pattern.AddNode(0, 0, 0, 0);
  pattern.AddNode(1, 0, 0, 1);
  pattern.AddBeam(0, 1, 0, 0.1, 0.2);
  // The copies land at y = 0, 1 and 2. Coinciding nodes are not merged and no beam joins two
  // copies, so the counts are 3 * 2 nodes, 3 beams and 3 components.
  for (int copy = 0; copy < 3; ++copy) {
    lattice.AddPattern(0, copy, 0);
  }
  if (lattice.NumNodes() != 6 || lattice.NumBeams() != 3 ||
      lattice.GetNbConnectedComponents() != 3) {
    return Failed("stamping three copies of a two-node pattern");
  }

  ZURMathStream written;
  if (LatticeStreamServices::Stream(written, lattice) != S_OK) {
    return Failed("Stream");
  }
  const std::vector<std::uint8_t> bytes = written.ToBytes();
  ZURMathStream read = ZURMathStream::FromBytes(bytes.data(), bytes.size());
  LatticeNBModel* loaded = nullptr;
  if (LatticeStreamServices::UnStream(read, loaded) != S_OK || loaded == nullptr) {
    return Failed("UnStream");
  }
  // UnStream hands back a raw pointer that the caller must delete; from here on the early returns
  // below free it too.
  const std::unique_ptr<LatticeNBModel> owned(loaded);

  LatticeNBModelTypeVisitor visitor;
  LatticeNBModelTypeVisitor::LatticeType type = LatticeNBModelTypeVisitor::UndefinedLattice;
  if (visitor.GetType(*owned, type) != S_OK || type != LatticeNBModelTypeVisitor::PatternLattice) {
    return Failed("the lattice read back is not a pattern lattice");
  }
  double low[3];
  double high[3];
  owned->GetBoundingBox(low, high);
  // Stamped ids start at 1, so three copies of two nodes end at id 6. The box is widened by the
  // largest radius, 0.2: the top copy at y = 2 gives 2.2, the nodes at x = 0 give -0.2.
  if (owned->NumBeams() != 3 || owned->NodeSupId() != 6 || high[1] != 2.2 || low[0] != -0.2) {
    return Failed("the lattice read back differs");
  }
  // UnStream has consumed the stream to its end, so two more bytes cannot be had and the read must
  // throw.
  try {
    std::uint16_t value = 0;
    read.ReadUShort(value, "past the end");
    return Failed("a read past the end did not throw");
  } catch (const ZURMathStreamError&) {
  }
  std::printf("consumer: %u nodes, %u beams read back\n", owned->NumNodes(), owned->NumBeams());
  return 0;
}
