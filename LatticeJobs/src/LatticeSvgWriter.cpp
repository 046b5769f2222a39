/*
 * Draws a lattice as an SVG picture in parallel projection. All nodes are projected first, which
 * gives the bounding box, the scale and the depth range; only then is anything written. SVG paints
 * later elements over earlier ones, so beams are sorted far to near and the order of output
 * decides what hides what. Nodes without beams, rings around marked nodes, the caption with its
 * axis key and the legend follow. Node data is looked up by node index, while beam marks go by the
 * lattice's iteration order, which each beam carries through the sort.
 */
#include "LatticeSvgWriter.h"

#include "JobError.h"
#include "LatticeNBModel.h"
#include "OutputText.h"
#include "StepCounter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr double Margin = 24.0;
constexpr double CaptionLineHeight = 18.0;
// The caption's text starts right of the axis key.
constexpr double CaptionIndent = 64.0;
// Shades run from 0 to 23, each with its own style class.
constexpr int ShadeCount = 24;
// A beam narrower than this on screen would vanish; it is drawn at this half width.
constexpr double ThinnestHalfWidth = 0.35;
// A projected position, still in the lattice's units; the scale and offsets are applied when it is
// drawn.
struct ScreenPoint {
  double X;
  double Y;
};

// A parallel (axonometric) view from azimuth a around z, measured from +x towards +y, and
// elevation e above the xy plane: screen x grows to the right, screen y downwards, and depth
// towards the viewer.
class View {
public:
  // The three vectors are unit length and at right angles, so projecting does not stretch
  // anything. At azimuth 0 and elevation 0 they are (0, -1), (0, 0, -1) and (1, 0, 0): the viewer
  // looks from +x, with +y to the left and +z up.
  View(double azimuthDegrees, double elevationDegrees) {
    const double pi = std::acos(-1.0);
    const double a = azimuthDegrees * pi / 180.0, e = elevationDegrees * pi / 180.0;
    Right[0] = std::sin(a);
    Right[1] = -std::cos(a);
    Down[0] = std::sin(e) * std::cos(a);
    Down[1] = std::sin(e) * std::sin(a);
    Down[2] = -std::cos(e);
    Toward[0] = std::cos(e) * std::cos(a);
    Toward[1] = std::cos(e) * std::sin(a);
    Toward[2] = std::sin(e);
  }
  ScreenPoint Project(double x, double y, double z) const {
    return ScreenPoint{Right[0] * x + Right[1] * y, Down[0] * x + Down[1] * y + Down[2] * z};
  }
  // Larger means nearer to the viewer; the sort and the shading both rely on this.
  double Depth(double x, double y, double z) const {
    return Toward[0] * x + Toward[1] * y + Toward[2] * z;
  }

private:
  // Two entries are enough: the screen's horizontal axis lies in the xy plane at every elevation,
  // so z never moves a point sideways.
  double Right[2];
  double Down[3];
  double Toward[3];
};

// What drawing one beam needs, copied so that it can be sorted. Index is the beam's place in
// iteration order, which finds its mark; Id is the lattice's own number, written out for marked
// beams.
struct DrawnBeam {
  double Depth;
  std::uint32_t Index;
  std::uint32_t Id;
  std::uint32_t From;
  std::uint32_t To;
  double FromRadius;
  double ToRadius;
};

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f", value);
  return text;
}

// The colour of shade s, from a pale, far blue-grey to a deep, near blue; darkened by the
// factor given, for outlines.
std::string ShadeColour(int shade, double darkening) {
  // Runs from 0 for the farthest shade to 1 for the nearest; the test avoids a division by zero
  // with a single shade. Shade 0 gives #dce4ef, and #797d83 when darkened by 0.55.
  const double t = ShadeCount > 1 ? static_cast<double>(shade) / (ShadeCount - 1) : 1.0;
  const double far[3] = {0xdc, 0xe4, 0xef};
  const double near[3] = {0x1f, 0x4a, 0x8a};
  char text[8];
  long channel[3];
  for (int i = 0; i < 3; ++i) {
    channel[i] = std::lround((far[i] + (near[i] - far[i]) * t) * darkening);
  }
  std::snprintf(text, sizeof(text), "#%02lx%02lx%02lx", channel[0], channel[1], channel[2]);
  return text;
}

