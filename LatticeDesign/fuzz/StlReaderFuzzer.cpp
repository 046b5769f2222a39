// libFuzzer target: STL bytes through the reader, and whatever it accepts through the solid's
// checks, its hierarchy and its queries. DesignError is the only clean refusal.
#include "DesignError.h"
#include "MeshSolid.h"
#include "StlReading.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  try {
    const LatticeDesign::TriangleMesh mesh = LatticeDesign::ParseStl(bytes, "input");
    const LatticeDesign::MeshSolid solid(mesh, "input");
    const auto box = solid.Box();
    const LatticeDesign::MeshSolid::Point centre{
        (box[0][0] + box[1][0]) / 2, (box[0][1] + box[1][1]) / 2, (box[0][2] + box[1][2]) / 2};
    solid.Inside(centre);
    solid.SignedDistance(centre);
    solid.Crossings(box[0], box[1], 1e-9);
  } catch (const LatticeDesign::DesignError&) {
  }
  return 0;
}
