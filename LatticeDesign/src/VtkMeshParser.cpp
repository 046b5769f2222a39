/*
 * Turns the text of a VTK unstructured grid, legacy or XML, into a HexMesh through a
 * HexMeshBuilder. Both entry points add the nodes first, then gather the cells as one flat
 * connectivity list, the end offset of each cell and its type. AddCells reads those three lists
 * the same way for either format, so each parser must first check that they fit together. The
 * legacy path walks a MeshText line by line, with TokenStream drawing values from that same
 * cursor. The XML path searches the whole byte string by position through XmlText and reports
 * errors without a line number.
 */
#include "VtkMeshParser.h"

#include "DesignError.h"
#include "HexMeshBuilder.h"
#include "MeshText.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace LatticeDesign {

namespace {

constexpr std::uint64_t VtkHexahedron = 12;

// Names a cell type that is not taken as a hexahedron, for AddOther. Types 10 and 24 share one
// name, so linear and quadratic tetrahedra are reported together.
std::string KindOf(std::uint64_t type) {
  switch (type) {
  case 1:
    return "vertex";
  case 3:
    return "line";
  case 5:
    return "triangle";
  case 9:
    return "quadrangle";
  case 10:
  case 24:
    return "tetrahedron";
  case 13:
    return "wedge";
  case 14:
    return "pyramid";
  case 25:
    return "20-node hexahedron";
  default:
    return "cell of type " + std::to_string(type);
  }
}

// Whitespace-separated values over the lines of a MeshText.
class TokenStream {
public:
  // Holds a reference to the caller's MeshText, so each line taken here also moves the caller's
  // own position in the file.
  explicit TokenStream(MeshText& text) : Text(text) {}
  std::string_view Next(const char* what) {
    // A loop rather than a single test, so that a line without tokens is passed over. Values may
    // wrap anywhere: a point's three coordinates can lie on one line or on three.
    while (At >= Line.size()) {
      Text.RequireLine(what);
      Line = Text.Tokens();
      At = 0;
    }
    return Line[At++];
  }
  // Whether the current line has been read to its end.
  bool LineDone() const { return At >= Line.size(); }

private:
  MeshText& Text;
  std::vector<std::string_view> Line;
  std::size_t At = 0;
};

// Adds the cells given as connectivity, offsets (one past each cell's last node) and types.
void AddCells(const MeshText& text, HexMeshBuilder& mesh,
              const std::vector<std::uint64_t>& connectivity,
              const std::vector<std::uint64_t>& ends, const std::vector<std::uint64_t>& types) {
  // Each cell starts where the one before it ended. With ends 8 and 16, cell 0 takes entries 0 to
  // 7 and cell 1 takes 8 to 15.
  std::uint64_t start = 0;
  // Runs over types but also indexes ends, so callers must pass at least as many ends as types.
  for (std::size_t c = 0; c < types.size(); ++c) {
    // Offsets may repeat, which gives an empty cell, but may not fall. This test has to come
    // first: it keeps the subtraction below from wrapping and the reads of connectivity within its
    // size.
    if (ends[c] < start || ends[c] > connectivity.size()) {
      text.FailFile("cell " + std::to_string(c) + "'s node list runs outside the connectivity");
    }
    if (types[c] == VtkHexahedron) {
      if (ends[c] - start != 8) {
        text.FailFile("cell " + std::to_string(c) + " (hexahedron) has " +
                      std::to_string(ends[c] - start) + " nodes, not 8");
      }
      std::array<std::uint64_t, 8> nodes{};
      for (std::size_t k = 0; k < 8; ++k) {
        nodes[k] = connectivity[start + k];
      }
      // The number passed is the cell's place in the file, counting the other kinds too. With
      // types 10, 12 the hexahedron is added as 1, not 0.
      mesh.AddHexahedron(c, nodes);
    } else {
      mesh.AddOther(KindOf(types[c]));
    }
    // Must run for the skipped kinds as well, or the next cell would begin inside their nodes.
    start = ends[c];
  }
}

} // namespace

