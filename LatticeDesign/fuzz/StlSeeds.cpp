// Writes the STL reader's seed corpus into the folder named by the one argument: a closed
// tetrahedron in ASCII and in binary (one with a header starting "solid"), and an open one.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

const float Corners[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
// Each face lists its corners counter-clockwise seen from outside: 0, 2, 1 gives the normal (0, 0,
// -1), away from corner 3. The slanted face comes last, so taking only the first three leaves a
// hole bounded by its three edges.
const int Faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}};

// The header must fit in 80 characters, since a longer one would lengthen the string and shift the
// count. Four faces give 80 + 4 + 4 * 50 = 284 bytes.
std::string Binary(const char* header, int faces) {
  std::string bytes(80, ' ');
  bytes.replace(0, std::strlen(header), header);
  const auto count = static_cast<std::uint32_t>(faces);
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  for (int face = 0; face < faces; ++face) {
    float values[12] = {};
    for (int corner = 0; corner < 3; ++corner) {
      // Corners start at floats 3, 6 and 9; the first three floats stay zero as the normal.
      std::memcpy(values + 3 + 3 * corner, Corners[Faces[face][corner]], sizeof(float) * 3);
    }
    bytes.append(reinterpret_cast<const char*>(values), sizeof values);
    // The two attribute bytes are appended separately, making each record 50 bytes without struct
    // padding.
    bytes.append(2, '\0');
  }
  return bytes;
}

std::string Ascii(int faces) {
  std::string text = "solid tetra\n";
  for (int face = 0; face < faces; ++face) {
    text += "facet normal 0 0 0\nouter loop\n";
    for (int corner = 0; corner < 3; ++corner) {
      const float* p = Corners[Faces[face][corner]];
      text += "vertex " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " +
              std::to_string(p[2]) + "\n";
    }
    text += "endloop\nendfacet\n";
  }
  return text + "endsolid tetra\n";
}

bool Write(const std::string& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  // The first failed write stops the rest, and files already written stay.
  const bool written = Write(folder + "/tetra-ascii.stl", Ascii(4)) &&
                       Write(folder + "/tetra-binary.stl", Binary("tetra", 4)) &&
                       Write(folder + "/tetra-solid-header.stl", Binary("solid tetra", 4)) &&
                       Write(folder + "/open-ascii.stl", Ascii(3));
  return written ? 0 : 1;
}
