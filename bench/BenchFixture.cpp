/*
 * Keeps one lattice and derives from it, on first request, the library model, the bare graphs, the
 * two byte forms and their files. A getter calls the getters it depends on, so FloorFile() pulls
 * in FloorBytes(), which pulls in Bare() and, for stamped cells, BarePattern(). One process-wide
 * slot owns the fixture, so references taken from it end when For() is asked for another lattice
 * or Release() is called.
 */
#include "BenchFixture.h"

#include "BenchBareBuild.h"
#include "BenchBuild.h"

#include "LatticePatternNBModel.h"
#include "LatticeStreamServices.h"

#include <cstdio>
#include <stdexcept>

namespace {

std::unique_ptr<BenchFixture>& Current() {
  static std::unique_ptr<BenchFixture> current;
  return current;
}

void WriteWhole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  // A short write counts as failure too, and the handle is closed by hand before the throw because
  // no destructor would do it.
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    if (file != nullptr) {
      std::fclose(file);
    }
    throw std::runtime_error("cannot write " + path);
  }
  std::fclose(file);
}

} // namespace

BenchFixture& BenchFixture::For(BenchLayout layout, const BenchSize& size) {
  std::unique_ptr<BenchFixture>& current = Current();
  const std::string prefix = std::string("lattice-bench-") + LayoutName(layout) + "-" + size.Name;
  // The prefix holds the layout and the size's Name but not CellsPerSide, so a name must stand for
  // one cell count throughout a run.
  if (!current || current->FilePrefix != prefix) {
    // Emptying the slot first frees the old lattice before the new one is allocated; a single
    // reset(new ...) would hold both at once.
    current.reset();
    current.reset(new BenchFixture(layout, size));
  }
  return *current;
}

void BenchFixture::Release() {
  Current().reset();
}

const char* BenchFixture::LayoutName(BenchLayout layout) {
  return layout == BenchLayout::SharedGrid ? "SharedGrid" : "StampedCells";
}

BenchFixture::BenchFixture(BenchLayout layout, const BenchSize& size)
    : TheLayout(layout),
      FilePrefix(std::string("lattice-bench-") + LayoutName(layout) + "-" + size.Name),
      TheCell(BenchLattice::Cell()),
      TheLattice(layout == BenchLayout::SharedGrid
                     ? BenchLattice::SharedGrid(size.CellsPerSide)
                     : BenchLattice::StampedCells(size.CellsPerSide)) {}

BenchFixture::~BenchFixture() {
  for (const std::string& path :
       {TheStreamFile, TheFloorFile, ScratchStreamFile(), ScratchFloorFile()}) {
    // The first two paths are empty until their file has been written. The scratch names are never
    // empty, so remove may find no such file, and its result is ignored.
    if (!path.empty()) {
      std::remove(path.c_str());
    }
  }
}

LatticeNBModel& BenchFixture::Library() {
  if (!TheLibrary) {
    if (TheLayout == BenchLayout::SharedGrid) {
      TheLibrary.reset(new LatticeNBModel());
      BenchBuild::ByCalls(*TheLibrary, TheLattice);
    } else {
      // ByPattern needs the derived type, while TheLibrary stores the base; the raw pointer
      // bridges the two, and ownership is handed over before building starts.
      auto* stamped = new LatticePatternNBModel();
      TheLibrary.reset(stamped);
      BenchBuild::ByPattern(*stamped, TheCell, TheLattice);
    }
  }
  return *TheLibrary;
}

LatticeNBModel::Graph& BenchFixture::Bare() {
  if (!TheBare) {
    // Makes the pattern before the graph is allocated; the call further down then returns the
    // cached one.
    BarePattern();
    TheBare.reset(new LatticeNBModel::Graph());
    if (TheLayout == BenchLayout::SharedGrid) {
      BenchBareBuild::ByCalls(*TheBare, TheLattice);
    } else {
      BenchBareBuild::ByPattern(*TheBare, BarePattern(), TheLattice);
    }
  }
  return *TheBare;
}

const LatticeNBModel::Graph& BenchFixture::BarePattern() {
  if (!TheBarePattern) {
    TheBarePattern.reset(new LatticeNBModel::Graph());
    if (TheLayout == BenchLayout::StampedCells) {
      BenchBareBuild::ByCalls(*TheBarePattern, TheCell);
    }
  }
  return *TheBarePattern;
}

ZURMathStream& BenchFixture::Stream() {
  if (!TheStream) {
    TheStream.reset(new ZURMathStream());
    if (LatticeStreamServices::Stream(*TheStream, Library()) < 0) {
      throw std::runtime_error("LatticeStreamServices::Stream failed");
    }
  }
  return *TheStream;
}

const std::vector<std::uint8_t>& BenchFixture::FloorBytes() {
  if (!TheFloorBytes) {
    TheFloorBytes.reset(new std::vector<std::uint8_t>());
    if (TheLayout == BenchLayout::SharedGrid) {
      BenchBareBuild::AppendStream(*TheFloorBytes, 0, {&Bare()});
    } else {
      BenchBareBuild::AppendStream(*TheFloorBytes, 1, {&BarePattern(), &Bare()});
    }
  }
  return *TheFloorBytes;
}

const std::string& BenchFixture::StreamFile() {
  if (TheStreamFile.empty()) {
    const std::string path = FilePrefix + ".zms";
    Stream().SaveToFile(path);
    // Set only once the save has returned, so an exception leaves the member empty and the next
    // call tries again.
    TheStreamFile = path;
  }
  return TheStreamFile;
}

const std::string& BenchFixture::FloorFile() {
  if (TheFloorFile.empty()) {
    const std::string path = FilePrefix + ".bytes";
    WriteWhole(path, FloorBytes());
    TheFloorFile = path;
  }
  return TheFloorFile;
}