// The four header lines are taken in fixed order, then sections are recognised by the first word
// of a line and other lines are passed over. Each flag lets its section be read once; a repeated
// heading matches no branch and is skipped.
HexMesh VtkMeshParser::ParseLegacy(const std::string& bytes, const std::string& source) {
  MeshText text(bytes, source);
  HexMeshBuilder mesh(source);
  // The compared prefix is 22 characters long and stops before the version number, so the number
  // itself is not tested. A shorter line simply compares unequal.
  if (!text.NextLine() || text.Line().substr(0, 22) != "# vtk DataFile Version") {
    text.FailFile("not a legacy VTK file (it does not start with # vtk DataFile Version)");
  }
  // The title is free text: it is consumed to keep the header lines in step, and its content is
  // not looked at.
  text.RequireLine("the title");
  text.RequireLine("the data format");
  if (text.Line().substr(0, 5) != "ASCII") {
    text.Fail("binary legacy VTK files are not read: save the mesh as ASCII");
  }
  text.RequireLine("the data set");
  const auto dataset = text.Tokens();
  if (dataset.size() != 2 || dataset[0] != "DATASET" || dataset[1] != "UNSTRUCTURED_GRID") {
    text.Fail("the data set must be DATASET UNSTRUCTURED_GRID");
  }
  std::uint64_t points = 0;
  bool havePoints = false;
  std::vector<std::uint64_t> connectivity;
  std::vector<std::uint64_t> ends;
  std::vector<std::uint64_t> types;
  bool haveCells = false;
  bool haveTypes = false;
  TokenStream stream(text);
  while (text.NextLine()) {
    const auto tokens = text.Tokens();
    if (tokens[0] == "POINTS" && !havePoints) {
      if (tokens.size() != 3) {
        text.Fail("POINTS takes a count and a data type");
      }
      points = text.Unsigned(tokens[1], "point count");
      // The count comes from the file, so it is checked before Reserve acts on it. The 6 matches
      // the shortest point, three one-digit coordinates each with a separator, as in "0 0 0" and a
      // line end.
      text.CheckCount(points, 6, "points");
      mesh.Reserve(points, 0);
      for (std::uint64_t p = 0; p < points; ++p) {
        HexMesh::Point position{};
        for (double& value : position) {
          value = text.Double(stream.Next("the points end"), "coordinate");
        }
        mesh.AddNode(p, position);
      }
      havePoints = true;
      // The main loop moves on with NextLine, which would silently drop whatever is left of the
      // stream's line. Stopping at a line end also makes the next section's first Next fetch a
      // fresh line.
      if (!stream.LineDone()) {
        text.Fail("more values than the POINTS announced");
      }
    } else if (tokens[0] == "CELLS" && !haveCells) {
      if (tokens.size() != 3) {
        text.Fail("CELLS takes a cell count and a value count");
      }
      const std::uint64_t cells = text.Unsigned(tokens[1], "cell count");
      const std::uint64_t values = text.Unsigned(tokens[2], "value count");
      text.CheckCount(values, 2, "cell values");
      // Each cell spends at least one value on its own size, so a larger cell count is impossible.
      // The test also keeps values - cells below from wrapping.
      if (cells > values) {
        text.Fail("CELLS announces more cells than values");
      }
      // The values less one size entry per cell are the point indices: "CELLS 2 18" announces two
      // hexahedra with 18 - 2 = 16 indices.
      connectivity.reserve(values - cells);
      ends.reserve(cells);
      std::uint64_t read = 0;
      for (std::uint64_t c = 0; c < cells; ++c) {
        const std::uint64_t size = text.Unsigned(stream.Next("the cells end"), "cell size");
        // The 1 is the size entry itself, so two hexahedra bring the total to 9 and then 18. The
        // total is compared before the cell's indices are read.
        read += 1 + size;
        if (read > values) {
          text.Fail("cell " + std::to_string(c) + " runs past the " + std::to_string(values) +
                    " values CELLS announced");
        }
        for (std::uint64_t k = 0; k < size; ++k) {
          connectivity.push_back(text.Unsigned(stream.Next("the cells end"), "point index"));
        }
        // Taken after the indices are appended, this is one past the cell's last entry. It turns
        // the legacy size-prefixed form into the offsets AddCells expects.
        ends.push_back(connectivity.size());
      }
      haveCells = true;
      if (!stream.LineDone()) {
        text.Fail("more values than the CELLS announced");
      }
    } else if (tokens[0] == "CELL_TYPES" && !haveTypes) {
      if (tokens.size() != 2) {
        text.Fail("CELL_TYPES takes a count");
      }
      const std::uint64_t count = text.Unsigned(tokens[1], "cell type count");
      // Compares with the cells already read, so CELLS has to come before a CELL_TYPES that counts
      // any. The match also gives AddCells an end for every type.
      if (count != ends.size()) {
        text.Fail("CELL_TYPES counts " + std::to_string(count) + " cells, CELLS " +
                  std::to_string(ends.size()));
      }
      types.reserve(count);
      for (std::uint64_t c = 0; c < count; ++c) {
        types.push_back(text.Unsigned(stream.Next("the cell types end"), "cell type"));
      }
      haveTypes = true;
      if (!stream.LineDone()) {
        text.Fail("more values than the CELL_TYPES announced");
      }
    } else if (tokens[0] == "OFFSETS" || tokens[0] == "CONNECTIVITY") {
      text.Fail("VTK 5 cell arrays (OFFSETS, CONNECTIVITY) are not read: save the mesh as "
                "legacy version 4.2 or earlier");
    } else if (tokens[0] == "POINT_DATA" || tokens[0] == "CELL_DATA") {
      // Attribute data plays no part in the mesh, so reading stops here; a required section placed
      // after it counts as lacking.
      break;
    }
  }
  // Flags are tested rather than counts, so a section that announces zero entries still counts as
  // present.
  if (!havePoints || !haveCells || !haveTypes) {
    text.FailFile("the file lacks its POINTS, CELLS or CELL_TYPES");
  }
  AddCells(text, mesh, connectivity, ends, types);
  return mesh.Finish();
}

