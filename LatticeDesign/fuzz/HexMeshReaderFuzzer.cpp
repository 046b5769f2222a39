// libFuzzer target: hexahedral mesh files through their readers (the first byte picks the
// format), and every mesh they accept through the hexahedron checks and, when small, the
// conformal mapping. DesignError is the only clean refusal.
#include "ConformalMapping.h"
#include "DesignError.h"
#include "HexMeshReading.h"
#include "LatticeNBModel.h"
#include "UnitCell.h"

#include <Interrupter.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  static const char* const Formats[4] = {"msh", "inp", "vtk", "vtu"};
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    const LatticeDesign::HexMesh mesh =
        LatticeDesign::ParseHexMesh(bytes, Formats[data[0] % 4], "input");
    LatticeDesign::OtherElementsText(mesh);
    if (mesh.Hexahedra.size() <= 64) {
      static const LatticeDesign::UnitCell Cell = LatticeDesign::UnitCell::BuiltIn("bcc");
      LatticeProgress::Interrupter progress;
      LatticeDesign::MapConformal(Cell, mesh, {}, progress);
    }
  } catch (const LatticeDesign::DesignError&) {
  }
  return 0;
}
