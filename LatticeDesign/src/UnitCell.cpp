/*
 * Describes a lattice's repeating cell as nodes on whole steps of a unit cube, from 0 to the
 * denominator along each axis, and beams as pairs of node indices. Whole steps make positions and
 * distances exact to compare, which the built-in cells and the test for repeated nodes rely on. A
 * cell comes either from a built-in name, its beams found by joining nodes at one squared
 * distance, or from JSON, its fractional coordinates first brought to a common denominator. Both
 * ways end in the constructor, which throws a DesignError for nodes or beams that break its rules.
 */
#include "UnitCell.h"

#include "DesignError.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace LatticeDesign {

namespace {

using Position = std::array<std::int32_t, 3>;

std::int32_t SquaredDistance(const Position& a, const Position& b) {
  std::int32_t sum = 0;
  for (int axis = 0; axis < 3; ++axis) {
    const std::int32_t delta = a[axis] - b[axis];
    sum += delta * delta;
  }
  return sum;
}

// The cell whose beams join every pair of nodes at the given squared distance (in steps) that
// accept() lets through, the lower index first.
template <class Accept>
UnitCell NeighbourCell(const std::string& name, std::int32_t denominator,
                       const std::vector<Position>& positions, std::int32_t squaredDistance,
                       Accept accept) {
  std::vector<UnitCell::Node> nodes;
  nodes.reserve(positions.size());
  for (const Position& position : positions) {
    nodes.push_back(UnitCell::Node{position, std::nullopt});
  }
  std::vector<UnitCell::Beam> beams;
  // Starting b after a yields each pair once and no node joined to itself, as the constructor
  // demands. accept() gets indices in the order of positions, so that order matters to a caller
  // that tests them.
  for (std::uint32_t a = 0; a < positions.size(); ++a) {
    for (std::uint32_t b = a + 1; b < positions.size(); ++b) {
      if (SquaredDistance(positions[a], positions[b]) == squaredDistance && accept(a, b)) {
        beams.push_back(UnitCell::Beam{a, b});
      }
    }
  }
  return UnitCell(name, denominator, std::move(nodes), std::move(beams));
}

// The eight corners of a cube of edge d, corner c at (c & 1, (c >> 1) & 1, (c >> 2) & 1) x d.
std::vector<Position> Corners(std::int32_t d) {
  std::vector<Position> corners;
  corners.reserve(8);
  for (std::int32_t c = 0; c < 8; ++c) {
    // Bit 0 of c selects x, bit 1 y and bit 2 z: c = 5 gives (d, 0, d).
    corners.push_back({(c & 1) * d, ((c >> 1) & 1) * d, ((c >> 2) & 1) * d});
  }
  return corners;
}

// The six face centres of a cube of edge 2 (x = 0, x = 2, y = 0, y = 2, z = 0, z = 2).
std::vector<Position> FaceCentres() {
  std::vector<Position> centres;
  for (std::int32_t face = 0; face < 6; ++face) {
    Position centre{1, 1, 1};
    // face / 2 is the axis and face % 2 the side: face 3 sets y to 2 and gives (1, 2, 1).
    centre[static_cast<std::size_t>(face / 2)] = (face % 2) * 2;
    centres.push_back(centre);
  }
  return centres;
}

// The fcc cell tells corners from centres by index alone, so the corners must stay in front.
std::vector<Position> FaceCentredPositions() {
  std::vector<Position> positions = Corners(2);
  const std::vector<Position> centres = FaceCentres();
  positions.insert(positions.end(), centres.begin(), centres.end());
  return positions;
}

UnitCell Diamond() {
  // In quarters: the four corners and six face centres of one face-centred sublattice, and the
  // four nodes of the other inside the cell; each inner node has its 4 neighbours at (+-1)^3.
  std::vector<Position> positions = {{0, 0, 0}, {4, 4, 0}, {4, 0, 4}, {0, 4, 4}};
  for (std::int32_t face = 0; face < 6; ++face) {
    Position centre{2, 2, 2};
    centre[static_cast<std::size_t>(face / 2)] = (face % 2) * 4;
    positions.push_back(centre);
  }
  const std::vector<Position> inner = {{1, 1, 1}, {3, 3, 1}, {3, 1, 3}, {1, 3, 3}};
  positions.insert(positions.end(), inner.begin(), inner.end());
  // Outer nodes have even coordinates and inner ones odd, so a squared distance of 3 joins only an
  // outer node to an inner one: 4 inner nodes with 4 neighbours each give 16 beams. The other four
  // cube corners, such as (4, 4, 4), have no inner node that near and would be left without beams,
  // so they are not listed.
  return NeighbourCell("diamond", 4, positions, 3,
                       [](std::uint32_t, std::uint32_t) { return true; });
}

UnitCell Kelvin() {
  // In quarters: the centre (2, 2, 2) plus every permutation of (0, +-1, +-2); its edges join
  // the vertices sqrt(2) quarters apart.
  std::vector<Position> positions;
  const std::int32_t permutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2},
                                           {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (const auto& permutation : permutations) {
    for (std::int32_t one : {-1, 1}) {
      for (std::int32_t two : {-2, 2}) {
        const std::int32_t offsets[3] = {0, one, two};
        Position position{};
        for (int axis = 0; axis < 3; ++axis) {
          // Entry axis of the permutation says which coordinate takes offset axis: {2, 0, 1} with
          // offsets (0, -1, 2) gives (1, 4, 2). The three offsets differ in size, so the 6 x 2 x 2
          // = 24 positions are distinct.
          position[static_cast<std::size_t>(permutation[axis])] = 2 + offsets[axis];
        }
        positions.push_back(position);
      }
    }
  }
  // Sorted, the node numbering depends on the positions alone and not on the order of the table or
  // the loops.
  std::sort(positions.begin(), positions.end());
  // Each vertex has three neighbours at squared distance 2: from the offset (0, 1, 2) they are (0,
  // 2, 1), (1, 0, 2) and (-1, 0, 2). The 24 nodes thus get 36 beams.
  return NeighbourCell("kelvin", 4, positions, 2,
                       [](std::uint32_t, std::uint32_t) { return true; });
}

// Gives the position as fractions of the cube, so step 1 of 4 reads 0.25. It divides by the
// denominator, which the constructor has therefore tested before calling it.
std::string PositionText(const UnitCell& cell, const Position& position) {
  std::ostringstream text;
  text << '(';
  for (int axis = 0; axis < 3; ++axis) {
    text << (axis > 0 ? ", " : "")
         << static_cast<double>(position[static_cast<std::size_t>(axis)]) / cell.Denominator();
  }
  text << ')';
  return text.str();
}

std::string BeamText(std::size_t index, const UnitCell::Beam& beam) {
  return "beam " + std::to_string(index) + " (nodes " + std::to_string(beam.Start) + " and " +
         std::to_string(beam.End) + ")";
}

// The smallest denominator up to MaxDenominator on whose steps every coordinate lies.
constexpr std::int32_t MaxDenominator = 1000;
constexpr double FractionTolerance = 1e-9;

bool OnSteps(const std::vector<double>& coordinates, std::int32_t denominator) {
  return std::all_of(coordinates.begin(), coordinates.end(), [&](double value) {
    const double scaled = value * denominator;
    // Multiplying by the denominator scales the input's error as well, so the tolerance grows with
    // it and stays 1e-9 of the cell's edge. 0.333 fails on thirds, since 0.999 is 0.001 off a
    // whole step. An empty list passes at once, so a cell without nodes gets the denominator 1.
    return std::fabs(scaled - std::round(scaled)) <= FractionTolerance * denominator;
  });
}

// The name as one line of printable text: backslashes, controls and DEL written as C escapes
// (\n, \t, \x1b, ...), other bytes as they are.
std::string Printable(std::string name) {
  const bool plain = std::all_of(name.begin(), name.end(), [](char c) {
    // As unsigned, the bytes from 0x80 up that make up UTF-8 characters do not fall below 0x20
    // where char is signed.
    const auto byte = static_cast<unsigned char>(c);
    return c != '\\' && byte >= 0x20 && byte != 0x7F;
  });
  if (plain) {
    return name;
  }
  std::string text;
  text.reserve(name.size());
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    // Doubled, so that a backslash followed by n in the name stays distinct from an escaped line
    // break.
    if (c == '\\') {
      text += "\\\\";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\t') {
      text += "\\t";
    } else if (c == '\r') {
      text += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      static const char digits[] = "0123456789abcdef";
      text += "\\x";
      // The high four bits come first, then the low four: 0x7F takes digits 7 and 15 and reads
      // \x7f.
      text += digits[byte >> 4];
      text += digits[byte & 15];
    } else {
      text += c;
    }
  }
  return text;
}

} // namespace