// A #rrggbb colour darkened by the factor given, for outlines.
std::string Darkened(const std::string& colour, double darkening) {
  // Stays black unless the text has seven characters and starts with #. For example, #ff8000
  // darkened by 0.55 becomes #8c4600.
  long channel[3] = {0, 0, 0};
  if (colour.size() == 7 && colour[0] == '#') {
    for (int i = 0; i < 3; ++i) {
      channel[i] = std::lround(
          static_cast<double>(std::stol(colour.substr(1 + 2 * i, 2), nullptr, 16)) * darkening);
    }
  }
  char text[8];
  std::snprintf(text, sizeof(text), "#%02lx%02lx%02lx", channel[0], channel[1], channel[2]);
  return text;
}

// Refuses marks that do not fit the lattice.
void CheckMarks(const std::vector<std::uint8_t>& marks, std::size_t items, const char* what,
                std::size_t markCount) {
  // No marks at all means nothing is marked; otherwise there must be exactly one per item.
  if (marks.empty()) {
    return;
  }
  if (marks.size() != items) {
    throw LatticeJobs::JobError(std::string("the picture's ") + what +
                                " marks do not fit the lattice");
  }
  for (const std::uint8_t mark : marks) {
    // Mark 0 is unmarked and mark k stands for legend line k - 1, so a mark equal to the count is
    // still valid: with two lines, 0 to 2 pass and 3 is refused. The later lookups by mark - 1
    // depend on this.
    if (mark > markCount) {
      throw LatticeJobs::JobError(std::string("a ") + what + " mark names no legend line");
    }
  }
}

} // namespace

std::string LatticeSvgWriter::Escaped(const std::string& text) {
  return OutputText::XmlEscaped(text);
}

