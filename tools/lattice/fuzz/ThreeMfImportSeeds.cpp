// Writes the 3MF import fuzzer's seed corpus into the folder given: packages written by the
// 3MF module's own writer (a single beam, a tapered block of body-centred cells).
#include "Interrupter.h"
#include "LatticeNBModel.h"
#include "ThreeMfWriter.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];

  LatticeNBModel single;
  single.AddNode(0, 0, 0, 1);
  single.AddNode(1, 0.5, 0.25, 2);
  single.AddBeam(1, 2, 1, 0.1, 0.05);
  std::ofstream singleFile(folder + "/single.3mf", std::ios::binary);
  LatticeProgress::Interrupter quiet;
  LatticeThreeMf::WriteLattice(single, singleFile, quiet);

  LatticeNBModel block;
  std::uint32_t id = 0;
  for (int z = 0; z < 2; ++z) {
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) {
        block.AddNode(x, y, z, ++id);
      }
    }
  }
  block.AddNode(0.5, 0.5, 0.5, ++id);
  for (std::uint32_t corner = 1; corner <= 8; ++corner) {
    block.AddBeam(corner, id, corner, 0.08, 0.04);
  }
  std::ofstream blockFile(folder + "/bcc.3mf", std::ios::binary);
  LatticeThreeMf::WriteLattice(block, blockFile, quiet);
  return 0;
}
