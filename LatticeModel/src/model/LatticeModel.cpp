/*
 * Sets up the graph store's side data and turns its connected parts into per-vertex labels and
 * part sizes.
 */
#include "LatticeModelImplementation.h"

LatticeNBModel::LatticeModel::LatticeModel() : Impl(new Implementation()) {}

LatticeNBModel::LatticeModel::~LatticeModel() = default;

int LatticeNBModel::LatticeModel::GetNbConnectedComponents(int*& oComponents, int*& oSizes) const {
  // AddNode keeps the vertex count within an int.
  const int n = static_cast<int>(boost::num_vertices(LatticeGraph));
  oComponents = new int[static_cast<std::size_t>(n)];
  const int count = n != 0 ? Impl->Parts.Number(oComponents, n) : 0;
  // Zeroed because the loop counts up from it: labels 0, 0, 1 give sizes 2, 1.
  oSizes = new int[static_cast<std::size_t>(count)]();
  for (int i = 0; i < n; ++i) {
    ++oSizes[oComponents[i]];
  }
  return count;
}
