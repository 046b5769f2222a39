/*
 * Draws a triangle mesh as a shaded SVG picture in a parallel view. Write projects the triangles
 * that face the viewer onto the screen's axes, gathers their bounds and scales them to the
 * picture's width. Sorted nearest first, they pass through Coverage, which remembers the samples
 * taken so far, so the order of those calls decides which faces are kept. The kept ones are then
 * reversed, because later SVG paths paint over earlier ones, and the caption lines go below.
 */
#include "MeshSvgWriter.h"

#include "OutputText.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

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

// A vector of length 0 comes back unchanged, so a triangle without area gets a zero normal, which
// Write drops as not facing the viewer.
Vector Unit(const Vector& v) {
  const double length = std::sqrt(Dot(v, v));
  return length > 0.0 ? Vector{v.X / length, v.Y / length, v.Z / length} : v;
}

// A triangle facing the viewer, on the screen.
struct Face {
  // The mean of the corners along the direction to the viewer: a larger value is nearer.
  double Depth;
  double Shade;
  // To the right and downwards on the screen, still in the mesh's units; the scale is known only
  // once all faces are gathered.
  double Corners[3][2];
};

// The samples (one per pixel, fewer for a picture past MaxSamples) at which faces are tested
// for being seen: nearest first, a face is drawn only when it covers a sample no nearer face
// covers, or, for a face too small to cover any, when the sample its centre falls on is still
// free. Every face drawn takes a sample of its own, so a picture holds at most as many faces as
// samples, whatever the mesh; what is left out is hidden or smaller than a pixel beside drawn
// ones.
class Coverage {
public:
  static constexpr double MaxSamples = 1 << 20;

  Coverage(double width, double height) {
    // A picture of 2048 by 2048 has four times MaxSamples, so Step becomes 2 and each side gets
    // 1024 + 1 samples. The extra one puts samples on both edges, which takes the total slightly
    // past MaxSamples.
    Step = std::max(1.0, std::sqrt(width * height / MaxSamples));
    Columns = static_cast<std::size_t>(std::ceil(width / Step)) + 1;
    Rows = static_cast<std::size_t>(std::ceil(height / Step)) + 1;
    Taken.assign(Columns * Rows, 0);
  }

  // Whether the triangle (picture coordinates) takes a sample; takes every free one it covers.
  bool Take(const double (&corners)[3][2]) {
    double low[2] = {corners[0][0], corners[0][1]};
    double high[2] = {low[0], low[1]};
    for (int k = 1; k < 3; ++k) {
      for (int c = 0; c < 2; ++c) {
        low[c] = std::min(low[c], corners[k][c]);
        high[c] = std::max(high[c], corners[k][c]);
      }
    }
    // Twice the signed area; Inside needs only its sign, to accept either winding.
    const double area = (corners[1][0] - corners[0][0]) * (corners[2][1] - corners[0][1]) -
                        (corners[2][0] - corners[0][0]) * (corners[1][1] - corners[0][1]);
    bool took = false;
    bool covers = false;
    // Rounded inwards to samples within the bounds: at Step 1, 2.3 to 4.8 gives columns 3 to 4,
    // while 2.3 to 2.8 gives 3 to 2 and the loop does not run.
    const std::size_t firstColumn = Index(low[0], Columns, true);
    const std::size_t lastColumn = Index(high[0], Columns, false);
    const std::size_t firstRow = Index(low[1], Rows, true);
    const std::size_t lastRow = Index(high[1], Rows, false);
    for (std::size_t row = firstRow; row <= lastRow && row < Rows; ++row) {
      for (std::size_t column = firstColumn; column <= lastColumn && column < Columns; ++column) {
        const double x = static_cast<double>(column) * Step;
        const double y = static_cast<double>(row) * Step;
        if (!Inside(corners, area, x, y)) {
          continue;
        }
        // Set even where the sample is taken, so that a hidden face does not get a second chance
        // by its centre below.
        covers = true;
        std::uint8_t& sample = Taken[row * Columns + column];
        took = took || sample == 0;
        sample = 1;
      }
    }
    // The centre is rounded up to a sample, 2.3 to 3, and held to the last row and column, since
    // Index may return the count itself.
    if (!covers) {
      const double x = (corners[0][0] + corners[1][0] + corners[2][0]) / 3.0;
      const double y = (corners[0][1] + corners[1][1] + corners[2][1]) / 3.0;
      const std::size_t column = Index(x, Columns, true);
      const std::size_t row = Index(y, Rows, true);
      std::uint8_t& sample =
          Taken[std::min(row, Rows - 1) * Columns + std::min(column, Columns - 1)];
      took = sample == 0;
      sample = 1;
    }
    return took;
  }

private:
  // The sample column or row at or after (up) or at or before (down) the coordinate.
  std::size_t Index(double at, std::size_t count, bool up) const {
    const double scaled = up ? std::ceil(at / Step) : std::floor(at / Step);
    // Negative coordinates and NaN both end at sample 0.
    if (!(scaled > 0.0)) {
      return 0;
    }
    return std::min(static_cast<std::size_t>(scaled), count);
  }
  // The point must lie on the same side of all three edges. A point exactly on an edge counts as
  // inside, so of two faces sharing that edge the nearer takes the sample.
  static bool Inside(const double (&c)[3][2], double area, double x, double y) {
    const double sign = area < 0.0 ? -1.0 : 1.0;
    for (int k = 0; k < 3; ++k) {
      const double* a = c[k];
      const double* b = c[(k + 1) % 3];
      if (sign * ((b[0] - a[0]) * (y - a[1]) - (b[1] - a[1]) * (x - a[0])) < 0.0) {
        return false;
      }
    }
    return true;
  }