// Marks are checked before the first output, so a refusal leaves the stream untouched.
void LatticeSvgWriter::Write(const LatticeNBModel& lattice, const Settings& settings,
                             std::ostream& out, LatticeProgress::Interrupter& progress) {
  CheckMarks(settings.BeamMarks, lattice.NumBeams(), "beam", settings.Marks.size());
  CheckMarks(settings.NodeMarks, lattice.NumNodes(), "node", settings.Marks.size());
  const View view(settings.Azimuth, settings.Elevation);
  const std::uint32_t nodeCount = lattice.NumNodes();
  std::vector<ScreenPoint> points(nodeCount);
  std::vector<double> depths(nodeCount);
  std::vector<bool> hasBeam(nodeCount, false);
  double minX = 0.0, maxX = 0.0, minY = 0.0, maxY = 0.0;
  LatticeNBModel::vertex_iterator node, nodesEnd;
  for (boost::tie(node, nodesEnd) = lattice.GetNodes(); node != nodesEnd; ++node) {
    const LatticeNBModel::Node<double>& record = lattice[*node];
    const ScreenPoint point = view.Project(record.X, record.Y, record.Z);
    points[*node] = point;
    depths[*node] = view.Depth(record.X, record.Y, record.Z);
    // The box starts at the first node, not at the origin; otherwise a lattice spanning 100 to 110
    // would be fitted as if it spanned 0 to 110.
    if (*node == 0) {
      minX = maxX = point.X;
      minY = maxY = point.Y;
    }
    minX = std::min(minX, point.X);
    maxX = std::max(maxX, point.X);
    minY = std::min(minY, point.Y);
    maxY = std::max(maxY, point.Y);
  }

  LatticeJobs::StepCounter steps(progress, lattice.NumBeams());
  std::vector<DrawnBeam> beams;
  beams.reserve(lattice.NumBeams());
  LatticeNBModel::edge_iterator beam, beamsEnd;
  std::uint32_t beamIndex = 0;
  for (boost::tie(beam, beamsEnd) = lattice.GetBeams(); beam != beamsEnd; ++beam, ++beamIndex) {
    const LatticeNBModel::Beam<double>& record = lattice[*beam];
    const std::pair<std::size_t, std::size_t> ends = lattice.GetNodes(*beam);
    hasBeam[ends.first] = true;
    hasBeam[ends.second] = true;
    // A beam's depth is the mean of its ends, that is, the depth of its midpoint.
    beams.push_back(DrawnBeam{0.5 * (depths[ends.first] + depths[ends.second]), beamIndex,
                              record.Id, static_cast<std::uint32_t>(ends.first),
                              static_cast<std::uint32_t>(ends.second), record.StartRadius,
                              record.EndRadius});
  }
  // Farthest first, so that nearer beams are painted over them. Depths must not be nan, which
  // would break the ordering std::sort requires.
  std::sort(beams.begin(), beams.end(),
            [](const DrawnBeam& a, const DrawnBeam& b) { return a.Depth < b.Depth; });

  // Fit the projected nodes, grown by the largest radius, into a square of the picture's width.
  const double pad = lattice.NumBeams() > 0 ? std::max(0.0, lattice.GetMaxRadius()) : 0.0;
  // The floor keeps the divisions for the scale defined when all nodes project to one spot and no
  // radius widens it.
  const double spanX = std::max(maxX - minX + 2 * pad, 1e-12);
  const double spanY = std::max(maxY - minY + 2 * pad, 1e-12);
  const double width = std::max(settings.Width, NarrowestWidth);
  const double room = width - 2 * Margin;
  // The tighter direction decides. With a width of 800 the room is 752; spans of 10 by 20 give a
  // scale of 37.6, so the drawing is 376 wide and 752 high.
  const double scale = nodeCount == 0 ? 1.0 : std::min(room / spanX, room / spanY);
  const double drawnHeight = nodeCount == 0 ? 0.0 : spanY * scale;
  // Centres the drawing sideways. Downwards it simply starts at the margin, because the picture's
  // height is derived from the drawing.
  const double offsetX = Margin + (room - spanX * scale) / 2 - (minX - pad) * scale;
  const double offsetY = Margin - (minY - pad) * scale;
  const double captionTop = Margin + drawnHeight + Margin;
  const bool hasLegend = !settings.LegendTitle.empty() || !settings.Marks.empty();
  // At least three lines are kept even for a short caption, to make room for the axis key beside
  // it: its arms reach at most 50 below the caption's top, and three lines take 54.
  const double legendTop =
      captionTop +
      CaptionLineHeight * static_cast<double>(std::max<std::size_t>(settings.Caption.size(), 3));
  const double legendLines = hasLegend ? 1.0 + static_cast<double>(settings.Marks.size()) : 0.0;
  const double height = legendTop + CaptionLineHeight * legendLines + Margin / 2;
  const auto screenX = [&](std::uint32_t v) { return offsetX + points[v].X * scale; };
  const auto screenY = [&](std::uint32_t v) { return offsetY + points[v].Y * scale; };

  // Taken over the nodes; a beam's mean depth lies between those of its ends, so it falls within
  // this range too.
  double minDepth = 0.0, maxDepth = 0.0;
  if (!depths.empty()) {
    minDepth = *std::min_element(depths.begin(), depths.end());
    maxDepth = *std::max_element(depths.begin(), depths.end());
  }
  // Without any spread in depth everything gets the nearest shade. Otherwise the range is cut into
  // 24 equal steps: halfway gives 12, and the nearest depth gives 24, which is clamped to 23.
  const auto shadeOf = [&](double depth) {
    if (maxDepth <= minDepth) {
      return ShadeCount - 1;
    }
    // Clamped while a double, so that the conversion is always in range.
    const double place = (depth - minDepth) / (maxDepth - minDepth) * ShadeCount;
    // The negated test also catches nan, which must not reach the conversion to int.
    if (!(place > 0.0)) {
      return 0;
    }
    return static_cast<int>(std::min(place, static_cast<double>(ShadeCount - 1)));
  };

  // An outline thin against the typical beam, so that crossing beams stay apart.
  std::vector<double> halfWidths;
  halfWidths.reserve(beams.size());
  for (const DrawnBeam& drawn : beams) {
    halfWidths.push_back(
        std::max(ThinnestHalfWidth, 0.5 * (drawn.FromRadius + drawn.ToRadius) * scale));
  }
  double outline = 0.3;
  if (!halfWidths.empty()) {
    // Only the middle element is needed, so a full sort is avoided. The median keeps a few very
    // thick beams from setting the outline for all.
    std::nth_element(halfWidths.begin(),
                     halfWidths.begin() + static_cast<std::ptrdiff_t>(halfWidths.size() / 2),
                     halfWidths.end());
    // A quarter of the median half width, within bounds: 2 gives 0.5, while 10 would give 2.5 and
    // is held at 0.8.
    outline = std::clamp(0.25 * halfWidths[halfWidths.size() / 2], 0.1, 0.8);
  }

  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Number(width) << "\" height=\""
      << Number(height) << "\" viewBox=\"0 0 " << Number(width) << ' ' << Number(height) << "\">\n";
  if (!settings.Caption.empty()) {
    out << "<title>" << Escaped(settings.Caption.front()) << "</title>\n";
  }
  out << "<style>\n"
      << "path, circle { stroke-width: " << Number(outline) << "; stroke-linejoin: round; }\n"
      << "text { font-family: sans-serif; font-size: 13px; fill: #1a1a1a; }\n"
      << ".key { stroke: #444; stroke-width: 1.2; }\n";
  // Unmarked beams and lone nodes then need only a short class name instead of repeating two
  // colours.
  for (int shade = 0; shade < ShadeCount; ++shade) {
    out << ".s" << shade << " { fill: " << ShadeColour(shade, 1.0)
        << "; stroke: " << ShadeColour(shade, 0.55) << "; }\n";
  }
  out << "</style>\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\" stroke=\"none\"/>\n"
      << "<g id=\"lattice\">\n";

  for (const DrawnBeam& drawn : beams) {
    const double ax = screenX(drawn.From), ay = screenY(drawn.From);
    const double bx = screenX(drawn.To), by = screenY(drawn.To);
    // Each end has its own half width, so a beam with different radii is drawn tapered.
    const double wa = std::max(ThinnestHalfWidth, drawn.FromRadius * scale);
    const double wb = std::max(ThinnestHalfWidth, drawn.ToRadius * scale);
    const double length = std::hypot(bx - ax, by - ay);
    // Looked up by the stored index, since the sort has changed the beams' order.
    const std::uint8_t mark = settings.BeamMarks.empty() ? 0 : settings.BeamMarks[drawn.Index];
    std::string paint;
    if (mark == 0) {
      paint = "class=\"s" + std::to_string(shadeOf(drawn.Depth)) + "\"";
    } else {
      const std::string& colour = settings.Marks[mark - 1].Colour;
      // Set as attributes without a shade class, because a style rule's fill and stroke would
      // override them.
      paint = "fill=\"" + colour + "\" stroke=\"" + Darkened(colour, 0.55) + "\" data-beam=\"" +
              std::to_string(drawn.Id) + "\"";
    }
    // Also covers a beam with both ends at one node, and keeps the division by length below away
    // from zero.
    if (length < 1e-9) {
      // A beam along the line of sight shows as its cross-section.
      out << "<circle " << paint << " cx=\"" << Number(ax) << "\" cy=\"" << Number(ay) << "\" r=\""
          << Number(std::max(wa, wb)) << "\"/>\n";
    } else {
      // A capsule: the two long sides, each end closed by a half circle of that end's radius.
      const double nx = -(by - ay) / length, ny = (bx - ax) / length;
      // (nx, ny) is the unit normal to the beam on screen. From (0, 0) to (10, 0) with half widths
      // 1 and 2, the path runs (0, 1), (10, 2), an arc to (10, -2), then (0, -1) and an arc back.
      // The zero sweep flag makes both arcs bulge outwards; with 1 they would cut into the beam.
      out << "<path " << paint << " d=\"M" << Number(ax + nx * wa) << ' ' << Number(ay + ny * wa)
          << "L" << Number(bx + nx * wb) << ' ' << Number(by + ny * wb) << "A" << Number(wb) << ' '
          << Number(wb) << " 0 0 0 " << Number(bx - nx * wb) << ' ' << Number(by - ny * wb) << "L"
          << Number(ax - nx * wa) << ' ' << Number(ay - ny * wa) << "A" << Number(wa) << ' '
          << Number(wa) << " 0 0 0 " << Number(ax + nx * wa) << ' ' << Number(ay + ny * wa)
          << "Z\"/>\n";
    }
    // One step for each beam, whichever shape it took, to match the total given to the counter.
    steps.Advance();
  }
  // Nodes that no beam touches would otherwise be missing; their dots lie over all beams, whatever
  // their depth.
  for (std::uint32_t v = 0; v < nodeCount; ++v) {
    if (!hasBeam[v]) {
      out << "<circle class=\"s" << shadeOf(depths[v]) << "\" cx=\"" << Number(screenX(v))
          << "\" cy=\"" << Number(screenY(v)) << "\" r=\"1.5\"/>\n";
    }
  }
  // Marked nodes are ringed, over the beams, at least a few pixels wide.
  for (std::uint32_t v = 0; v < nodeCount && !settings.NodeMarks.empty(); ++v) {
    // The loop's condition has already ruled out an empty list, so this index is valid.
    if (settings.NodeMarks[v] != 0) {
      out << "<circle fill=\"none\" stroke=\"" << settings.Marks[settings.NodeMarks[v] - 1].Colour
          << "\" stroke-width=\"2\" data-node=\"" << lattice[v].Id << "\" cx=\""
          << Number(screenX(v)) << "\" cy=\"" << Number(screenY(v)) << "\" r=\""
          << Number(std::max(4.0, lattice[v].Radius * scale + 2.0)) << "\"/>\n";
    }
  }
  out << "</g>\n";

  out << "<g id=\"caption\">\n";
  for (std::size_t line = 0; line < settings.Caption.size(); ++line) {
    // A text's y is its baseline, hence the 0.7: it lies 12.6 below the top of an 18 high line.
    out << "<text x=\"" << Number(Margin + CaptionIndent) << "\" y=\""
        << Number(captionTop + CaptionLineHeight * (static_cast<double>(line) + 0.7)) << "\">"
        << Escaped(settings.Caption[line]) << "</text>\n";
  }
  // The axis key: where +x, +y and +z point in this view.
  const double keyX = Margin + 26, keyY = captionTop + 28;
  // Independent of the lattice's scale. An axis pointing at the viewer shrinks towards a dot, as
  // its projection does.
  const double keyLength = 22;
  const struct {
    const char* Name;
    double X, Y, Z;
  } axes[] = {{"x", 1, 0, 0}, {"y", 0, 1, 0}, {"z", 0, 0, 1}};
  for (const auto& axis : axes) {
    // Uses the same view as the nodes, so the key turns with the picture.
    const ScreenPoint tip = view.Project(axis.X, axis.Y, axis.Z);
    const double tx = keyX + tip.X * keyLength, ty = keyY + tip.Y * keyLength;
    // The letter goes 10 further along the arm; the shifts by -4 and 5 roughly centre it there, as
    // text is placed by its left edge and baseline.
    out << "<line class=\"key\" x1=\"" << Number(keyX) << "\" y1=\"" << Number(keyY) << "\" x2=\""
        << Number(tx) << "\" y2=\"" << Number(ty) << "\"/>\n"
        << "<text x=\"" << Number(tx + tip.X * 10 - 4) << "\" y=\"" << Number(ty + tip.Y * 10 + 5)
        << "\">" << axis.Name << "</text>\n";
  }
  out << "</g>\n";
  if (hasLegend) {
    const double x = Margin + CaptionIndent;
    out << "<g id=\"legend\">\n<text x=\"" << Number(x) << "\" y=\""
        << Number(legendTop + CaptionLineHeight * 0.7) << "\">" << Escaped(settings.LegendTitle)
        << "</text>\n";
    for (std::size_t line = 0; line < settings.Marks.size(); ++line) {
      const double top = legendTop + CaptionLineHeight * static_cast<double>(line + 1);
      const std::string& colour = settings.Marks[line].Colour;
      out << "<rect x=\"" << Number(x) << "\" y=\"" << Number(top + 3) << "\" width=\"12\" "
          << "height=\"12\" fill=\"" << colour << "\" stroke=\"" << Darkened(colour, 0.55)
          << "\"/>\n<text x=\"" << Number(x + 18) << "\" y=\""
          << Number(top + CaptionLineHeight * 0.7) << "\">" << Escaped(settings.Marks[line].Label)
          << "</text>\n";
    }
    out << "</g>\n";
  }
  out << "</svg>\n";
}
