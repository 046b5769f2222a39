// libFuzzer target: arbitrary bytes read as a 3MF package by the tool's import path (the
// relationships checked against the parts, the census of the zip archive, its model parts and
// their placements, then lib3mf reading from the buffer, then the lattice built from the placed
// meshes).
//
// Clean outcomes: a lattice, or a refusal (LatticeThreeMf::ThreeMfError, or
// LatticeMemory::InsufficientMemory from the census) or memory running out (std::bad_alloc).
// Anything else is a finding: a crash, a sanitizer report, a leak of ours, a hang or another
// exception. The memory budget is held at 256 MiB, below the fuzzer's own limit, so that the
// census refuses what would otherwise end the run as out-of-memory.
#include "InsufficientMemory.h"
#include "Interrupter.h"
#include "LatticeNBModel.h"
#include "ThreeMfError.h"
#include "ThreeMfReader.h"
#include "ThreeMfRelationships.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("LATTICE_MEMORY_LIMIT", "256M", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    LatticeThreeMf::RepairedPackage package =
        LatticeThreeMf::WithoutMissingTargets(std::vector<std::uint8_t>(data, data + size));
    // Unchanged unless a relationship was dropped.
    if (package.MissingTargets.empty() &&
        (package.Package.size() != size ||
         !std::equal(package.Package.begin(), package.Package.end(), data))) {
      std::abort();
    }
    LatticeProgress::Interrupter quiet;
    const LatticeThreeMf::LatticeRead read =
        LatticeThreeMf::ReadLatticeBytes(std::move(package.Package), "input.3mf", quiet);
    const LatticeThreeMf::LatticeReadReport& report = read.Report;
    const std::unique_ptr<LatticeNBModel>& lattice = read.Lattice;
    // Every placed mesh gave its vertices as nodes.
    if (report.Meshes == 0 || lattice->NumNodes() == 0) {
      std::abort();
    }
  } catch (const LatticeThreeMf::ThreeMfError&) {
  } catch (const LatticeMemory::InsufficientMemory&) {
  } catch (const std::bad_alloc&) {
  }
  return 0;
}
