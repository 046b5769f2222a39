// Mesh pictures stay bounded: only the triangles that are seen are drawn.
#include "MeshSvgWriter.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Layers of a square grid in the planes z = 0 .. layers - 1, every triangle facing +z (towards
// a viewer above the xy plane).
LatticeMesh::SurfaceMesh Layers(int layers, int squares, double width) {
  LatticeMesh::SurfaceMesh mesh;
  const double step = width / squares;
  for (int z = 0; z < layers; ++z) {
    for (int i = 0; i < squares; ++i) {
      for (int j = 0; j < squares; ++j) {
        const auto first = static_cast<std::uint32_t>(mesh.NumPoints());
        for (int corner = 0; corner < 4; ++corner) {
          mesh.Points.push_back(static_cast<float>((i + (corner & 1)) * step));
          mesh.Points.push_back(static_cast<float>((j + (corner >> 1)) * step));
          mesh.Points.push_back(static_cast<float>(z));
        }
        for (const std::uint32_t k : {0u, 1u, 3u, 0u, 3u, 2u}) {
          mesh.Triangles.push_back(first + k);
        }
      }
    }
  }
  return mesh;
}

std::size_t Paths(const std::string& svg) {
  std::size_t count = 0;
  for (std::size_t at = svg.find("<path"); at != std::string::npos;
       at = svg.find("<path", at + 1)) {
    ++count;
  }
  return count;
}

TEST(MeshSvgWriterTest, HiddenAndSubPixelTrianglesAreLeftOutAndTheRestDrawn) {
  struct Case {
    const char* Name;
    int Layers;
    int Squares;
    // Bounds on the triangles drawn.
    std::size_t AtLeast;
    std::size_t AtMost;
  };
  const Case cases[] = {
      // One layer of large squares: every triangle is seen.
      {"one coarse layer", 1, 20, 800, 800},
      // Forty layers stacked: the top one whole, the others only where they show at the side.
      {"forty stacked layers", 40, 30, 1800, 40 * 1800 / 4},
      // Squares of half a pixel (in a picture 620 pixels wide): four times as many triangles
      // as the pixels they cover, at most one drawn a sample.
      {"sub-pixel squares", 1, 1200, 100000, 400000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    MeshSvgWriter::Settings settings;
    settings.Azimuth = 0.0;
    settings.Elevation = 80.0;
    std::ostringstream out;
    MeshSvgWriter::Write(Layers(c.Layers, c.Squares, 10.0), settings, out);
    const std::string svg = out.str();
    const std::size_t drawn = Paths(svg);
    EXPECT_GE(drawn, c.AtLeast);
    EXPECT_LE(drawn, c.AtMost);
    const std::size_t facing = 2u * static_cast<std::size_t>(c.Squares * c.Squares * c.Layers);
    EXPECT_EQ(svg.find("drawn: ") != std::string::npos, drawn < facing);
  }

  // A sliver thinner than a pixel, alone, is still drawn.
  LatticeMesh::SurfaceMesh sliver;
  sliver.Points = {0, 0, 0, 10, 0, 0, 10, 0.0001f, 0, 5, 5, 0, 5, 5.0001f, 0};
  sliver.Triangles = {0, 1, 2, 0, 3, 4};
  std::ostringstream out;
  MeshSvgWriter::Write(sliver, MeshSvgWriter::Settings{}, out);
  EXPECT_EQ(Paths(out.str()), 2u);
}

} // namespace
