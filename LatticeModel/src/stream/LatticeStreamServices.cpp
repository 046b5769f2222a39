/*
 * Writes a lattice to a math stream and rebuilds one from it. Both directions share one layout:
 * the tag, the kind, then one block for a plain lattice or two for a pattern lattice, each block
 * holding a node count, a beam count, the nodes and then the beams. Stream takes the kind from the
 * type visitor, and UnStream chooses the class to create from the kind it reads. Every value
 * carries the same label, so the write calls and the read calls must keep the same order and the
 * same value types.
 */
#include "LatticeStreamServices.h"

#include "LatticeNBModel.h"
#include "LatticeNBModelTypeVisitor.h"
#include "LatticePatternNBModel.h"
#include "LatticeStreamFormat.h"

#include "../model/LatticeModelImplementation.h"
#include "../module/LatticeMessageLine.h"

#include <algorithm>
#include <limits>

namespace {

// Counts travel as 32-bit values: 4294967295 still passes and 4294967296 is refused.
bool FitsInCount(std::size_t count) {
  return count <= std::numeric_limits<std::uint32_t>::max();
}

} // namespace

LatticeStreamServices::~LatticeStreamServices() = default;

LatticeStreamServices& LatticeStreamServices::operator=(const LatticeStreamServices&) = default;

// The tag goes out before the lattice is examined and the kind before it is accepted, so a failing
// result can leave a started stream: the tag alone when the visitor fails, both values when the
// kind is neither of the two below.
HRESULT LatticeStreamServices::Stream(ZURMathStream& stream, const LatticeNBModel& lattice) {
  stream.WriteUShort(LatticeStreamTag, LatticeStreamLabel);

  LatticeNBModelTypeVisitor visitor;
  LatticeNBModelTypeVisitor::LatticeType type = LatticeNBModelTypeVisitor::UndefinedLattice;
  const HRESULT result = visitor.GetType(lattice, type);
  if (result < 0) {
    return result;
  }
  // Kept to its low 16 bits: an undefined kind is written as 65535 before it is refused.
  stream.WriteUShort(static_cast<std::uint16_t>(type), LatticeStreamLabel);

  switch (type) {
  case LatticeNBModelTypeVisitor::BaseLattice:
    return StreamBaseLattice(stream, lattice, LatticeStreamTag);
  case LatticeNBModelTypeVisitor::PatternLattice:
    // The cast is unchecked and relies on the visitor having reported the pattern kind for this
    // very object.
    return StreamPatternLattice(stream, static_cast<const LatticePatternNBModel&>(lattice),
                                LatticeStreamTag);
  default:
    return E_FAIL;
  }
}

HRESULT LatticeStreamServices::StreamPatternLattice(ZURMathStream& stream,
                                                    const LatticePatternNBModel& lattice,
                                                    std::uint16_t tag) {
  // The pattern's block comes before the lattice's own, the order in which UnStreamPatternLattice
  // reads them. If the pattern is refused, the own block is not started.
  const HRESULT result = StreamBaseLattice(stream, lattice.GetPattern(), tag);
  if (result < 0) {
    return result;
  }
  return StreamBaseLattice(stream, static_cast<const LatticeNBModel&>(lattice), tag);
}

HRESULT LatticeStreamServices::StreamBaseLattice(ZURMathStream& stream,
                                                 const LatticeNBModel& lattice,
                                                 std::uint16_t /*tag*/) {
  // A count that does not fit in 32 bits would announce fewer entries than follow.
  if (!FitsInCount(boost::num_vertices(lattice.Store.LatticeGraph)) ||
      !FitsInCount(boost::num_edges(lattice.Store.LatticeGraph))) {
    // Nothing of this block is written yet, but the tag and kind are, and so is the pattern's
    // block when this is the second one.
    return E_FAIL;
  }
  // Both counts lead the block because the reader uses them as its loop limits.
  stream.WriteULong(lattice.NumNodes(), LatticeStreamLabel);
  stream.WriteULong(lattice.NumBeams(), LatticeStreamLabel);

  LatticeNBModel::vertex_iterator node, nodesEnd;
  for (boost::tie(node, nodesEnd) = lattice.GetNodes(); node != nodesEnd; ++node) {
    const LatticeNBModel::Node<double>& record = lattice[*node];
    stream.WriteULong(record.Id, LatticeStreamLabel);
    stream.WriteDouble(record.X, LatticeStreamLabel);
    stream.WriteDouble(record.Y, LatticeStreamLabel);
    stream.WriteDouble(record.Z, LatticeStreamLabel);
  }

  LatticeNBModel::edge_iterator beam, beamsEnd;
  for (boost::tie(beam, beamsEnd) = lattice.GetBeams(); beam != beamsEnd; ++beam) {
    const LatticeNBModel::Beam<double>& record = lattice[*beam];
    stream.WriteULong(record.Id, LatticeStreamLabel);
    // The ends are written as node ids, not as positions in the node list, so the nodes must be in
    // the stream first for a reader to resolve them.
    stream.WriteULong(record.StartId, LatticeStreamLabel);
    stream.WriteULong(record.EndId, LatticeStreamLabel);
    stream.WriteDouble(record.StartRadius, LatticeStreamLabel);
    stream.WriteDouble(record.EndRadius, LatticeStreamLabel);
  }
  return S_OK;
}

