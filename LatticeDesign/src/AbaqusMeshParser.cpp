/*
 * Reads the text of an Abaqus input file into a HexMesh in one pass. Keyword lines, starting with
 * *, select how the data lines after them are read: as nodes, as elements, or not at all. Both
 * kinds go to a HexMeshBuilder, whose Finish gives the mesh. The element type comes from the
 * keyword line and holds until the next *ELEMENT, so it must be read before the data.
 */
#include "AbaqusMeshParser.h"

#include "HexMeshBuilder.h"
#include "MeshText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

namespace LatticeDesign {

namespace {

// Blanks go from inside the text too, so "*Element, type = C3D8" becomes "*ELEMENT,TYPE=C3D8" and
// can be compared without regard to layout.
std::string Upper(std::string_view text) {
  std::string upper(text);
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  upper.erase(std::remove_if(upper.begin(), upper.end(),
                             [](unsigned char c) { return std::isspace(c) != 0; }),
              upper.end());
  return upper;
}

// The value of KEY=value in a keyword line (upper case, blanks removed), empty when absent.
std::string Parameter(const std::string& keyword, const std::string& key) {
  std::size_t at = 0;
  while ((at = keyword.find(key + "=", at)) != std::string::npos) {
    // Only a match right after a comma is the whole key; one inside a longer name is passed over.
    // In "*ELEMENT,TYPE=C3D8R,ELSET=A" TYPE is found at 9, the value starts at 14 and ends before
    // the comma at 19, giving "C3D8R".
    if (at > 0 && keyword[at - 1] == ',') {
      const std::size_t start = at + key.size() + 1;
      const std::size_t end = keyword.find(',', start);
      return keyword.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }
    at += key.size();
  }
  return {};
}

std::string KindOf(const std::string& type) {
  if (type.rfind("C3D4", 0) == 0 || type.rfind("C3D10", 0) == 0) {
    return "tetrahedron";
  }
  return type.empty() ? "element of no type" : type + " element";
}

// Matches whole names, unlike the prefixes in KindOf, so C3D8R passes while C3D20 is handed to
// AddOther.
bool IsHexahedron(const std::string& type) {
  return type == "C3D8" || type == "C3D8R" || type == "C3D8I" || type == "C3D8H" ||
         type == "C3D8RH" || type == "C3D8IH";
}

} // namespace

HexMesh AbaqusMeshParser::Parse(const std::string& bytes, const std::string& source) {
  MeshText text(bytes, source);
  HexMeshBuilder mesh(source);
  enum class Block { None, Nodes, Elements };
  Block block = Block::None;
  std::string type;
  bool any = false;
  bool more = text.NextLine();
  while (more) {
    const std::string_view line = text.Line();
    // Tested before keywords, since a comment also starts with * and would otherwise end the block
    // it stands in.
    if (line.substr(0, 2) == "**") {
      more = text.NextLine();
      continue;
    }
    if (line[line.find_first_not_of(" \t")] == '*') {
      const std::string keyword = Upper(line);
      block = Block::None;
      // The size or comma test keeps out longer keywords: "*NODE OUTPUT" arrives as "*NODEOUTPUT",
      // with O at index 5.
      if (keyword.rfind("*NODE", 0) == 0 && (keyword.size() == 5 || keyword[5] == ',')) {
        block = Block::Nodes;
        any = true;
      } else if (keyword.rfind("*ELEMENT", 0) == 0 && (keyword.size() == 8 || keyword[8] == ',')) {
        block = Block::Elements;
        type = Parameter(keyword, "TYPE");
        any = true;
      }
      more = text.NextLine();
      continue;
    }
    if (block == Block::None) {
      // Refuses at once when the first line is neither a keyword nor comma-separated; other files
      // without either keyword are refused after the loop.
      if (!any && text.LineNumber() < 2 && line.find(',') == std::string_view::npos) {
        text.Fail("not an Abaqus input file (no *NODE or *ELEMENT keyword)");
      }
      more = text.NextLine();
      continue;
    }
    auto tokens = text.Tokens(",");
    if (block == Block::Nodes) {
      if (tokens.size() < 3 || tokens.size() > 4) {
        text.Fail("a node line holds its number and 2 or 3 coordinates");
      }
      const std::uint64_t id = text.Unsigned(tokens[0], "node number");
      const HexMesh::Point position{
          text.Double(tokens[1], "coordinate"), text.Double(tokens[2], "coordinate"),
          tokens.size() == 4 ? text.Double(tokens[3], "coordinate") : 0.0};
      if (!mesh.AddNode(id, position)) {
        text.Fail("node " + std::to_string(id) + " is defined twice (inconsistent node numbering)");
      }
      more = text.NextLine();
      continue;
    }
    // An element's data line ends in a comma where it goes on in the next line.
    std::vector<std::string> values(tokens.begin(), tokens.end());
    const std::uint64_t first = text.LineNumber();
    // Values gather until a line no longer ends in a comma. The 64-value limit is tested before
    // each further line, which stops a runaway element.
    while (text.Line().find_last_not_of(" \t") != std::string_view::npos &&
           text.Line()[text.Line().find_last_not_of(" \t")] == ',') {
      if (values.size() > 64) {
        text.Fail("an element whose lines go on past 64 values");
      }
      if (!text.NextLine() || text.Line()[text.Line().find_first_not_of(" \t")] == '*') {
        text.Fail("the element begun at line " + std::to_string(first) + " is cut short");
      }
      for (const std::string_view token : text.Tokens(",")) {
        values.emplace_back(token);
      }
    }
    const std::uint64_t number = text.Unsigned(values[0], "element number");
    if (IsHexahedron(type)) {
      // The element number plus 8 nodes, counted over all its lines.
      if (values.size() != 9) {
        text.Fail("element " + std::to_string(number) + " (" + type + ") has " +
                  std::to_string(values.size() - 1) + " nodes, not 8");
      }
      std::array<std::uint64_t, 8> nodes{};
      for (std::size_t c = 0; c < 8; ++c) {
        nodes[c] = text.Unsigned(values[c + 1], "node number");
      }
      mesh.AddHexahedron(number, nodes);
    } else {
      mesh.AddOther(KindOf(type));
    }
    more = text.NextLine();
  }
  if (!any) {
    text.FailFile("not an Abaqus input file (no *NODE or *ELEMENT keyword)");
  }
  return mesh.Finish();
}

} // namespace LatticeDesign
