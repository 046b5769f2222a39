/*
 * Times writing a lattice to a memory stream, reading it back, and saving and loading the stream's
 * file. The fixture supplies the models, the filled stream, the byte buffer and the file paths,
 * which the functions fetch before their loops so that preparing them is not timed. Most
 * operations run as separate library and floor benchmarks, while reading back is timed in pairs
 * against building by calls. The passes that read the fixture's stream share its one read
 * position, so each rewinds it first.
 */
#include "StreamBenchmarks.h"

#include "BenchBareBuild.h"
#include "BenchBuild.h"
#include "BenchRegistry.h"
#include "PairedPasses.h"

#include "LatticeStreamServices.h"

#include <cstdio>
#include <memory>
#if defined(__unix__)
#include <unistd.h>
#endif
#include <stdexcept>

namespace {

using Graph = LatticeNBModel::Graph;

// The graphs in the order they are written: a shared grid is one block, any other layout is the
// pattern followed by the whole bare graph. The count must agree with FloorKind, since a reader
// takes two blocks for kind 1 and one otherwise.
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
  // fflush hands the C library's buffer to the system first; fsync alone would miss bytes still
  // held in it.
  written = written && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
#endif
  // Closes the file even after a failed write, and counts an error from closing as a failed write
  // too.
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
  // Finds the length by seeking to the end, then returns to the start so that the read covers the
  // whole file.
  std::fseek(file, 0, SEEK_END);
  const long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size < 0 ? 0 : size));
  const bool read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closed before the result is tested, so that the throw below does not leave the file open.
  std::fclose(file);
  if (!read) {
    throw std::runtime_error("cannot read " + path);
  }
  return bytes;
}

void StreamLibrary(benchmark::State& state, BenchFixture& fixture) {
  const LatticeNBModel& model = fixture.Library();
  for (auto _ : state) {
    // A new stream for each iteration, so that every pass writes from empty; its construction and
    // destruction fall within the timed loop.
    ZURMathStream stream;
    benchmark::DoNotOptimize(LatticeStreamServices::Stream(stream, model));
    benchmark::DoNotOptimize(stream.Size());
  }
}

void StreamFloor(benchmark::State& state, BenchFixture& fixture) {
  const std::vector<const Graph*> blocks = FloorBlocks(fixture);
  const std::uint16_t kind = FloorKind(fixture);
  for (auto _ : state) {
    // Starts empty each time as well, so the growth of the buffer is part of the floor's time.
    std::vector<std::uint8_t> bytes;
    BenchBareBuild::AppendStream(bytes, kind, blocks);
    benchmark::DoNotOptimize(bytes.data());
  }
}

// Reads the lattice back from the fixture's stream, in alternation with building the same
// lattice by calls; the new models' release is not timed.
void UnStreamAgainstBuildCalls(benchmark::State& state, BenchFixture& fixture) {
  ZURMathStream& stream = fixture.Stream();
  const BenchLattice& lattice = fixture.Lattice();
  const auto unStream = [&stream] {
    // The previous pass left the position after the values it read, so each pass has to go back to
    // the start.
    stream.Rewind();
    LatticeNBModel* model = nullptr;
    const HRESULT result = LatticeStreamServices::UnStream(stream, model);
    // Takes ownership before the result is looked at, so that a model handed back along with a
    // failure is still released.
    std::unique_ptr<LatticeNBModel> read(model);
    // A negative HRESULT means failure. The empty pointer makes the timed pass return NaN, which
    // ends the benchmark with the message given below.
    if (result < 0) {
      read.reset();
    }
    return read;
  };
  const auto buildCalls = [&lattice] {
    std::unique_ptr<LatticeNBModel> model(new LatticeNBModel());
    BenchBuild::ByCalls(*model, lattice);
    return model;
  };
  PairedPasses::Time(state, PairedPasses::Making(unStream), PairedPasses::Making(buildCalls),
                     "LatticeStreamServices::UnStream failed");
}