// Checks the nodes before the beams and throws at the first fault. The checks read the members,
// not the parameters, which have been moved from by then.
UnitCell::UnitCell(std::string name, std::int32_t denominator, std::vector<Node> nodes,
                   std::vector<Beam> beams)
    : CellName(Printable(std::move(name))), Steps(denominator), CellNodes(std::move(nodes)),
      CellBeams(std::move(beams)) {
  const std::string where = "cell " + CellName + ": ";
  if (Steps <= 0) {
    throw DesignError(where + "the denominator must be positive");
  }
  std::map<Position, std::size_t> seen;
  for (std::size_t index = 0; index < CellNodes.size(); ++index) {
    const Node& node = CellNodes[index];
    const bool inside =
        std::all_of(node.Position.begin(), node.Position.end(),
                    [&](std::int32_t value) { return value >= 0 && value <= Steps; });
    if (!inside) {
      throw DesignError(where + "node " + std::to_string(index) + " at " +
                        PositionText(*this, node.Position) + " lies outside the unit cube");
    }
    // emplace keeps the entry already there and returns it, so the message can name the earlier
    // node.
    const auto entered = seen.emplace(node.Position, index);
    if (!entered.second) {
      throw DesignError(where + "node " + std::to_string(index) + " repeats the position of node " +
                        std::to_string(entered.first->second));
    }
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // too; infinity passes the first half and is caught by isfinite. A node without a radius is
    // accepted.
    if (node.Radius && !(*node.Radius > 0.0 && std::isfinite(*node.Radius))) {
      throw DesignError(where + "node " + std::to_string(index) +
                        " has a radius that is not a positive number");
    }
  }
  std::map<std::pair<std::uint32_t, std::uint32_t>, std::size_t> joined;
  for (std::size_t index = 0; index < CellBeams.size(); ++index) {
    const Beam& beam = CellBeams[index];
    if (beam.Start >= CellNodes.size() || beam.End >= CellNodes.size()) {
      throw DesignError(where + BeamText(index, beam) +
                        " names a node the cell does not have (it has " +
                        std::to_string(CellNodes.size()) + ")");
    }
    if (beam.Start == beam.End) {
      throw DesignError(where + BeamText(index, beam) + " joins a node to itself");
    }
    // Ordering the ends makes a beam from 3 to 1 a repeat of one from 1 to 3. minmax returns
    // references, here to members of the beam, which outlive the call.
    const auto entered = joined.emplace(std::minmax(beam.Start, beam.End), index);
    if (!entered.second) {
      throw DesignError(where + BeamText(index, beam) + " repeats beam " +
                        std::to_string(entered.first->second));
    }
  }
}

