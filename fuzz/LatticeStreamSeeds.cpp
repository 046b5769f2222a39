// Writes the fuzzer's seed corpus: lattice streams of each kind, saved by the library itself,
// one file per stream in the directory named on the command line.
#include "LatticeNBModel.h"
#include "LatticePatternNBModel.h"
#include "LatticeStreamServices.h"
#include "ZURMathStream.h"

#include <cstdint>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

void Save(const std::string& directory, const std::string& name, const LatticeNBModel& lattice) {
  ZURMathStream stream;
  if (LatticeStreamServices::Stream(stream, lattice) != S_OK) {
    throw std::runtime_error("cannot write the lattice " + name);
  }
  stream.SaveToFile(directory + "/" + name + ".zms");
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: " << argv[0] << " <seed directory>\n";
    return 2;
  }
  const std::string directory = argv[1];
  try {
    Save(directory, "empty", LatticeNBModel());
    Save(directory, "empty-pattern", LatticePatternNBModel());

    LatticeNBModel twoNodes;
    twoNodes.AddNode(0, 0, 0, 7);
    twoNodes.AddNode(1, 2, 3, 9);
    twoNodes.AddBeam(7, 9, 4, 0.5, 0.25);
    Save(directory, "two-nodes", twoNodes);

    LatticePatternNBModel pattern;
    pattern.GetPattern().AddNode(0, 0, 0, 0);
    pattern.GetPattern().AddNode(1, 0, 0, 1);
    pattern.GetPattern().AddBeam(0, 1, 0, 0.1, 0.2);
    pattern.AddPattern(10, 0, 0);
    pattern.AddPattern(20, 0, 0);
    Save(directory, "pattern", pattern);

    // A repeated node id, which moves beams on reading, and a unit cell of a grid.
    LatticeNBModel repeated;
    repeated.AddNode(0, 0, 0, 5);
    repeated.AddNode(1, 0, 0, 6);
    repeated.AddBeam(5, 6, 1, 0.5, 0.25);
    repeated.AddNode(2, 0, 0, 5);
    Save(directory, "repeated-id", repeated);

    LatticeNBModel cell;
    for (std::uint32_t i = 0; i < 8; ++i) {
      cell.AddNode(i & 1u, (i >> 1) & 1u, (i >> 2) & 1u, i + 1);
    }
    for (std::uint32_t i = 0; i < 8; ++i) {
      for (std::uint32_t bit = 1; bit < 8; bit <<= 1) {
        if ((i & bit) == 0) {
          cell.AddBeam(i + 1, (i | bit) + 1, 10 * i + bit, 0.05 * (i + 1), 0.1);
        }
      }
    }
    Save(directory, "cube-cell", cell);

    // Node ids far apart, up to the largest: the id lookup's sparse layout.
    LatticeNBModel farApart;
    farApart.AddNode(0, 0, 0, 0);
    farApart.AddNode(1, 0, 0, 2);
    farApart.AddNode(2, 0, 0, 4000000000u);
    farApart.AddNode(3, 0, 0, 4294967295u);
    farApart.AddBeam(2, 4000000000u, 1, 0.5, 0.25);
    farApart.AddBeam(4294967295u, 0, 2, 0.5, 0.25);
    Save(directory, "far-apart-ids", farApart);

    // The two-node values with labels, so that labelled values are in the corpus too.
    ZURMathStream labelled;
    labelled.WriteUShort(4202, "tag");
    labelled.WriteUShort(0, "kind");
    labelled.WriteULong(1, "nodes");
    labelled.WriteULong(0, "beams");
    labelled.WriteULong(3, "id");
    labelled.WriteDouble(1, "x");
    labelled.WriteDouble(2, "y");
    labelled.WriteDouble(3, "z");
    labelled.SaveToFile(directory + "/labelled.zms");
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    return 1;
  }
  return 0;
}
