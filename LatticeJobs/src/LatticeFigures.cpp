/*
 * Gathers the figures that describe a lattice: counts, radius range, bounding box and largest
 * connected parts. The radius range has to be settled before the box, which is grown by the
 * largest radius. Two small helpers name the kind of lattice and word a count.
 */
#include "LatticeFigures.h"

#include "LatticeNBModel.h"
#include "LatticeNBModelTypeVisitor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace LatticeJobs {

LatticeFigures FiguresOf(const LatticeNBModel& lattice) {
  LatticeFigures figures;
  figures.Nodes = lattice.NumNodes();
  figures.Beams = lattice.NumBeams();
  figures.NodeSupId = lattice.NodeSupId();
  figures.BeamSupId = lattice.BeamSupId();
  if (figures.Beams > 0) {
    const double minRadius = lattice.GetMinRadius();
    const double maxRadius = lattice.GetMaxRadius();
    // A smallest radius above the largest, or a NaN in either, means there is no usable range.
    figures.HasRadii = minRadius <= maxRadius;
    if (figures.HasRadii) {
      figures.MinRadius = minRadius;
      figures.MaxRadius = maxRadius;
    }
  }
  // The box of the nodes with finite coordinates, grown by the largest radius as the model's
  // own box is; the model's box is not used, since a NaN coordinate resets it.
  bool anyFinite = false;
  LatticeNBModel::vertex_iterator node, nodesEnd;
  for (boost::tie(node, nodesEnd) = lattice.GetNodes(); node != nodesEnd; ++node) {
    const LatticeNBModel::Node<double>& record = lattice[*node];
    const double point[3] = {record.X, record.Y, record.Z};
    if (!std::isfinite(point[0]) || !std::isfinite(point[1]) || !std::isfinite(point[2])) {
      ++figures.NonFiniteNodes;
      continue;
    }
    for (int axis = 0; axis < 3; ++axis) {
      // The first finite node sets both corners, so the starting values of the box never enter the
      // result.
      figures.BoxMin[axis] = anyFinite ? std::min(figures.BoxMin[axis], point[axis]) : point[axis];
      figures.BoxMax[axis] = anyFinite ? std::max(figures.BoxMax[axis], point[axis]) : point[axis];
    }
    anyFinite = true;
  }
  // Finite nodes alone are not enough: without radii there is nothing to grow the box by, and it
  // is set to zeros.
  figures.HasBox = anyFinite && figures.HasRadii;
  if (figures.HasBox) {
    for (int axis = 0; axis < 3; ++axis) {
      // Nodes from 0 to 10 with a largest radius of 0.5 give a box from -0.5 to 10.5.
      figures.BoxMin[axis] -= figures.MaxRadius;
      figures.BoxMax[axis] += figures.MaxRadius;
    }
  } else {
    std::fill(figures.BoxMin, figures.BoxMin + 3, 0.0);
    std::fill(figures.BoxMax, figures.BoxMax + 3, 0.0);
  }

  int* components = nullptr;
  int* sizes = nullptr;
  // The call hands back two arrays that belong to this function; the unique pointers below free
  // them with delete[].
  figures.Parts = lattice.GetNbConnectedComponents(components, sizes);
  const std::unique_ptr<int[]> ownedComponents(components);
  const std::unique_ptr<int[]> ownedSizes(sizes);
  std::vector<int> all(sizes, sizes + figures.Parts);
  // Capped by the number of parts, so the sort and the copy stay within the list. Only the leading
  // entries are ordered: sizes 3, 9, 5 with two shown give 9, 5.
  const std::size_t shown = std::min(all.size(), LargestPartsShown);
  std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(shown), all.end(),
                    std::greater<int>());
  figures.LargestParts.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(shown));
  return figures;
}

// Whatever the visitor does not name a pattern lattice counts as plain, including a type left
// undefined.
std::string KindOf(const LatticeNBModel& lattice) {
  LatticeNBModelTypeVisitor visitor;
  LatticeNBModelTypeVisitor::LatticeType type = LatticeNBModelTypeVisitor::UndefinedLattice;
  visitor.GetType(lattice, type);
  return type == LatticeNBModelTypeVisitor::PatternLattice ? "pattern" : "plain";
}

// Only a count of exactly 1 stays singular, so 0 gives "0 nodes". The plural just adds an s, so
// the noun must allow that.
std::string Counted(long long count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

} // namespace LatticeJobs