// Each name here needs its branch in BuiltIn; the message for an unknown name spells the list out
// separately, so a new cell has to be entered in all three places.
const std::vector<std::string>& UnitCell::BuiltInNames() {
  static const std::vector<std::string> names = {"cubic", "bcc",     "fcc",
                                                 "octet", "diamond", "kelvin"};
  return names;
}

UnitCell UnitCell::BuiltIn(const std::string& name) {
  const auto always = [](std::uint32_t, std::uint32_t) { return true; };
  if (name == "cubic") {
    // Corners one step apart differ in a single coordinate: the 12 edges of the cube.
    return NeighbourCell(name, 1, Corners(1), 1, always);
  }
  if (name == "bcc") {
    std::vector<Position> positions = Corners(2);
    positions.push_back({1, 1, 1});
    // In halves, the centre is at squared distance 3 from each corner, while two corners are at 4,
    // 8 or 12: 8 beams, all through the centre.
    return NeighbourCell(name, 2, positions, 3, always);
  }
  // In halves, a corner and the centre of a face it lies on are at squared distance 2, which gives
  // 4 beams on each of 6 faces. Centres of adjacent faces are just as far apart; accept() drops
  // those pairs, as their lower index is 8 or more.
  if (name == "fcc") {
    // Corners come first (indices 0 to 7): the half face diagonals join a corner to a centre.
    return NeighbourCell(name, 2, FaceCentredPositions(), 2,
                         [](std::uint32_t a, std::uint32_t) { return a < 8; });
  }
  if (name == "octet") {
    // With nothing filtered out, the 12 pairs of adjacent face centres join the 24 half diagonals:
    // 36 beams.
    return NeighbourCell(name, 2, FaceCentredPositions(), 2, always);
  }
  if (name == "diamond") {
    return Diamond();
  }
  if (name == "kelvin") {
    return Kelvin();
  }
  throw DesignError("unknown cell '" + name + "': use cubic, bcc, fcc, octet, diamond or kelvin");
}

