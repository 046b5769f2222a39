#include "ModelCopy.h"

#include "LatticeNBModel.h"
#include "LatticePatternNBModel.h"
#include "StandardOutputSilencer.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <tuple>

namespace {

// Builds from's contents into into, a new model.
void Replay(const LatticeNBModel& from, LatticeNBModel& into) {
  const double noRadius = std::numeric_limits<double>::quiet_NaN();
  // The extreme radii first, while into holds nothing that SetMinRadius would raise. The largest
  // comes in through a beam between ids never added (refused, but its radii count); the
  // smallest is then stored as it is, through NaN, which no value compares equal to.
  const double maxRadius = from.GetMaxRadius();
  if (maxRadius != -DBL_MAX) {
    const StandardOutputSilencer silencer;
    into.AddBeam(0, 0, 0, maxRadius, noRadius);
  }
  into.SetMinRadius(noRadius);
  into.SetMinRadius(from.GetMinRadius());

  // The nodes in order and each beam once the vertices it joins are there: the id lookup then
  // gives those vertices for its end ids, as when the beam was added. The beams come in with NaN
  // radii, which move neither the extremes nor the node radii; the records follow.
  const std::uint32_t nodes = from.NumNodes();
  std::uint32_t added = 0;
  const auto addUpTo = [&](std::size_t vertex) {
    for (; added <= vertex; ++added) {
      const auto& node = from[added];
      into.AddNode(node.X, node.Y, node.Z, node.Id);
    }
  };
  LatticeNBModel::edge_iterator beam;
  LatticeNBModel::edge_iterator last;
  for (std::tie(beam, last) = from.GetBeams(); beam != last; ++beam) {
    const auto ends = from.GetNodes(*beam);
    addUpTo(std::max(ends.first, ends.second));
    const auto& record = from[*beam];
    const auto result = into.AddBeam(record.StartId, record.EndId, record.Id, noRadius, noRadius);
    if (!result.second || into.GetNodes(result.first) != ends) {
      // Only a model whose records were written over besides its building calls gets here.
      throw std::logic_error("the lattice's beams do not follow from its nodes' ids");
    }
    into[result.first] = record;
  }
  if (nodes > 0) {
    addUpTo(nodes - 1);
  }
  for (std::uint32_t v = 0; v < nodes; ++v) {
    into[v] = from[v];
  }
}

} // namespace

namespace ModelCopy {

std::unique_ptr<LatticeNBModel> Of(const LatticeNBModel& model) {
  if (const auto* pattern = dynamic_cast<const LatticePatternNBModel*>(&model)) {
    auto copy = std::make_unique<LatticePatternNBModel>();
    Replay(pattern->GetPattern(), copy->GetPattern());
    Replay(model, *copy);
    return copy;
  }
  auto copy = std::make_unique<LatticeNBModel>();
  Replay(model, *copy);
  return copy;
}

} // namespace ModelCopy
