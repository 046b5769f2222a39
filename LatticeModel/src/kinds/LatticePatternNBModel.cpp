#include "LatticePatternNBModel.h"

#include "LatticeNBModelConstVisitor.h"

LatticePatternNBModel::LatticePatternNBModel() = default;

LatticePatternNBModel::~LatticePatternNBModel() = default;

HRESULT LatticePatternNBModel::Accept(LatticeNBModelConstVisitor& visitor) const {
  return visitor.VisitConcrete(*this);
}

LatticeNBModel& LatticePatternNBModel::GetPattern() {
  return Pattern;
}

const LatticeNBModel& LatticePatternNBModel::GetPattern() const {
  return Pattern;
}

void LatticePatternNBModel::AddPattern(double dx, double dy, double dz) {
  // Taken once: the additions below raise the sup ids as they go. Unsigned, so they wrap.
  const std::uint32_t nodeOffset = NodeSupId() + 1u;
  const std::uint32_t beamOffset = BeamSupId() + 1u;

  vertex_iterator node, nodesEnd;
  for (boost::tie(node, nodesEnd) = Pattern.GetNodes(); node != nodesEnd; ++node) {
    const Node<double>& record = Pattern[*node];
    AddNode(record.X + dx, record.Y + dy, record.Z + dz, record.Id + nodeOffset);
  }

  edge_iterator beam, beamsEnd;
  for (boost::tie(beam, beamsEnd) = Pattern.GetBeams(); beam != beamsEnd; ++beam) {
    // The ends come from the vertices the pattern's edge joins, not from the record's ids,
    // which a host may have rewritten through operator[].
    const std::pair<std::size_t, std::size_t> ends = Pattern.GetNodes(*beam);
    const Beam<double>& record = Pattern[*beam];
    AddBeam(Pattern[ends.first].Id + nodeOffset, Pattern[ends.second].Id + nodeOffset,
            record.Id + beamOffset, record.StartRadius, record.EndRadius);
  }
}