namespace {

// Minimal reading of the XML file: elements found by their opening tag, attributes by name.
class XmlText {
public:
  // Keeps references, not copies: both strings must outlive this object, and the views that Tag
  // returns point into the same bytes.
  XmlText(const std::string& bytes, const std::string& source) : Bytes(bytes), Source(source) {}

  // The position of the next element <name ...> at or after from, npos when none.
  std::size_t Find(const std::string& name, std::size_t from) const {
    std::size_t at = from;
    while ((at = Bytes.find("<" + name, at)) != std::string::npos) {
      // The character after the name must end it, so a longer name that merely begins with this
      // one is passed over. Closing tags do not match either, since a slash follows their opening
      // bracket.
      const char after = at + 1 + name.size() < Bytes.size() ? Bytes[at + 1 + name.size()] : '\0';
      if (after == ' ' || after == '>' || after == '\t' || after == '\n' || after == '\r' ||
          after == '/') {
        return at;
      }
      at += name.size();
    }
    return std::string::npos;
  }
  // The opening tag at position at, to its '>'.
  std::string_view Tag(std::size_t at) const {
    const std::size_t end = Bytes.find('>', at);
    if (end == std::string::npos) {
      Fail("an element's tag is not closed");
    }
    return std::string_view(Bytes).substr(at, end - at + 1);
  }
  // The attribute's value in a tag, empty when absent.
  static std::string Attribute(std::string_view tag, const std::string& name) {
    std::size_t at = 0;
    while ((at = tag.find(name + "=\"", at)) != std::string_view::npos) {
      // Whitespace must stand before the name, otherwise a search for type would stop inside
      // header_type.
      if (at > 0 && (tag[at - 1] == ' ' || tag[at - 1] == '\t' || tag[at - 1] == '\n' ||
                     tag[at - 1] == '\r')) {
        const std::size_t start = at + name.size() + 2;
        const std::size_t end = tag.find('"', start);
        return std::string(tag.substr(start, end - start));
      }
      at += name.size();
    }
    return {};
  }
  // The values of the DataArray at position at, which must be ASCII, at most limit of them.
  template <class Convert>
  void Values(std::size_t at, std::uint64_t limit, const char* what, Convert convert) const {
    const std::string_view tag = Tag(at);
    const std::string format = Attribute(tag, "format");
    if (format != "ascii") {
      Fail(std::string("the ") + what + " array is " +
           (format.empty() ? "without a format" : format) +
           ", not ascii: save the mesh with ASCII data arrays");
    }
    const std::size_t start = at + tag.size();
    const std::size_t end = Bytes.find("</DataArray>", start);
    if (end == std::string::npos) {
      Fail(std::string("the ") + what + " array is not closed");
    }
    std::size_t p = start;
    std::uint64_t count = 0;
    while (p < end) {
      while (p < end &&
             (Bytes[p] == ' ' || Bytes[p] == '\n' || Bytes[p] == '\r' || Bytes[p] == '\t')) {
        ++p;
      }
      // The opening bracket is among the stops so that a last value written directly against the
      // closing tag, as in "7</DataArray>", ends at the 7.
      const std::size_t q = Bytes.find_first_of(" \n\r\t<", p);
      if (p >= end) {
        break;
      }
      // Tested before convert runs, so the caller's list cannot grow past limit. Too few values
      // are not noticed here; callers with an exact count compare sizes afterwards.
      if (++count > limit) {
        Fail(std::string("the ") + what + " array holds more values than announced");
      }
      convert(std::string_view(Bytes).substr(p, q - p), count - 1);
      p = q;
    }
  }
  [[noreturn]] void Fail(const std::string& what) const { throw DesignError(Source + ": " + what); }
  const std::string& Bytes;
  const std::string& Source;
};

std::uint64_t CountAttribute(const XmlText& xml, std::string_view tag, const char* name) {
  std::uint64_t value = 0;
  // A missing attribute arrives as an empty string, which is why one message covers both absence
  // and bad digits.
  if (!MeshText::ToUnsigned(XmlText::Attribute(tag, name), value)) {
    xml.Fail(std::string("the Piece's ") + name + " is missing or not a whole number");
  }
  return value;
}

} // namespace

