#include "CubeStl.h"

#include <sstream>

std::string CubeStl(double edge) {
  // Corner v lies at edge times its bits (x the lowest); each face's corners run
  // counter-clockwise seen from outside.
  const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                           {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
  std::ostringstream text;
  text << "solid cube\n";
  const auto corner = [&](int v) {
    std::ostringstream point;
    point << "vertex " << edge * (v & 1) << ' ' << edge * (v >> 1 & 1) << ' ' << edge * (v >> 2 & 1)
          << '\n';
    return point.str();
  };
  for (const auto& face : faces) {
    for (const int* t : {face, face + 1}) {
      text << "facet normal 0 0 0\nouter loop\n"
           << corner(face[0]) << corner(t[1]) << corner(t[2]) << "endloop\nendfacet\n";
    }
  }
  text << "endsolid cube\n";
  return text.str();
}
