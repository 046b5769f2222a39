// LoadPlan: the supports and loads of the axial and custom cases on a frame, shared by the
// solver and the CalculiX deck, and the check that they hold every part against rigid motion.
#ifndef LATTICEMECHANICS_LOADPLAN_H
#define LATTICEMECHANICS_LOADPLAN_H

#include "FrameModel.h"
#include "MechanicsSettings.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace LatticeMechanics {

class LoadPlan {
public:
  using Components = std::array<std::optional<double>, 6>;

  // The axial case: lowest face held along the axis, highest face moved, three lateral holds.
  static LoadPlan Axial(const FrameModel& frame, const MechanicsSettings& settings);
  // The custom case: the load sets' holds and forces (each set must select a node).
  static LoadPlan Custom(const FrameModel& frame, const MechanicsSettings& settings);

  // Throws MechanicsError naming how many parts (and nodes) the holds leave free to move
  // rigidly, with what to do.
  void CheckHeld(const FrameModel& frame) const;

  // Held components per node (all empty for a node that is not held).
  const std::vector<Components>& Held() const { return HeldAt; }
  // External force and moment per node.
  const std::vector<std::array<double, 6>>& Loads() const { return LoadAt; }

  // The axial case's faces: lowest and highest along the axis, lowest and highest across it
  // (two lateral axes).
  std::vector<std::uint32_t> LowFace;
  std::vector<std::uint32_t> HighFace;
  std::array<int, 2> LateralAxes{};
  std::array<std::vector<std::uint32_t>, 2> SideLow;
  std::array<std::vector<std::uint32_t>, 2> SideHigh;
  double Displacement = 0.0;
  double Length = 0.0;
  double Area = 0.0;

  // The nodes of a selection, within tolerance (a fraction of the frame's extent).
  static std::vector<std::uint32_t> Select(const FrameModel& frame, const NodeSelection& where,
                                           double tolerance);
  // The nodes within tolerance of the frame's lowest or highest coordinate along axis.
  static std::vector<std::uint32_t> Face(const FrameModel& frame, int axis, bool high,
                                         double tolerance);
  // The tolerance in length units: the settings' fraction of the extent's diagonal.
  static double LengthTolerance(const FrameModel& frame, double fraction);

private:
  std::vector<Components> HeldAt;
  std::vector<std::array<double, 6>> LoadAt;
};

} // namespace LatticeMechanics

#endif
