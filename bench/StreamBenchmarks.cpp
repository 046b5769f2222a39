#include "StreamBenchmarks.h"

#include "BenchBuild.h"
#include "BenchRegistry.h"

#include "LatticeStreamServices.h"

#include <cstdio>
#if defined(__unix__)
#include <unistd.h>
#endif
#include <stdexcept>

namespace {

using Graph = LatticeNBModel::Graph;

std::vector<const Graph*> FloorBlocks(BenchFixture& fixture) {
  if (fixture.Layout() == BenchLayout::SharedGrid) {
    return {&fixture.Bare()};
  }
  return {&fixture.BarePattern(), &fixture.Bare()};
}

std::uint16_t FloorKind(const BenchFixture& fixture) {
  return fixture.Layout() == BenchLayout::SharedGrid ? 0 : 1;
}

// Writes the bytes and flushes them to the device, as SaveToFile does before it renames its
// new file over the old one.
void WriteWhole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool written =
      file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
#if defined(__unix__)
  written = written && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
#endif
  if (file != nullptr && std::fclose(file) != 0) {
    written = false;
  }
  if (!written) {
    throw std::runtime_error("cannot write " + path);
  }
}

std::vector<std::uint8_t> ReadWhole(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    throw std::runtime_error("cannot open " + path);
  }
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size < 0 ? 0 : size));
  const bool read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  std::fclose(file);
  if (!read) {
    throw std::runtime_error("cannot read " + path);
  }
  return bytes;
}

void RegisterStreaming(BenchLayout layout, const BenchSize& size) {
  BenchRegistry::Add(layout, size, "Stream", "library",
                     [](benchmark::State& state, BenchFixture& fixture) {
                       const LatticeNBModel& model = fixture.Library();
                       for (auto _ : state) {
                         ZURMathStream stream;
                         benchmark::DoNotOptimize(LatticeStreamServices::Stream(stream, model));
                         benchmark::DoNotOptimize(stream.Size());
                       }
                     });
  BenchRegistry::Add(layout, size, "Stream", "floor",
                     [](benchmark::State& state, BenchFixture& fixture) {
                       const std::vector<const Graph*> blocks = FloorBlocks(fixture);
                       const std::uint16_t kind = FloorKind(fixture);
                       for (auto _ : state) {
                         std::vector<std::uint8_t> bytes;
                         BenchBuild::AppendStream(bytes, kind, blocks);
                         benchmark::DoNotOptimize(bytes.data());
                       }
                     });
  BenchRegistry::Add(layout, size, "UnStream", "library",
                     [](benchmark::State& state, BenchFixture& fixture) {
                       ZURMathStream& stream = fixture.Stream();
                       for (auto _ : state) {
                         stream.Rewind();
                         LatticeNBModel* model = nullptr;
                         const HRESULT result = LatticeStreamServices::UnStream(stream, model);
                         benchmark::ClobberMemory();
                         state.PauseTiming();
                         delete model;
                         if (result < 0) {
                           state.SkipWithError("LatticeStreamServices::UnStream failed");
                           break;
                         }
                         state.ResumeTiming();
                       }
                     });
}

void RegisterFiles(BenchLayout layout, const BenchSize& size) {
  BenchRegistry::Add(layout, size, "SaveFile", "library",
                     [](benchmark::State& state, BenchFixture& fixture) {
                       ZURMathStream& stream = fixture.Stream();
                       const std::string path = fixture.ScratchStreamFile();
                       for (auto _ : state) {
                         stream.SaveToFile(path);
                       }
                     });
  BenchRegistry::Add(layout, size, "SaveFile", "floor",
                     [](benchmark::State& state, BenchFixture& fixture) {
                       const std::vector<std::uint8_t>& bytes = fixture.FloorBytes();
                       const std::string path = fixture.ScratchFloorFile();
                       for (auto _ : state) {
                         WriteWhole(path, bytes);
                       }
                     });
  BenchRegistry::Add(layout, size, "LoadFile", "library",
                     [](benchmark::State& state, BenchFixture& fixture) {
                       const std::string path = fixture.StreamFile();
                       for (auto _ : state) {
                         ZURMathStream loaded = ZURMathStream::LoadFromFile(path);
                         benchmark::DoNotOptimize(loaded.Size());
                       }
                     });
  BenchRegistry::Add(layout, size, "LoadFile", "floor",
                     [](benchmark::State& state, BenchFixture& fixture) {
                       const std::string path = fixture.FloorFile();
                       for (auto _ : state) {
                         std::vector<std::uint8_t> bytes = ReadWhole(path);
                         benchmark::DoNotOptimize(bytes.data());
                       }
                     });
}

} // namespace

void StreamBenchmarks::Register(BenchLayout layout, const BenchSize& size) {
  RegisterStreaming(layout, size);
  RegisterFiles(layout, size);
}
