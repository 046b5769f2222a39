// A picture of a triangle mesh as SVG: a parallel view, the triangles facing the viewer drawn far
// to near, each shaded by the angle its face makes with the light. Only the triangles that are
// seen are drawn: tested nearest first at one sample per pixel (at most about a million samples),
// a triangle is left out when every sample it covers is taken by nearer ones, or, under a pixel,
// when its centre's sample is. A picture so holds at most as many triangles as samples, however
// large the mesh (a caption line then says how many of those facing the viewer were drawn).
#ifndef LATTICEJOBS_MESHSVGWRITER_H
#define LATTICEJOBS_MESHSVGWRITER_H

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
