// BenchFixture: the data that the benchmarks of one lattice (one layout at one size) read,
// made on first use outside every timed loop. Only one lattice's data is held at a time: the
// large lattices take gigabytes, so asking for another lattice releases the previous one.
#ifndef LATTICEMODEL_BENCH_BENCHFIXTURE_H
#define LATTICEMODEL_BENCH_BENCHFIXTURE_H

#include "BenchBuild.h"
#include "BenchLattice.h"

#include "LatticeNBModel.h"
#include "ZURMathStream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class BenchLayout {
  // One grid of cells sharing their corners, built by AddNode and AddBeam.
  SharedGrid,
  // Separate cells stamped with LatticePatternNBModel::AddPattern.
  StampedCells,
};

struct BenchSize {
  const char* Name;
  std::uint32_t CellsPerSide;
};

class BenchFixture {
public:
  // The data of that lattice; the data of any other lattice is released first.
  static BenchFixture& For(BenchLayout layout, const BenchSize& size);
  // Releases whatever is held.
  static void Release();
  // "SharedGrid" or "StampedCells".
  static const char* LayoutName(BenchLayout layout);

  ~BenchFixture();
  BenchFixture(const BenchFixture&) = delete;
  BenchFixture& operator=(const BenchFixture&) = delete;

  BenchLayout Layout() const { return TheLayout; }
  // The additions, in order; for the stamped layout, those that the stamps make.
  const BenchLattice& Lattice() const { return TheLattice; }
  // The stamped layout's pattern: one cell.
  const BenchLattice& Cell() const { return TheCell; }
  std::size_t NumBeams() const { return TheLattice.Beams.size(); }

  // The library's model: the grid built by calls, the stamped cells by AddPattern (then a
  // LatticePatternNBModel).
  LatticeNBModel& Library();
  // The same lattice on a bare graph, built the same way.
  LatticeNBModel::Graph& Bare();
  // The stamped layout's pattern as a bare graph (empty for the grid).
  const LatticeNBModel::Graph& BarePattern();

  // Library() written by LatticeStreamServices::Stream.
  ZURMathStream& Stream();
  // The same values appended with memcpy from the bare graphs.
  const std::vector<std::uint8_t>& FloorBytes();
  // Files holding Stream() (saved with SaveToFile) and FloorBytes() (written whole).
  const std::string& StreamFile();
  const std::string& FloorFile();
  // Names of scratch files for the saving benchmarks.
  std::string ScratchStreamFile() const { return FilePrefix + "-save.zms"; }
  std::string ScratchFloorFile() const { return FilePrefix + "-save.bytes"; }

private:
  BenchFixture(BenchLayout layout, const BenchSize& size);

  BenchLayout TheLayout;
  std::string FilePrefix;
  BenchLattice TheCell;
  BenchLattice TheLattice;
  std::unique_ptr<LatticeNBModel> TheLibrary;
  std::unique_ptr<LatticeNBModel::Graph> TheBare;
  std::unique_ptr<LatticeNBModel::Graph> TheBarePattern;
  std::unique_ptr<ZURMathStream> TheStream;
  std::unique_ptr<std::vector<std::uint8_t>> TheFloorBytes;
  std::string TheStreamFile;
  std::string TheFloorFile;
};

#endif