HexMesh VtkMeshParser::ParseXml(const std::string& bytes, const std::string& source) {
  const XmlText xml(bytes, source);
  const std::size_t grid = xml.Find("VTKFile", 0);
  if (grid == std::string::npos ||
      XmlText::Attribute(xml.Tag(grid), "type") != "UnstructuredGrid") {
    xml.Fail("not a VTK XML unstructured grid (no <VTKFile type=\"UnstructuredGrid\">)");
  }
  if (xml.Find("AppendedData", 0) != std::string::npos) {
    xml.Fail("appended data arrays are not read: save the mesh with ASCII data arrays");
  }
  const std::size_t piece = xml.Find("Piece", grid);
  if (piece == std::string::npos) {
    xml.Fail("the grid has no Piece");
  }
  const std::uint64_t points = CountAttribute(xml, xml.Tag(piece), "NumberOfPoints");
  const std::uint64_t cells = CountAttribute(xml, xml.Tag(piece), "NumberOfCells");
  // A point needs at least six bytes, and a cell at least four for its offset and type, each a
  // digit and a separator. A 600-byte file can thus announce at most 100 points. The bound also
  // keeps points * 3 from overflowing and limits the reservations below.
  if (points > bytes.size() / 6 || cells > bytes.size() / 4) {
    xml.Fail("the Piece announces more points or cells than the file's bytes can hold");
  }
  // Both searches start at the Piece, so Points and Cells may come in either order.
  const std::size_t pointsAt = xml.Find("Points", piece);
  const std::size_t cellsAt = xml.Find("Cells", piece);
  if (pointsAt == std::string::npos || cellsAt == std::string::npos) {
    xml.Fail("the Piece lacks its Points or its Cells");
  }
  HexMeshBuilder mesh(source);
  mesh.Reserve(points, 0);
  const std::size_t pointArray = xml.Find("DataArray", pointsAt);
  if (pointArray == std::string::npos) {
    xml.Fail("the Points have no DataArray");
  }
  std::vector<double> coordinates;
  coordinates.reserve(points * 3);
  xml.Values(pointArray, points * 3, "points", [&](std::string_view token, std::uint64_t) {
    double value = 0.0;
    if (!MeshText::ToDouble(token, value)) {
      xml.Fail("point coordinate '" + std::string(token.substr(0, 40)) +
               "' is not a finite number");
    }
    coordinates.push_back(value);
  });
  // Values has only enforced the upper limit, so this catches a short array before the loop below
  // indexes three entries per point.
  if (coordinates.size() != points * 3) {
    xml.Fail("the points array holds " + std::to_string(coordinates.size()) + " values, not " +
             std::to_string(points * 3));
  }
  for (std::uint64_t p = 0; p < points; ++p) {
    mesh.AddNode(p, {coordinates[3 * p], coordinates[3 * p + 1], coordinates[3 * p + 2]});
  }
  coordinates = {};
  std::vector<std::uint64_t> arrays[3];
  const char* names[3] = {"connectivity", "offsets", "types"};
  // The file announces no length for connectivity, so its limit is what the bytes could hold at
  // two per value. The other two hold one value per cell.
  const std::uint64_t limits[3] = {bytes.size() / 2, cells, cells};
  for (int k = 0; k < 3; ++k) {
    // Each array is searched for from the start of Cells again, so the three may appear in any
    // order.
    std::size_t at = cellsAt;
    while ((at = xml.Find("DataArray", at)) != std::string::npos &&
           XmlText::Attribute(xml.Tag(at), "Name") != names[k]) {
      // Steps off the tag just rejected; without it Find would return the same position for ever.
      ++at;
    }
    if (at == std::string::npos) {
      xml.Fail(std::string("the Cells have no ") + names[k] + " array");
    }
    xml.Values(at, limits[k], names[k], [&](std::string_view token, std::uint64_t) {
      std::uint64_t value = 0;
      if (!MeshText::ToUnsigned(token, value)) {
        xml.Fail(std::string(names[k]) + " value '" + std::string(token.substr(0, 40)) +
                 "' is not a whole number");
      }
      arrays[k].push_back(value);
    });
  }
  // AddCells indexes the offsets by the types' count, so both lengths must be settled before it is
  // called.
  if (arrays[1].size() != cells || arrays[2].size() != cells) {
    xml.Fail("the offsets and types arrays must hold one value per cell (" + std::to_string(cells) +
             ")");
  }
  // Nothing is parsed through this MeshText; it is there for AddCells to report failures with.
  const MeshText text(bytes, source);
  AddCells(text, mesh, arrays[0], arrays[1], arrays[2]);
  return mesh.Finish();
}

} // namespace LatticeDesign
