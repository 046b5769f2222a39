// The benchmark suite of LatticeModel: every operation on generated lattices of two layouts,
// beside the same work on a bare graph of the same type. Besides Google Benchmark's own flags
// it takes --sizes=<list> (comma-separated, of small, medium and large; default medium),
// --rounds=<n> (each operation's library and floor benchmarks run in alternation n times;
// default 1) and --stream=off to leave out the stream benchmarks.
#include "BenchFixture.h"
#include "BenchRegistry.h"
#include "ModelBenchmarks.h"
#include "StreamBenchmarks.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// About 10 thousand, 300 thousand and 3 million beams: 8 beams per cell, n^3 cells.
const BenchSize Sizes[] = {{"small", 11}, {"medium", 33}, {"large", 72}};

bool TakeOption(const char* argument, const char* prefix, std::string& value) {
  const std::size_t length = std::strlen(prefix);
  if (std::strncmp(argument, prefix, length) != 0) {
    return false;
  }
  value = argument + length;
  return true;
}

} // namespace

int main(int argc, char** argv) {
  std::string sizeList = "medium";
  std::string streamOption = "on";
  std::string rounds = "1";
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (!TakeOption(argv[i], "--sizes=", sizeList) &&
        !TakeOption(argv[i], "--stream=", streamOption) &&
        !TakeOption(argv[i], "--rounds=", rounds)) {
      rest.push_back(argv[i]);
    }
  }

  BenchRegistry::SetRounds(std::atoi(rounds.c_str()));

  std::vector<BenchSize> chosen;
  std::stringstream names(sizeList);
  for (std::string name; std::getline(names, name, ',');) {
    bool known = false;
    for (const BenchSize& size : Sizes) {
      if (name == size.Name) {
        chosen.push_back(size);
        known = true;
      }
    }
    if (!known) {
      std::cerr << "unknown size " << name << " (small, medium, large)\n";
      return 2;
    }
  }

  for (const BenchSize& size : chosen) {
    for (BenchLayout layout : {BenchLayout::SharedGrid, BenchLayout::StampedCells}) {
      ModelBenchmarks::Register(layout, size);
      if (streamOption != "off") {
        StreamBenchmarks::Register(layout, size);
      }
    }
  }

  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) {
    return 2;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  BenchFixture::Release();
  return 0;
}
