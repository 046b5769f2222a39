// Writes the 3MF fill fuzzer's seed corpus into the folder given: a closed box placed by one
// build item, by many build items (64, and 300: past what lib3mf is given), and through
// components that fan out level after level.
#include "ThreeMfPackage.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// Opens the model and its resources and leaves both open, so text built on it must still close the
// resources, add a build and close the model.
const char* const Head =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<model xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\" "
    "unit=\"millimeter\" xml:lang=\"en-US\"><resources>";

// Builds object 1, a closed cube of edge 3 with one corner at the origin. The bits of the corner
// number choose the coordinates: bit 0 is x, bit 1 is y and bit 2 is z, so corner 5 (binary 101)
// lies at (3, 0, 3).
std::string Box() {
  std::string xml = "<object id=\"1\" type=\"model\"><mesh><vertices>";
  for (int corner = 0; corner < 8; ++corner) {
    xml += "<vertex x=\"" + std::to_string((corner & 1) * 3) + "\" y=\"" +
           std::to_string((corner >> 1 & 1) * 3) + "\" z=\"" +
           std::to_string((corner >> 2 & 1) * 3) + "\"/>";
  }
  xml += "</vertices><triangles>";
  // Two triangles a face, wound so that their normals point out of the cube: 0, 2, 3 on the face z
  // = 0 gives a normal along -z. A flipped triple would break the consistent orientation of the
  // closed surface.
  const int triangles[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
  for (const auto& t : triangles) {
    xml += "<triangle v1=\"" + std::to_string(t[0]) + "\" v2=\"" + std::to_string(t[1]) +
           "\" v3=\"" + std::to_string(t[2]) + "\"/>";
  }
  return xml + "</triangles></mesh></object>";
}

void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  Write(folder + "/box.3mf", ThreeMfPackage::Of(std::string(Head) + Box() +
                                                "</resources><build><item objectid=\"1\"/>"
                                                "</build></model>"));
  std::string items;
  for (int item = 0; item < 64; ++item) {
    // The last three numbers of a 3MF transform are the translation. A step of 4 against an edge
    // of 3 leaves a gap of 1 between neighbours, so the boxes never touch; the last of the 64
    // starts at x = 252.
    items += "<item objectid=\"1\" transform=\"1 0 0 0 1 0 0 0 1 " + std::to_string(item * 4) +
             " 0 0\"/>";
  }
  Write(folder + "/items.3mf",
        ThreeMfPackage::Of(std::string(Head) + Box() + "</resources><build>" + items +
                           "</build></model>"));
  // Past 256 build items lib3mf is given the package without them: the build is read from the
  // census alone.
  for (int item = 64; item < 300; ++item) {
    // Appends to the 64 items already in the string, so the file holds 300 in all, the last at x =
    // 1196.
    items += "<item objectid=\"1\" transform=\"1 0 0 0 1 0 0 0 1 " + std::to_string(item * 4) +
             " 0 0\"/>";
  }
  Write(folder + "/many-items.3mf",
        ThreeMfPackage::Of(std::string(Head) + Box() + "</resources><build>" + items +
                           "</build></model>"));
  std::string levels;
  for (int level = 1; level <= 6; ++level) {
    // The object of level n has id n + 1 and places object n three times, so an object is defined
    // before it is referred to. Six levels give 3^6 = 729 boxes, or 8748 triangles, from only 18
    // component elements. The offsets 0, 4 and 8 repeat at each level, so many boxes coincide:
    // they share 13 positions, x = 0 to 48.
    levels += "<object id=\"" + std::to_string(level + 1) + "\" type=\"model\"><components>";
    for (int copy = 0; copy < 3; ++copy) {
      levels += "<component objectid=\"" + std::to_string(level) +
                "\" transform=\"1 0 0 0 1 0 0 0 1 " + std::to_string(copy * 4) + " 0 0\"/>";
    }
    levels += "</components></object>";
  }
  // Object 7 is the one made by level 6, the top of the fan; a change in the number of levels must
  // change this id too.
  Write(folder + "/fanout.3mf", ThreeMfPackage::Of(std::string(Head) + Box() + levels +
                                                   "</resources><build><item objectid=\"7\"/>"
                                                   "</build></model>"));
  return 0;
}
