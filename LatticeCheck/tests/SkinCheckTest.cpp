// The skinned-part check in the library: its options refused in one line before any meshing, and
// a stop asked for while the part is meshed leaves through Interrupted with its stage ended.
#include "SkinCheck.h"
#include "CheckError.h"
#include "LatticeChecker.h"

#include "Interrupted.h"
#include "Interrupter.h"
#include "LatticeNBModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace LatticeCheck;

namespace {

// Eight nodes on the corners of a 2 mm cube with its twelve edges as beams of radius 0.1.
std::unique_ptr<LatticeNBModel> CubeFrame() {
  auto lattice = std::make_unique<LatticeNBModel>();
  for (std::uint32_t v = 0; v < 8; ++v) {
    // The three low bits of v choose the corner: v = 5 (binary 101) is high in x and z and low in
    // y, at (1.7, 0.3, 1.7). The frame thus stays 0.3 inside each face of the skinned cube.
    lattice->AddNode(0.3 + 1.4 * (v & 1), 0.3 + 1.4 * (v >> 1 & 1), 0.3 + 1.4 * (v >> 2 & 1), v);
  }
  std::uint32_t id = 0;
  for (std::uint32_t v = 0; v < 8; ++v) {
    for (const std::uint32_t bit : {1U, 2U, 4U}) {
      // An edge is added only from the end whose bit is clear, so it appears once: node 0 starts
      // three beams, node 7 none, and the total is twelve.
      if ((v & bit) == 0) {
        lattice->AddBeam(v, v | bit, id++, 0.1, 0.1);
      }
    }
  }
  return lattice;
}

// A 2 mm cube's surface, two triangles a face.
SkinOptions CubeSkin() {
  SkinOptions skin;
  for (std::uint32_t v = 0; v < 8; ++v) {
    skin.PartPoints.insert(skin.PartPoints.end(),
                           {2.0F * (v & 1), 2.0F * (v >> 1 & 1), 2.0F * (v >> 2 & 1)});
  }
  // Corners are numbered by the same bits as the points above, and each face is listed so that its
  // normal points out of the cube. Keep that order when changing a face.
  const std::uint32_t faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                     {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  for (const auto& f : faces) {
    // Splitting along the diagonal from f[0] to f[2] keeps the face's winding in both triangles.
    skin.PartTriangles.insert(skin.PartTriangles.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
  }
  skin.SkinThickness = 0.2;
  // Four voxels span the 0.2 skin; the coarse case below raises the voxel to the full skin
  // thickness.
  skin.VoxelSize = 0.05;
  return skin;
}

PrinterProfile SkinProfile() {
  PrinterProfile profile;
  profile.Name = "skin";
  profile.MinStrutDiameter = 0.1;
  profile.MinStrutAngleDegrees = 30.0;
  profile.MaxUnsupportedSpan = 2.5;
  profile.MinBeamLength = 0.5;
  profile.MaxNodeRatio = 2.0;
  profile.MinDrainHoleDiameter = 0.3;
  return profile;
}

} // namespace

TEST(SkinCheck, BadOptionsAreRefusedInOneLine) {
  const std::unique_ptr<LatticeNBModel> lattice = CubeFrame();
  struct Case {
    const char* Name;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*Change)(SkinOptions&);
    std::string Line;
  };
  const std::vector<Case> cases = {
      {"no part", [](SkinOptions& s) { s.PartTriangles.clear(); }, "a skinned part needs a part"},
      {"no skin", [](SkinOptions& s) { s.SkinThickness = 0.0; }, "the skin thickness must be"},
      {"holes without diameter", [](SkinOptions& s) { s.DrainHoles = 2; }, "drain holes need"},
      {"negative holes", [](SkinOptions& s) { s.DrainHoles = -1; }, "the number of drain holes"},
      {"coarse voxel", [](SkinOptions& s) { s.VoxelSize = 0.2; }, "cannot mesh the skinned part: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    CheckOptions options;
    // Each case starts from a new valid skin, so one change can't leak into the next.
    options.Skin = CubeSkin();
    c.Change(*options.Skin);
    LatticeProgress::Interrupter progress;
    try {
      CheckLattice(*lattice, SkinProfile(), options, progress);
      // Unlike FAIL, this doesn't return, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const CheckError& error) {
      const std::string what = error.what();
      EXPECT_EQ(what.rfind(c.Line, 0), 0U) << what;
      EXPECT_EQ(what.find('\n'), std::string::npos) << what;
    }
  }
}

TEST(SkinCheck, StopsWhileMeshingThePart) {
  // Records stage names and counts their ends, and asks for a stop once two stages have begun. The
  // outer check alone is therefore not interrupted; the first poll after the second start is.
  class Stopper : public LatticeProgress::Interrupter {
  public:
    void start(const char* name) override { Stages.emplace_back(name); }
    void end() override { ++Ended; }
    bool wasInterrupted(int) override { return Stages.size() >= 2; }
    std::vector<std::string> Stages;
    int Ended = 0;
  };
  const std::unique_ptr<LatticeNBModel> lattice = CubeFrame();
  CheckOptions options;
  options.Skin = CubeSkin();
  Stopper stopper;
  EXPECT_THROW(CheckLattice(*lattice, SkinProfile(), options, stopper),
               LatticeProgress::Interrupted);
  // The mesh library's own stages nest inside the check's.
  EXPECT_EQ(stopper.Stages,
            (std::vector<std::string>{"checking", "meshing the skinned part", "meshing"}));
  // Three stages were open when the exception left, and each must be ended while it unwinds, or a
  // progress display would be left with open stages.
  EXPECT_EQ(stopper.Ended, 3);
}