// Reads every value of the fixture's stream with its typed Read, and nothing else: the part of
// UnStream that is not building.
void ReadValuesLibrary(benchmark::State& state, BenchFixture& fixture) {
  ZURMathStream& stream = fixture.Stream();
  for (auto _ : state) {
    stream.Rewind();
    std::uint16_t tag = 0;
    std::uint16_t kind = 0;
    // The reads must follow the order in which the values were written: tag and kind, then for
    // each block its two counts, its nodes and its beams. One block of two nodes and one beam
    // takes 2 + 2 + 2 * 4 + 5 = 17 reads.
    stream.ReadUShort(tag, "");
    stream.ReadUShort(kind, "");
    std::uint64_t sum = 0;
    // Kind 1 carries two blocks, and any other kind is read as one.
    for (int block = 0; block < (kind == 1 ? 2 : 1); ++block) {
      std::uint32_t nodes = 0;
      std::uint32_t beams = 0;
      stream.ReadULong(nodes, "");
      stream.ReadULong(beams, "");
      for (std::uint32_t i = 0; i < nodes; ++i) {
        std::uint32_t id = 0;
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
        stream.ReadULong(id, "");
        stream.ReadDouble(x, "");
        stream.ReadDouble(y, "");
        stream.ReadDouble(z, "");
        sum += id + static_cast<std::uint64_t>(x + y + z);
      }
      for (std::uint32_t i = 0; i < beams; ++i) {
        std::uint32_t id = 0;
        std::uint32_t startId = 0;
        std::uint32_t endId = 0;
        double startRadius = 0.0;
        double endRadius = 0.0;
        stream.ReadULong(id, "");
        stream.ReadULong(startId, "");
        stream.ReadULong(endId, "");
        stream.ReadDouble(startRadius, "");
        stream.ReadDouble(endRadius, "");
        sum += id + startId + endId + static_cast<std::uint64_t>(startRadius + endRadius);
      }
    }
    // Every value goes into the sum and the sum is kept here, so the compiler cannot drop the
    // reads as unused.
    benchmark::DoNotOptimize(sum);
  }
}

void SaveFileLibrary(benchmark::State& state, BenchFixture& fixture) {
  ZURMathStream& stream = fixture.Stream();
  const std::string path = fixture.ScratchStreamFile();
  for (auto _ : state) {
    // Writes to the same scratch path in every iteration, so all but the first replace an existing
    // file.
    stream.SaveToFile(path);
  }
}

void SaveFileFloor(benchmark::State& state, BenchFixture& fixture) {
  const std::vector<std::uint8_t>& bytes = fixture.FloorBytes();
  const std::string path = fixture.ScratchFloorFile();
  for (auto _ : state) {
    WriteWhole(path, bytes);
  }
}

void LoadFileLibrary(benchmark::State& state, BenchFixture& fixture) {
  const std::string path = fixture.StreamFile();
  for (auto _ : state) {
    ZURMathStream loaded = ZURMathStream::LoadFromFile(path);
    benchmark::DoNotOptimize(loaded.Size());
  }
}

void LoadFileFloor(benchmark::State& state, BenchFixture& fixture) {
  const std::string path = fixture.FloorFile();
  for (auto _ : state) {
    // Opens the file and allocates the buffer anew each time, as the library's side builds a new
    // stream from its file.
    std::vector<std::uint8_t> bytes = ReadWhole(path);
    benchmark::DoNotOptimize(bytes.data());
  }
}

} // namespace

// Names each operation and its sides for one lattice; the functions themselves receive the fixture
// only when the registry runs them.
void StreamBenchmarks::Register(BenchLayout layout, const BenchSize& size) {
  BenchRegistry::Add(layout, size, "Stream", {{"library", StreamLibrary}, {"floor", StreamFloor}});
  // Against the library's own building by calls.
  BenchRegistry::AddPaired(layout, size, "UnStream", UnStreamAgainstBuildCalls);
  // Registered with a library side alone, since no floor function here reads single values.
  BenchRegistry::Add(layout, size, "ReadValues", {{"library", ReadValuesLibrary}});
  BenchRegistry::Add(layout, size, "SaveFile",
                     {{"library", SaveFileLibrary}, {"floor", SaveFileFloor}});
  BenchRegistry::Add(layout, size, "LoadFile",
                     {{"library", LoadFileLibrary}, {"floor", LoadFileFloor}});
}
