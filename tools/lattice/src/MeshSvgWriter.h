// A picture of a triangle mesh as SVG: a parallel view, the triangles facing the viewer drawn far
// to near, each shaded by the angle its face makes with the light.
#ifndef LATTICE_TOOL_MESHSVGWRITER_H
#define LATTICE_TOOL_MESHSVGWRITER_H

#include "SurfaceMesh.h"

#include <ostream>
#include <string>
#include <vector>

class MeshSvgWriter {
public:
  struct Settings {
    // Width of the picture in pixels; the height follows the mesh's shape.
    int Width = 640;
    // View direction: degrees around z from +x towards +y, and above the xy plane.
    double Azimuth = 30.0;
    double Elevation = 25.0;
    // Lines of text under the picture.
    std::vector<std::string> Caption;
  };

  // Writes the picture of mesh (outward triangles) to out.
  static void Write(const LatticeMesh::SurfaceMesh& mesh, const Settings& settings,
                    std::ostream& out);
};

#endif