// True when all three coordinates lie at an end of the cube, so edge midpoints and face centres do
// not count. at() throws std::out_of_range for an index past the nodes.
bool UnitCell::IsCorner(std::uint32_t node) const {
  const Position& position = CellNodes.at(node).Position;
  return std::all_of(position.begin(), position.end(),
                     [&](std::int32_t value) { return value == 0 || value == Steps; });
}

// Checks the form of the JSON here and leaves the rules about the cell itself, such as repeated
// nodes or radii that are not positive, to the constructor. Coordinates must all be read before
// the denominator can be chosen, and nodes can be placed on steps only after that.
UnitCell UnitCell::FromJson(const std::string& text, const std::string& source) {
  const std::string where = source + ": ";
  nlohmann::json document;
  // parse_error, which knows its byte, must be caught before its base class, or the general
  // handler would take both.
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& error) {
    throw DesignError(where + "not valid JSON (at byte " + std::to_string(error.byte) + ")");
  } catch (const nlohmann::json::exception&) {
    // A number beyond a double's range is refused while parsing, as out_of_range.
    throw DesignError(where + "not valid JSON (a number out of range)");
  }
  if (!document.is_object()) {
    throw DesignError(where + "a cell is a JSON object with \"nodes\" and \"beams\"");
  }
  // The pointer leads into document and is null for an absent key, which lets optional members be
  // told from those of the wrong type.
  const auto member = [&](const char* key) -> const nlohmann::json* {
    const auto found = document.find(key);
    return found == document.end() ? nullptr : &*found;
  };
  const nlohmann::json* nodesJson = member("nodes");
  const nlohmann::json* beamsJson = member("beams");
  if (nodesJson == nullptr || !nodesJson->is_array() || beamsJson == nullptr ||
      !beamsJson->is_array()) {
    throw DesignError(where + "a cell needs a \"nodes\" array and a \"beams\" array");
  }
  std::string name = "custom";
  if (const nlohmann::json* nameJson = member("name")) {
    if (!nameJson->is_string()) {
      throw DesignError(where + "\"name\" must be a string");
    }
    name = nameJson->get<std::string>();
  }

  std::vector<double> coordinates;
  for (std::size_t index = 0; index < nodesJson->size(); ++index) {
    const nlohmann::json& node = (*nodesJson)[index];
    if (!node.is_array() || node.size() != 3 ||
        !std::all_of(node.begin(), node.end(),
                     [](const nlohmann::json& v) { return v.is_number(); })) {
      throw DesignError(where + "node " + std::to_string(index) +
                        " must be three numbers [x, y, z]");
    }
    for (const nlohmann::json& value : node) {
      const double coordinate = value.get<double>();
      // The tolerance admits rounding noise just outside the cube: 1.0000000005 passes here and is
      // rounded to the last step below, so the constructor still sees it inside.
      if (!(coordinate >= -FractionTolerance && coordinate <= 1.0 + FractionTolerance)) {
        // Named through the beams that use it, where there is one.
        for (std::size_t b = 0; b < beamsJson->size(); ++b) {
          const nlohmann::json& beam = (*beamsJson)[b];
          // The beams have not been validated yet, so each one's form is tested before its indices
          // are read, and malformed ones are passed over.
          if (beam.is_array() && beam.size() == 2 && beam[0].is_number_unsigned() &&
              beam[1].is_number_unsigned() &&
              (beam[0].get<std::size_t>() == index || beam[1].get<std::size_t>() == index)) {
            throw DesignError(
                where +
                BeamText(b, Beam{beam[0].get<std::uint32_t>(), beam[1].get<std::uint32_t>()}) +
                " leaves the unit cube: node " + std::to_string(index) + " has the coordinate " +
                std::to_string(coordinate));
          }
        }
        throw DesignError(where + "node " + std::to_string(index) + " has the coordinate " +
                          std::to_string(coordinate) + ", outside the unit cube");
      }
      coordinates.push_back(coordinate);
    }
  }
  std::int32_t denominator = 1;
  // Counting up finds the smallest denominator that suits all coordinates together: 0.5 and 0.25
  // stop at 4, as steps 2 and 1. Thirds need about nine digits to be recognised; 0.3333 fits no
  // denominator up to the bound.
  while (denominator <= MaxDenominator && !OnSteps(coordinates, denominator)) {
    ++denominator;
  }
  // The loop ends one past the bound when nothing fits.
  if (denominator > MaxDenominator) {
    throw DesignError(where + "the node coordinates are not fractions k / D with one D up to " +
                      std::to_string(MaxDenominator));
  }

  std::vector<double> radii;
  if (const nlohmann::json* radiiJson = member("radii")) {
    if (!radiiJson->is_array() || radiiJson->size() != nodesJson->size() ||
        !std::all_of(radiiJson->begin(), radiiJson->end(),
                     [](const nlohmann::json& v) { return v.is_number(); })) {
      throw DesignError(where + "\"radii\" must be one number per node");
    }
    for (const nlohmann::json& radius : *radiiJson) {
      radii.push_back(radius.get<double>());
    }
  }
  std::vector<Node> nodes;
  for (std::size_t index = 0; index < nodesJson->size(); ++index) {
    Node node;
    for (std::size_t axis = 0; axis < 3; ++axis) {
      // coordinates is flat, three per node, so node 2 starts at entry 6. Rounding is needed
      // because a product can fall just short of its step: 0.29 x 100 comes out slightly below 29,
      // and a plain cast would give 28.
      node.Position[axis] =
          static_cast<std::int32_t>(std::lround(coordinates[index * 3 + axis] * denominator));
    }
    // Without a "radii" member the list is empty and the nodes keep no radius of their own.
    if (!radii.empty()) {
      node.Radius = radii[index];
    }
    nodes.push_back(node);
  }
  std::vector<Beam> beams;
  for (std::size_t index = 0; index < beamsJson->size(); ++index) {
    const nlohmann::json& beam = (*beamsJson)[index];
    // Negative and fractional numbers are not unsigned and fail here. The bound is tested on 64
    // bits before narrowing, or 4294967296 would wrap to 0 and name the first node. Whether the
    // node exists is left to the constructor.
    if (!beam.is_array() || beam.size() != 2 || !beam[0].is_number_unsigned() ||
        !beam[1].is_number_unsigned() || beam[0].get<std::uint64_t>() > 0xFFFFFFFFu ||
        beam[1].get<std::uint64_t>() > 0xFFFFFFFFu) {
      throw DesignError(where + "beam " + std::to_string(index) +
                        " must be two node indices [a, b] counted from 0");
    }
    beams.push_back(Beam{beam[0].get<std::uint32_t>(), beam[1].get<std::uint32_t>()});
  }
  try {
    return UnitCell(name, denominator, std::move(nodes), std::move(beams));
  } catch (const DesignError& error) {
    // Puts the source in front of the constructor's message, which by itself names only the cell.
    throw DesignError(where + error.what());
  }
}

