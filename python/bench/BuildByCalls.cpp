// The C++ side of the Python module's building benchmark: reads the node and beam arrays that
// bench_module.py wrote, builds the lattice from them by AddNode and AddBeam calls, passes
// times over, and prints the fastest pass's seconds.
//
//   latticemodel_build_by_calls ARRAYS_FILE PASSES
//
// The file: node count N and beam count B (uint64 each), then node ids (N uint32), positions
// (N x 3 doubles), beam ids (B uint32), start and end node ids (B x 2 uint32) and start and end
// radii (B x 2 doubles), all in the machine's byte order.
#include "LatticeNBModel.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <vector>

namespace {

template <class T>
bool ReadInto(std::ifstream& in, std::vector<T>& values, std::size_t count) {
  values.resize(count);
  in.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(count * sizeof(T)));
  return static_cast<bool>(in);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ARRAYS_FILE PASSES\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::uint64_t counts[2] = {0, 0};
  in.read(reinterpret_cast<char*>(counts), sizeof counts);
  std::vector<std::uint32_t> nodeIds;
  std::vector<double> positions;
  std::vector<std::uint32_t> beamIds;
  std::vector<std::uint32_t> ends;
  std::vector<double> radii;
  if (!in || !ReadInto(in, nodeIds, counts[0]) || !ReadInto(in, positions, 3 * counts[0]) ||
      !ReadInto(in, beamIds, counts[1]) || !ReadInto(in, ends, 2 * counts[1]) ||
      !ReadInto(in, radii, 2 * counts[1])) {
    std::fprintf(stderr, "%s: cannot read the arrays\n", argv[1]);
    return 1;
  }
  const int passes = std::atoi(argv[2]);
  double best = 1e300;
  std::size_t accepted = 0;
  for (int pass = 0; pass < passes; ++pass) {
    auto model = std::make_unique<LatticeNBModel>();
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < counts[0]; ++i) {
      model->AddNode(positions[3 * i], positions[3 * i + 1], positions[3 * i + 2], nodeIds[i]);
    }
    accepted = 0;
    for (std::size_t i = 0; i < counts[1]; ++i) {
      accepted +=
          model->AddBeam(ends[2 * i], ends[2 * i + 1], beamIds[i], radii[2 * i], radii[2 * i + 1])
              .second;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    best = took.count() < best ? took.count() : best;
  }
  std::printf("%.9f %zu\n", best, accepted);
  return 0;
}
