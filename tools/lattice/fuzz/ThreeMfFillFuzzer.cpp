// libFuzzer target: arbitrary bytes read as a 3MF solid by fill's path: the relationships
// checked against the parts, the census weighing every placed triangle (components fanning out,
// many build items) before lib3mf expands anything, the 3MF module's solid reader on the
// checked bytes, then the solid and its search tree built over every placed triangle.
//
// Clean outcomes: a solid, or a refusal (LatticeThreeMf::ThreeMfError, LatticeDesign::DesignError,
// LatticeMemory::InsufficientMemory) or memory running out (std::bad_alloc). Anything else is a
// finding. The memory budget is held at 256 MiB, below the fuzzer's own limit, so that the census
// refuses what would otherwise end the run as out-of-memory.
#include "DesignError.h"
#include "InsufficientMemory.h"
#include "Interrupter.h"
#include "MeshSolid.h"
#include "ThreeMfError.h"
#include "ThreeMfReader.h"
#include "TriangleMesh.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ::setenv("LATTICE_MEMORY_LIMIT", "256M", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    LatticeProgress::Interrupter quiet;
    const LatticeDesign::TriangleMesh mesh = LatticeThreeMf::ReadSolidBytes(
        std::vector<std::uint8_t>(data, data + size), "in.3mf", quiet);
    // The reader refuses a package that builds no triangle.
    if (mesh.Triangles().empty()) {
      std::abort();
    }
    const LatticeDesign::MeshSolid solid(mesh, "in.3mf");
    if (solid.TriangleCount() != mesh.Triangles().size()) {
      std::abort();
    }
  } catch (const LatticeThreeMf::ThreeMfError&) {
  } catch (const LatticeDesign::DesignError&) {
  } catch (const LatticeMemory::InsufficientMemory&) {
  } catch (const std::bad_alloc&) {
  }
  return 0;
}