// Accepts only a null oLattice, so that a model the caller already holds is not overwritten. The
// pointer is still null after a refused tag or kind, because the model is created only once both
// have been recognised.
HRESULT LatticeStreamServices::UnStream(ZURMathStream& stream, LatticeNBModel*& oLattice) {
  if (oLattice != nullptr) {
    LatticeMessageLine::Write(
        "Error in LatticeStreamServices::UnStream, provided oLattice is not a nullptr.");
    return E_INVALIDARG;
  }

  // Initialised to values that are refused, in case a stream's Read stores nothing.
  std::uint16_t tag = 0;
  stream.ReadUShort(tag, LatticeStreamLabel);
  if (tag != LatticeStreamTag) {
    return E_FAIL;
  }
  std::uint16_t kind = std::numeric_limits<std::uint16_t>::max();
  stream.ReadUShort(kind, LatticeStreamLabel);

  switch (kind) {
  case LatticeNBModelTypeVisitor::BaseLattice: {
    LatticeNBModel* lattice = new LatticeNBModel();
    // Handed over before any block is read: from here on the model is the caller's.
    oLattice = lattice;
    return UnStreamBaseLattice(stream, *lattice, tag);
  }
  case LatticeNBModelTypeVisitor::PatternLattice: {
    LatticePatternNBModel* lattice = new LatticePatternNBModel();
    oLattice = lattice;
    return UnStreamPatternLattice(stream, *lattice, tag);
  }
  default:
    return E_FAIL;
  }
}

HRESULT LatticeStreamServices::UnStreamPatternLattice(ZURMathStream& stream,
                                                      LatticePatternNBModel& lattice,
                                                      std::uint16_t tag) {
  const HRESULT result = UnStreamBaseLattice(stream, lattice.GetPattern(), tag);
  if (result < 0) {
    return result;
  }
  // The cast selects the lattice's own part, so the second block fills that and not the pattern
  // again.
  return UnStreamBaseLattice(stream, static_cast<LatticeNBModel&>(lattice), tag);
}

HRESULT LatticeStreamServices::UnStreamBaseLattice(ZURMathStream& stream, LatticeNBModel& lattice,
                                                   std::uint16_t /*tag*/) {
  std::uint32_t nodeCount = 0;
  std::uint32_t beamCount = 0;
  stream.ReadULong(nodeCount, LatticeStreamLabel);
  stream.ReadULong(beamCount, LatticeStreamLabel);

  // Room for the announced nodes in one allocation, instead of the doublings of one AddNode at a
  // time; bounded by what the stream still holds (four values a node), so a false count
  // reserves no more than the values could fill.
  const std::size_t nodesHeld = (stream.Size() - stream.ReadPosition()) / 4;
  // With 1000 nodes announced and 40 values left in the stream, nodesHeld is 10, so room is made
  // for 10 nodes rather than 1000.
  const std::size_t nodesAhead = std::min<std::size_t>(nodeCount, nodesHeld);
  std::vector<LatticeNBModel::Graph::stored_vertex>& vertices =
      lattice.Store.LatticeGraph.m_vertices;
  vertices.reserve(vertices.size() + nodesAhead);
  // This sets capacity only: the entries themselves are made by Cover, which can then grow up to
  // this size without moving the array.
  lattice.Store.Impl->Parts.Reserve(vertices.size() + nodesAhead);

  // Refilled through the building calls, so every derived value is rebuilt, not read.
  for (std::uint32_t i = 0; i < nodeCount; ++i) {
    // Declared inside the loop, so that a read that stores nothing leaves zeros and not the
    // previous node's values.
    std::uint32_t id = 0;
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    stream.ReadULong(id, LatticeStreamLabel);
    stream.ReadDouble(x, LatticeStreamLabel);
    stream.ReadDouble(y, LatticeStreamLabel);
    stream.ReadDouble(z, LatticeStreamLabel);
    // The id comes first in the stream but last in this call.
    lattice.AddNode(x, y, z, id);
  }
  for (std::uint32_t i = 0; i < beamCount; ++i) {
    std::uint32_t id = 0;
    std::uint32_t startId = 0;
    std::uint32_t endId = 0;
    double startRadius = 0.0;
    double endRadius = 0.0;
    stream.ReadULong(id, LatticeStreamLabel);
    stream.ReadULong(startId, LatticeStreamLabel);
    stream.ReadULong(endId, LatticeStreamLabel);
    stream.ReadDouble(startRadius, LatticeStreamLabel);
    stream.ReadDouble(endRadius, LatticeStreamLabel);
    // Here the id moves from first in the stream to third, after the two ends; StartId and EndId
    // must keep their order, since each radius belongs to its own end.
    lattice.AddBeam(startId, endId, id, startRadius, endRadius);
  }
  return S_OK;
}