UnitCell UnitCell::FromFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  // Some platforms let a folder be opened as a stream and fail only on reading, so it is tested
  // first for a clearer message. If the status cannot be had, opening the file decides.
  if (!error && std::filesystem::is_directory(status)) {
    throw DesignError("cannot read the cell file " + path + ": it is a folder");
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    throw DesignError("cannot read the cell file " + path);
  }
  // A cell is a few nodes and beams: read one byte past the bound, so that a larger file, a
  // device or an endless pipe is refused without reading it all.
  std::string contents(CellFileByteLimit + 1, '\0');
  file.read(contents.data(), static_cast<std::streamsize>(contents.size()));
  // A file shorter than the buffer sets the end and fail bits, which is the normal case here; only
  // the bad bit means that reading itself went wrong.
  if (file.bad()) {
    throw DesignError("cannot read the cell file " + path);
  }
  // Cuts off the unused zero bytes, which the JSON parser would otherwise meet after the text. An
  // empty file becomes an empty string, which FromJson refuses as invalid JSON.
  contents.resize(static_cast<std::size_t>(file.gcount()));
  // Only the one extra byte can exceed the limit, so a file of exactly that size is still
  // accepted.
  if (contents.size() > CellFileByteLimit) {
    throw DesignError("the cell file " + path + " is larger than " +
                      std::to_string(CellFileByteLimit / (1 << 20)) +
                      " MB, far more than a unit cell takes");
  }
  return FromJson(contents, path);
}

} // namespace LatticeDesign
