/*
 * Reads an ASCII Gmsh mesh line by line and hands its nodes and elements to a HexMeshBuilder,
 * whose Finish makes the HexMesh. Parse checks the format block first, because the version found
 * there picks the pair of readers for the node and element sections. Both pairs meet in AddNode
 * and AddElement, so either format gets the same numbering and node count checks. All readers
 * share one MeshText and its current line: a reader starts on its section's opening line and stops
 * on the closing one, where Parse goes on. The two sections may come in either order, since node
 * numbers are looked up only in Finish.
 */
#include "GmshMeshParser.h"

#include "HexMeshBuilder.h"
#include "MeshText.h"

#include <array>
#include <string_view>

namespace LatticeDesign {

namespace {

// Gmsh's element types up to 19: their kind's name and node count.
struct ElementType {
  const char* Kind;
  // 0 means no count is known, and AddElement then leaves the count unchecked.
  std::uint32_t Nodes;
};
// The position in the table is Gmsh's type number, so entries must keep their order; entry 0 only
// fills the gap, as Gmsh numbers its types from 1.
constexpr ElementType ElementTypes[] = {
    {"", 0},
    {"line", 2},
    {"triangle", 3},
    {"quadrangle", 4},
    {"tetrahedron", 4},
    {"hexahedron", 8},
    {"prism", 6},
    {"pyramid", 5},
    {"3-node line", 3},
    {"6-node triangle", 6},
    {"9-node quadrangle", 9},
    {"10-node tetrahedron", 10},
    {"27-node hexahedron", 27},
    {"18-node prism", 18},
    {"14-node pyramid", 14},
    {"point", 1},
    {"8-node quadrangle", 8},
    {"20-node hexahedron", 20},
    {"15-node prism", 15},
    {"13-node pyramid", 13},
};
// The one type that becomes a cell. Higher-order hexahedra, such as type 12 with 27 nodes, are
// only counted by kind.
constexpr std::uint64_t GmshHexahedron = 5;
constexpr std::uint64_t TypeCount = sizeof(ElementTypes) / sizeof(ElementTypes[0]);

// Types past the table (20 and up) are named by their number, so a format 2 file holding them can
// still be read and its elements counted.
std::string OtherKind(std::uint64_t type) {
  return type < TypeCount ? ElementTypes[type].Kind : "element of type " + std::to_string(type);
}

// Skips to the line that ends the section begun by the current line ("$Name" .. "$EndName").
void SkipSection(MeshText& text) {
  // "$Periodic" gives "$EndPeriodic". The name is copied before the loop because NextLine replaces
  // the current line.
  const std::string end = "$End" + std::string(text.Line().substr(1));
  while (text.NextLine()) {
    if (text.Line().substr(0, end.size()) == end) {
      return;
    }
  }
  text.FailFile("the file ends inside its " + std::string(end.substr(4)) + " section");
}

// Called once the announced number of entries has been read, so a line other than the end marker
// means surplus entries. Only the start of the line is compared.
void ExpectEnd(MeshText& text, const char* end) {
  text.RequireLine(end);
  if (text.Line().substr(0, std::string_view(end).size()) != end) {
    text.Fail(std::string("expected ") + end + ", not more entries than the section announced");
  }
}

// Reads three tokens from first on without checking that they exist; callers check the token count
// beforehand. Format 2 passes 1 to step over the node number, format 4.1 passes 0.
HexMesh::Point ReadPoint(const MeshText& text, const std::vector<std::string_view>& tokens,
                         std::size_t first) {
  return {text.Double(tokens[first], "coordinate"), text.Double(tokens[first + 1], "coordinate"),
          text.Double(tokens[first + 2], "coordinate")};
}

// The builder reports a repeated number only by returning false; the error is raised here, where
// the text's current line is known.
void AddNode(MeshText& text, HexMeshBuilder& mesh, std::uint64_t id,
             const HexMesh::Point& position) {
  if (!mesh.AddNode(id, position)) {
    text.Fail("node " + std::to_string(id) + " is defined twice (inconsistent node numbering)");
  }
}

// The tokens from first to the end of the line must all be nodes. A format 2 hexahedron with 2
// tags has 13 tokens and first = 5, which leaves 8. first may not exceed the token count, or the
// unsigned subtraction would wrap.
void AddElement(MeshText& text, HexMeshBuilder& mesh, std::uint64_t number, std::uint64_t type,
                const std::vector<std::string_view>& tokens, std::size_t first) {
  if (type < TypeCount && ElementTypes[type].Nodes > 0 &&
      tokens.size() - first != ElementTypes[type].Nodes) {
    text.Fail("element " + std::to_string(number) + " (" + OtherKind(type) + ") has " +
              std::to_string(tokens.size() - first) + " nodes, not " +
              std::to_string(ElementTypes[type].Nodes));
  }
  if (type == GmshHexahedron) {
    std::array<std::uint64_t, 8> nodes{};
    for (std::size_t c = 0; c < 8; ++c) {
      nodes[c] = text.Unsigned(tokens[first + c], "node number");
    }
    // The corners are still the file's node numbers; whether those nodes exist is tested in
    // Finish.
    mesh.AddHexahedron(number, nodes);
  } else {
    mesh.AddOther(OtherKind(type));
  }
}

void ReadNodes2(MeshText& text, HexMeshBuilder& mesh) {
  text.RequireLine("the node count");
  const std::uint64_t count = text.Unsigned(text.Line(), "node count");
  // Must come before Reserve, which relies on the count being bounded already.
  text.CheckCount(count, 8, "nodes");
  mesh.Reserve(count, 0);
  for (std::uint64_t n = 0; n < count; ++n) {
    text.RequireLine("node " + std::to_string(n + 1) + " of " + std::to_string(count));
    // An early end marker would otherwise be reported as a malformed node line.
    if (text.Line()[0] == '$') {
      text.Fail("the section ends after " + std::to_string(n) + " of the " + std::to_string(count) +
                " nodes it announced");
    }
    const auto tokens = text.Tokens();
    if (tokens.size() != 4) {
      text.Fail("a node line holds its number and x y z, not " + std::to_string(tokens.size()) +
                " values");
    }
    AddNode(text, mesh, text.Unsigned(tokens[0], "node number"), ReadPoint(text, tokens, 1));
  }
  ExpectEnd(text, "$EndNodes");
}

void ReadElements2(MeshText& text, HexMeshBuilder& mesh) {
  text.RequireLine("the element count");
  const std::uint64_t count = text.Unsigned(text.Line(), "element count");
  text.CheckCount(count, 8, "elements");
  for (std::uint64_t e = 0; e < count; ++e) {
    text.RequireLine("element " + std::to_string(e + 1) + " of " + std::to_string(count));
    if (text.Line()[0] == '$') {
      text.Fail("the section ends after " + std::to_string(e) + " of the " + std::to_string(count) +
                " elements it announced");
    }
    const auto tokens = text.Tokens();
    if (tokens.size() < 3) {
      text.Fail("an element line holds its number, type, tag count, tags and nodes");
    }
    const std::uint64_t number = text.Unsigned(tokens[0], "element number");
    const std::uint64_t type = text.Unsigned(tokens[1], "element type");
    const std::uint64_t tags = text.Unsigned(tokens[2], "tag count");
    // At least 3 tokens are present here, so the subtraction cannot wrap, and comparing this way
    // round avoids adding 3 to an arbitrarily large tag count.
    if (tags > tokens.size() - 3) {
      text.Fail("element " + std::to_string(number) + " announces " + std::to_string(tags) +
                " tags, more than its line holds");
    }
    // The tags are stepped over unread: with 2 of them the nodes start at token 5.
    AddElement(text, mesh, number, type, tokens, 3 + static_cast<std::size_t>(tags));
  }
  ExpectEnd(text, "$EndElements");
}

// Moves to the next line and insists on exactly count tokens, so callers can index the result
// without further checks.
std::vector<std::string_view> CountedLine(MeshText& text, std::size_t count, const char* what) {
  text.RequireLine(what);
  auto tokens = text.Tokens();
  if (tokens.size() != count) {
    text.Fail(std::string(what) + " takes " + std::to_string(count) + " values, not " +
              std::to_string(tokens.size()));
  }
  return tokens;
}

void ReadNodes4(MeshText& text, HexMeshBuilder& mesh) {
  // Four values are required, but only the first two, the block and node counts, are used.
  const auto head = CountedLine(text, 4, "the node section's header");
  const std::uint64_t blocks = text.Unsigned(head[0], "block count");
  const std::uint64_t count = text.Unsigned(head[1], "node count");
  text.CheckCount(blocks, 8, "node blocks");
  text.CheckCount(count, 8, "nodes");
  mesh.Reserve(count, 0);
  // Nodes read in the blocks so far. It never exceeds count, which keeps count - read below from
  // wrapping.
  std::uint64_t read = 0;
  std::vector<std::uint64_t> tags;
  for (std::uint64_t b = 0; b < blocks; ++b) {
    const auto block = CountedLine(text, 4, "a node block's header");
    const std::uint64_t dimension = text.Unsigned(block[0], "entity dimension");
    const std::uint64_t parametric = text.Unsigned(block[2], "parametric flag");
    const std::uint64_t inBlock = text.Unsigned(block[3], "node count");
    if (dimension > 3 || parametric > 1) {
      text.Fail("a node block's entity dimension is 0 to 3 and its parametric flag 0 or 1");
    }
    if (inBlock > count - read) {
      text.Fail("the node blocks hold more than the " + std::to_string(count) +
                " nodes the section announced");
    }
    text.CheckCount(inBlock, 16, "nodes");
    // A block lists all its node numbers first and then all their coordinates in the same order,
    // so the numbers are kept until the coordinates arrive.
    tags.clear();
    for (std::uint64_t n = 0; n < inBlock; ++n) {
      tags.push_back(text.Unsigned(CountedLine(text, 1, "a node number")[0], "node number"));
    }
    // Parametric nodes carry one extra value per entity dimension: on a surface (dimension 2) a
    // line has 5 values, of which ReadPoint takes the first 3.
    const std::size_t values = 3 + static_cast<std::size_t>(parametric * dimension);
    for (std::uint64_t n = 0; n < inBlock; ++n) {
      const auto tokens = CountedLine(text, values, "a node's coordinates");
      AddNode(text, mesh, tags[n], ReadPoint(text, tokens, 0));
    }
    read += inBlock;
  }
  if (read != count) {
    text.Fail("the node blocks hold " + std::to_string(read) + " nodes, not the " +
              std::to_string(count) + " the section announced");
  }
  ExpectEnd(text, "$EndNodes");
}

// Here the type stands in the block's header and holds for all of its lines, which carry only a
// number and nodes.
void ReadElements4(MeshText& text, HexMeshBuilder& mesh) {
  const auto head = CountedLine(text, 4, "the element section's header");
  const std::uint64_t blocks = text.Unsigned(head[0], "block count");
  const std::uint64_t count = text.Unsigned(head[1], "element count");
  text.CheckCount(blocks, 8, "element blocks");
  text.CheckCount(count, 4, "elements");
  std::uint64_t read = 0;
  for (std::uint64_t b = 0; b < blocks; ++b) {
    const auto block = CountedLine(text, 4, "an element block's header");
    const std::uint64_t type = text.Unsigned(block[2], "element type");
    const std::uint64_t inBlock = text.Unsigned(block[3], "element count");
    // Unlike format 2, an unknown type is refused, because the table's node count decides how long
    // each line must be.
    if (type == 0 || type >= TypeCount) {
      text.Fail("element type " + std::to_string(type) + " is not one this reader knows");
    }
    if (inBlock > count - read) {
      text.Fail("the element blocks hold more than the " + std::to_string(count) +
                " elements the section announced");
    }
    for (std::uint64_t e = 0; e < inBlock; ++e) {
      const auto tokens =
          CountedLine(text, 1 + ElementTypes[type].Nodes, "an element line (number and nodes)");
      AddElement(text, mesh, text.Unsigned(tokens[0], "element number"), type, tokens, 1);
    }
    read += inBlock;
  }
  if (read != count) {
    text.Fail("the element blocks hold " + std::to_string(read) + " elements, not the " +
              std::to_string(count) + " the section announced");
  }
  ExpectEnd(text, "$EndElements");
}

} // namespace

HexMesh GmshMeshParser::Parse(const std::string& bytes, const std::string& source) {
  MeshText text(bytes, source);
  HexMeshBuilder mesh(source);
  if (!text.NextLine() || text.Line().substr(0, 11) != "$MeshFormat") {
    text.FailFile("not a Gmsh .msh file (it does not start with $MeshFormat)");
  }
  text.RequireLine("the format line");
  const auto format = text.Tokens();
  if (format.size() != 3) {
    text.Fail("the format line holds version, file type and data size");
  }
  // Any 2.x version is taken, but of format 4 only 4.1.
  const bool version2 = format[0].substr(0, 2) == "2.";
  if (!version2 && format[0] != "4.1") {
    text.Fail("Gmsh format " + std::string(format[0].substr(0, 20)) +
              " is not read: save the mesh as format 2 or 4.1");
  }
  if (format[1] != "0") {
    text.Fail("binary .msh files are not read: save the mesh as ASCII");
  }
  ExpectEnd(text, "$EndMeshFormat");
  bool nodes = false;
  bool elements = false;
  while (text.NextLine()) {
    const std::string_view line = text.Line();
    if (line.substr(0, 6) == "$Nodes") {
      if (nodes) {
        text.Fail("a second $Nodes section");
      }
      nodes = true;
      version2 ? ReadNodes2(text, mesh) : ReadNodes4(text, mesh);
    } else if (line.substr(0, 9) == "$Elements") {
      if (elements) {
        text.Fail("a second $Elements section");
      }
      elements = true;
      version2 ? ReadElements2(text, mesh) : ReadElements4(text, mesh);
    } else if (!line.empty() && line[0] == '$') {
      // Sections such as $PhysicalNames or $Entities are passed over; the loop then goes on after
      // their end line.
      SkipSection(text);
    } else {
      text.Fail("expected a section ($Nodes, $Elements, ...)");
    }
  }
  // A section with no entries still counts as present; a mesh left without hexahedra is refused by
  // Finish.
  if (!nodes || !elements) {
    text.FailFile(std::string("the file has no ") + (nodes ? "$Elements" : "$Nodes") + " section");
  }
  return mesh.Finish();
}

} // namespace LatticeDesign
