/*
 * Draws a mesh in parallel projection with the painter's method. A first pass drops triangles
 * turned away from the viewer, shades and projects the rest, and gathers their screen bounds. The
 * survivors are then sorted by depth and written as filled paths, with the caption below. Scale
 * and height depend on the bounds, so no output can start before the first pass is done.
 */
#include "MeshSvgWriter.h"

#include "LatticeSvgWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

constexpr double Pi = 3.14159265358979323846;

struct Vector {
  double X, Y, Z;
};

double Dot(const Vector& a, const Vector& b) {
  return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

Vector Cross(const Vector& a, const Vector& b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X};
}

// A zero vector comes back unchanged instead of being divided by zero. A triangle without area
// therefore has a zero normal and is dropped by the facing test.
Vector Unit(const Vector& v) {
  const double length = std::sqrt(Dot(v, v));
  return length > 0.0 ? Vector{v.X / length, v.Y / length, v.Z / length} : v;
}

// A triangle facing the viewer, on the screen.
struct Face {
  double Depth;
  double Shade;
  double Corners[3][2];
};

} // namespace

void MeshSvgWriter::Write(const LatticeMesh::SurfaceMesh& mesh, const Settings& settings,
                          std::ostream& out) {
  const double azimuth = settings.Azimuth * Pi / 180.0;
  const double elevation = settings.Elevation * Pi / 180.0;
  // Towards the viewer, and the screen's right and up.
  const Vector toViewer{std::cos(elevation) * std::cos(azimuth),
                        std::cos(elevation) * std::sin(azimuth), std::sin(elevation)};
  const Vector right{-std::sin(azimuth), std::cos(azimuth), 0.0};
  // At azimuth 0 and elevation 0 the viewer is along +x, right is +y and this gives +z.
  const Vector up = Cross(toViewer, right);
  // The light comes from over the viewer's left shoulder.
  const Vector light =
      Unit({toViewer.X + 0.6 * up.X - 0.4 * right.X, toViewer.Y + 0.6 * up.Y - 0.4 * right.Y,
            toViewer.Z + 0.6 * up.Z - 0.4 * right.Z});

  std::vector<Face> faces;
  // The bounds start inside out, so the first corner replaces both ends.
  double low[2] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max()};
  double high[2] = {-low[0], -low[1]};
  for (std::size_t t = 0; t < mesh.NumTriangles(); ++t) {
    Vector p[3];
    for (int k = 0; k < 3; ++k) {
      const std::size_t v = mesh.Triangles[3 * t + static_cast<std::size_t>(k)];
      p[k] = {mesh.Points[3 * v], mesh.Points[3 * v + 1], mesh.Points[3 * v + 2]};
    }
    const Vector normal = Unit(Cross({p[1].X - p[0].X, p[1].Y - p[0].Y, p[1].Z - p[0].Z},
                                     {p[2].X - p[0].X, p[2].Y - p[0].Y, p[2].Z - p[0].Z}));
    // Edge-on triangles give 0 and are dropped too, as they cover no area on the screen.
    if (Dot(normal, toViewer) <= 0.0) {
      continue;
    }
    Face face{};
    // Shade runs from 0.25 for a face turned from the light to 1 for one square to it, so no
    // visible face goes black.
    face.Shade = 0.25 + 0.75 * std::max(0.0, Dot(normal, light));
    for (int k = 0; k < 3; ++k) {
      // Depth is the mean over the three corners and grows towards the viewer.
      face.Depth += Dot(p[k], toViewer) / 3.0;
      face.Corners[k][0] = Dot(p[k], right);
      // Negated because y grows downwards in SVG.
      face.Corners[k][1] = -Dot(p[k], up);
      for (int c = 0; c < 2; ++c) {
        low[c] = std::min(low[c], face.Corners[k][c]);
        high[c] = std::max(high[c], face.Corners[k][c]);
      }
    }
    faces.push_back(face);
  }
  // Farthest first, so that nearer triangles paint over the ones behind them.
  std::sort(faces.begin(), faces.end(),
            [](const Face& a, const Face& b) { return a.Depth < b.Depth; });

  const double margin = 10.0;
  const double span = std::max(high[0] - low[0], 1e-300);
  // With no faces the bounds are still inside out, so fixed values replace them. Otherwise a width
  // of 640 leaves 620 pixels between the margins, and a span of 31 gives a scale of 20.
  const double scale = faces.empty() ? 1.0 : (settings.Width - 2.0 * margin) / span;
  const double pictureHeight = faces.empty() ? 0.0 : (high[1] - low[1]) * scale;
  const double captionHeight = 18.0 * static_cast<double>(settings.Caption.size());
  const double height = pictureHeight + 2.0 * margin + captionHeight;

  char number[64];
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << settings.Width << "\" height=\""
      << static_cast<int>(std::ceil(height)) << "\" viewBox=\"0 0 " << settings.Width << ' '
      << static_cast<int>(std::ceil(height)) << "\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "<g stroke-width=\"0.4\" stroke-linejoin=\"round\">\n";
  for (const Face& face : faces) {
    // Shade 1 gives 220, 230, 250 and shade 0.25 gives 108, 125, 153, a darker blue-grey.
    const int red = static_cast<int>(std::lround(70 + 150 * face.Shade));
    const int green = static_cast<int>(std::lround(90 + 140 * face.Shade));
    const int blue = static_cast<int>(std::lround(120 + 130 * face.Shade));
    std::snprintf(number, sizeof number, "#%02x%02x%02x", std::min(red, 255), std::min(green, 255),
                  std::min(blue, 255));
    // The stroke repeats the fill colour to cover the hairline gaps that renderers leave between
    // adjoining triangles.
    out << "<path fill=\"" << number << "\" stroke=\"" << number << "\" d=\"";
    for (int k = 0; k < 3; ++k) {
      std::snprintf(number, sizeof number, "%c%.1f %.1f", k == 0 ? 'M' : 'L',
                    margin + (face.Corners[k][0] - low[0]) * scale,
                    margin + (face.Corners[k][1] - low[1]) * scale);
      out << number;
    }
    out << "Z\"/>\n";
  }
  out << "</g>\n";
  // With a picture 400 high, the first baseline is at 434 and the second at 452, inside a total
  // height of 456.
  for (std::size_t line = 0; line < settings.Caption.size(); ++line) {
    out << "<text x=\"" << margin << "\" y=\""
        << pictureHeight + 2.0 * margin + 14.0 + 18.0 * static_cast<double>(line)
        << "\" font-family=\"sans-serif\" font-size=\"13\">"
        << LatticeSvgWriter::Escaped(settings.Caption[line]) << "</text>\n";
  }
  out << "</svg>\n";
}