  double Step = 1.0;
  std::size_t Columns = 0;
  std::size_t Rows = 0;
  // Row by row, 1 where a face has taken the sample.
  std::vector<std::uint8_t> Taken;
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
  // With both angles 0 the viewer is along +x, right is +y and up is +z. Right has no z part at
  // any angle, so the mesh's z axis never leans sideways.
  const Vector up = Cross(toViewer, right);
  // The light comes from over the viewer's left shoulder.
  const Vector light =
      Unit({toViewer.X + 0.6 * up.X - 0.4 * right.X, toViewer.Y + 0.6 * up.Y - 0.4 * right.Y,
            toViewer.Z + 0.6 * up.Z - 0.4 * right.Z});

  std::vector<Face> faces;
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
    // Drops faces turned away, seen edge-on or without area. This relies on the triangles being
    // wound outwards.
    if (Dot(normal, toViewer) <= 0.0) {
      continue;
    }
    Face face{};
    // From 0.25 for faces turned from the light up to 1 for those square to it.
    face.Shade = 0.25 + 0.75 * std::max(0.0, Dot(normal, light));
    for (int k = 0; k < 3; ++k) {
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
  const double margin = 10.0;
  const double span = std::max(high[0] - low[0], 1e-300);
  // With 640 pixels and a span of 31 units, 620 / 31 gives 20 pixels a unit. Without faces the
  // bounds still hold their starting extremes and must not be used.
  const double scale = faces.empty() ? 1.0 : (settings.Width - 2.0 * margin) / span;
  const double pictureHeight = faces.empty() ? 0.0 : (high[1] - low[1]) * scale;

  // Nearest first, the faces that are seen; drawn far to near.
  std::sort(faces.begin(), faces.end(),
            [](const Face& a, const Face& b) { return a.Depth > b.Depth; });
  const std::size_t facing = faces.size();
  {
    // Samples span the picture without its margins, so the corners below leave the margin out. The
    // block ends before drawing to release the samples.
    Coverage coverage(settings.Width - 2.0 * margin, pictureHeight);
    std::size_t kept = 0;
    for (const Face& face : faces) {
      double corners[3][2];
      for (int k = 0; k < 3; ++k) {
        corners[k][0] = (face.Corners[k][0] - low[0]) * scale;
        corners[k][1] = (face.Corners[k][1] - low[1]) * scale;
      }
      if (coverage.Take(corners)) {
        // Packs the kept faces in place; kept never passes the face being read, so no unread face
        // is overwritten.
        faces[kept++] = face;
      }
    }
    faces.resize(kept);
    faces.shrink_to_fit();
  }
  std::reverse(faces.begin(), faces.end());
  std::vector<std::string> caption = settings.Caption;
  if (faces.size() < facing) {
    caption.push_back("drawn: " + std::to_string(faces.size()) + " of the " +
                      std::to_string(facing) +
                      " triangles facing the viewer (the others hidden, or under a pixel)");
  }
  // A picture 400 high with three caption lines is 400 + 20 + 54 = 474 pixels high.
  const double captionHeight = 18.0 * static_cast<double>(caption.size());
  const double height = pictureHeight + 2.0 * margin + captionHeight;

  char number[64];
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << settings.Width << "\" height=\""
      << static_cast<int>(std::ceil(height)) << "\" viewBox=\"0 0 " << settings.Width << ' '
      << static_cast<int>(std::ceil(height)) << "\">\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
      << "<g stroke-width=\"0.4\" stroke-linejoin=\"round\">\n";
  for (const Face& face : faces) {
    // Shade 0.25 gives #6c7d99 and shade 1 gives #dce6fa.
    const int red = static_cast<int>(std::lround(70 + 150 * face.Shade));
    const int green = static_cast<int>(std::lround(90 + 140 * face.Shade));
    const int blue = static_cast<int>(std::lround(120 + 130 * face.Shade));
    std::snprintf(number, sizeof number, "#%02x%02x%02x", std::min(red, 255), std::min(green, 255),
                  std::min(blue, 255));
    // The stroke repeats the fill to cover the hairline gaps between neighbouring faces.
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
  for (std::size_t line = 0; line < caption.size(); ++line) {
    // Escaped because a caption can hold an input's name, with characters such as & in it.
    out << "<text x=\"" << margin << "\" y=\""
        << pictureHeight + 2.0 * margin + 14.0 + 18.0 * static_cast<double>(line)
        << "\" font-family=\"sans-serif\" font-size=\"13\">"
        << OutputText::XmlEscaped(caption[line]) << "</text>\n";
  }
  out << "</svg>\n";
}
