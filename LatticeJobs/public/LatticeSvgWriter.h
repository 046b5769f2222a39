// Draws a lattice as an SVG picture that needs no 3-D viewer: an isometric view (x to the lower
// right, y to the lower left, z up), beams drawn far to near as capsules whose widths follow
// their two end radii and whose shade darkens with nearness, scaled to fit, with caption lines
// and an axis key underneath. Nodes without beams are drawn as dots. Marked beams (findings)
// are drawn in their mark's colour, marked nodes ringed in it, with a legend under the caption.
#ifndef LATTICEJOBS_LATTICESVGWRITER_H
#define LATTICEJOBS_LATTICESVGWRITER_H

#include "Interrupter.h"
#include "LatticeJobsExport.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class LatticeNBModel;

namespace LatticeSvgWriter {

// The picture's width in pixels by default, and the range it is drawn at.
constexpr int DefaultWidth = 960;
constexpr int NarrowestWidth = 120;
constexpr int WidestWidth = 100000;
// The isometric view from (1, 1, 1), in degrees: the default direction.
constexpr double IsometricAzimuth = 45.0;
constexpr double IsometricElevation = 35.26438968275465;

struct Settings {
  // Width of the picture in pixels; the height follows the lattice's shape.
  int Width = DefaultWidth;
  // The direction the lattice is seen from, in degrees: azimuth around z from +x towards +y
  // (-360 to 360), elevation above the xy plane (-90 to 90).
  double Azimuth = IsometricAzimuth;
  double Elevation = IsometricElevation;
  // Lines of plain text under the picture.
  std::vector<std::string> Caption;

  // A colour that beams or nodes are drawn in, and its line in the legend.
  struct Mark {
    // #rrggbb.
    std::string Colour;
    std::string Label;
  };
  // The legend's first line; the legend is drawn when this or Marks is not empty.
  std::string LegendTitle;
  // The legend's lines below its title, one swatch each.
  std::vector<Mark> Marks;
  // Empty, or per beam in GetBeams order: 0 draws the beam in its shade, m > 0 in the colour
  // of Marks[m - 1], with the beam's id in a data-beam attribute.
  std::vector<std::uint8_t> BeamMarks;
  // Empty, or per node in vertex order: m > 0 rings the node in the colour of Marks[m - 1].
  std::vector<std::uint8_t> NodeMarks;
};

// Draws the lattice on out; every node and beam must be within LatticeFormatCheck::Svg. Throws
// JobError when the marks do not fit the lattice (other counts, a mark beyond Marks).
// Progress: checked every few thousand beams (the caller names the stage).
LATTICEJOBS_API void Write(const LatticeNBModel& lattice, const Settings& settings,
                           std::ostream& out, LatticeProgress::Interrupter& progress);

// Text as valid XML character data: valid UTF-8 without the characters XML forbids (each
// replaced by U+FFFD), and the five characters XML reserves replaced by entities: the same as
// OutputText::XmlEscaped.
LATTICEJOBS_API std::string Escaped(const std::string& text);
} // namespace LatticeSvgWriter

#endif
