/*
 * Writes a single HTML page that carries a lattice, optionally a solid and the findings of a
 * check, along with the scripts that display them. Counts and coordinates are checked, and the
 * centre and radius worked out, before the first byte goes out, so input refused there leaves the
 * stream untouched. The numbers travel inside a JSON element as base64 strings, encoded one
 * element at a time straight into the stream. The arrays are parallel: an entry's place in one
 * identifies the same node or beam in the others.
 */
#include "ViewPage.h"

#include "CheckError.h"
#include "CheckRule.h"
#include "EmbeddedScripts.h"

#include "LatticeNBModel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace LatticeCheck {

namespace {

using nlohmann::json;

// The colours of everything but the rules' findings.
constexpr const char* PlainColour = "#9aa7b8";
constexpr const char* SolidColour = "#4363d8";
constexpr const char* Background = "#1e2229";

// Streams bytes as base64, three at a time.
class Base64Writer {
public:
  // The stream is held by reference and must outlive the writer. The destructor writes nothing, so
  // leaving out Finish() loses up to two held bytes.
  explicit Base64Writer(std::ostream& out) : Out(out) {}
  Base64Writer(const Base64Writer&) = delete;
  Base64Writer& operator=(const Base64Writer&) = delete;
  ~Base64Writer() = default;

  void Byte(std::uint8_t byte) {
    Held[Count++] = byte;
    if (Count == 3) {
      Emit();
    }
  }
  // Little-endian, as typed arrays read it on every machine a browser runs on.
  void Word(std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) {
      // The cast keeps the low eight bits of each shift, so 0x01020304 goes out as 04 03 02 01.
      Byte(static_cast<std::uint8_t>(word >> shift));
    }
  }
  void Real(float value) {
    std::uint32_t word = 0;
    // Copying the bytes takes over the float's bit pattern without breaking the aliasing rules;
    // 1.0f becomes 0x3f800000.
    std::memcpy(&word, &value, sizeof word);
    Word(word);
  }
  // Writes the last, padded group.
  void Finish() {
    // When the byte count is a multiple of three nothing is held and no padding is due; an empty
    // array thus becomes an empty string.
    if (Count > 0) {
      Emit();
    }
  }

private:
  void Emit() {
    static const char* const alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Joins up to three bytes into 24 bits, which are then cut into four 6-bit indices. A lone
    // 0xFF gives 0xFF0000, indices 63 and 48, and so "/w==" with its two padding signs.
    const unsigned group = (unsigned{Held[0]} << 16) | (Count > 1 ? unsigned{Held[1]} << 8 : 0U) |
                           (Count > 2 ? unsigned{Held[2]} : 0U);
    char text[4] = {alphabet[(group >> 18) & 63], alphabet[(group >> 12) & 63],
                    Count > 1 ? alphabet[(group >> 6) & 63] : '=',
                    Count > 2 ? alphabet[group & 63] : '='};
    Out.write(text, 4);
    Count = 0;
    Held[0] = Held[1] = Held[2] = 0;
  }

  std::ostream& Out;
  std::uint8_t Held[3] = {0, 0, 0};
  int Count = 0;
};

// Copies the parts as they are, without escaping, so the embedded text must already suit the place
// it is written to.
void WriteText(const EmbeddedText& text, std::ostream& out) {
  for (std::size_t part = 0; part < text.Count; ++part) {
    out << text.Parts[part];
  }
}

// JSON text safe inside a <script> element: no "<" that could close it.
std::string ScriptSafe(const json& value) {
  std::string text = value.dump();
  std::string safe;
  safe.reserve(text.size());
  for (const char c : text) {
    if (c == '<') {
      safe += "\\u003c";
    } else {
      safe += c;
    }
  }
  return safe;
}

// Works in one pass over the input, so the ampersand that an entity brings in is not escaped
// again.
std::string HtmlEscaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
    case '<':
      escaped += "&lt;";
      break;
    case '>':
      escaped += "&gt;";
      break;
    case '&':
      escaped += "&amp;";
      break;
    case '"':
      escaped += "&quot;";
      break;
    default:
      escaped += c;
    }
  }
  return escaped;
}

} // namespace

std::uint64_t ViewPageBytes(std::uint64_t nodes, std::uint64_t beams, std::uint64_t triangles) {
  // Nothing but the fixed scripts is held: the arrays are streamed from the lattice as they are
  // encoded, 4/3 of their bytes in text.
  const std::uint64_t data = nodes * (12 + 4 + 1) + beams * (8 + 8 + 1) + triangles * 36;
  // A node takes 17 bytes (three coordinates, a radius, a flag), a beam 17 (two ends, two radii, a
  // flag) and a triangle 36 (nine floats). For 300 nodes and 300 beams that is 10200 bytes, or
  // 13600 characters; the 4 makes up for the remainder the division drops, and the constant allows
  // for the fixed text.
  return data / 3 * 4 + 4 + 700000;
}

void WriteViewPage(const LatticeNBModel& lattice, const ViewInput& input, std::ostream& out) {
  const std::uint64_t nodes = lattice.NumNodes();
  const std::uint64_t beams = lattice.NumBeams();
  const CheckResult* check = input.Check;
  // The flags are read by beam and node index further down, so a result of another size would be
  // read out of bounds or leave findings out.
  if (check != nullptr && (check->BeamFlags.size() != beams || check->NodeFlags.size() != nodes)) {
    throw CheckError("the check result is not that of this lattice (its counts differ)");
  }
  if (input.SolidTriangles.size() % 9 != 0) {
    throw CheckError("the solid's numbers are not whole triangles (nine numbers each)");
  }
  // The middle of the box goes to the origin, so that single precision keeps the detail of a
  // lattice far from it; the radius of the box's sphere frames the camera.
  double low[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::infinity()};
  // Starting from an inverted, infinite box lets the first point set both bounds.
  double high[3] = {-low[0], -low[1], -low[2]};
  for (std::uint64_t v = 0; v < nodes; ++v) {
    const double at[3] = {lattice[v].X, lattice[v].Y, lattice[v].Z};
    for (int axis = 0; axis < 3; ++axis) {
      // Needed before the bounds are updated: std::min and std::max would skip a NaN here without
      // notice, and an infinity would spoil the middle for every node.
      if (!std::isfinite(at[axis])) {
        throw CheckError("node " + std::to_string(lattice[v].Id) +
                         ": its position is not a finite number");
      }
      low[axis] = std::min(low[axis], at[axis]);
      high[axis] = std::max(high[axis], at[axis]);
    }
  }
  for (std::size_t i = 0; i < input.SolidTriangles.size(); i += 3) {
    for (std::size_t axis = 0; axis < 3; ++axis) {
      const double value = input.SolidTriangles[i + axis];
      if (!std::isfinite(value)) {
        throw CheckError("the solid has a vertex that is not a finite point");
      }
      low[axis] = std::min(low[axis], value);
      high[axis] = std::max(high[axis], value);
    }
  }
  double middle[3] = {0.0, 0.0, 0.0};
  double radius = 1.0;
  // With no points the box is still inverted, and its middle would be infinity minus infinity; the
  // defaults, origin and radius 1, stand instead.
  if (nodes > 0 || !input.SolidTriangles.empty()) {
    double reach = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
      middle[axis] = 0.5 * (low[axis] + high[axis]);
      reach += (high[axis] - low[axis]) * (high[axis] - low[axis]);
    }
    // Half the box's diagonal, widened when there are beams because struts reach past their axes.
    // A box of 2 x 2 x 1 has the diagonal 3, so a largest radius of 0.3 gives 1.8. The lower limit
    // keeps a single bare point from yielding 0.
    radius = std::max(0.5 * std::sqrt(reach) + lattice.GetMaxRadius() * (beams > 0 ? 1 : 0), 1e-6);
  }

  json rules = json::array();
  for (const CheckRule rule : LegendOrder) {
    rules.push_back(
        {{"name", RuleName(rule)}, {"bit", static_cast<int>(rule)}, {"color", RuleColour(rule)}});
  }
  const std::array<double, 3> up =
      check != nullptr ? check->BuildDirection : std::array<double, 3>{0.0, 0.0, 1.0};
  // "passed" is also false when there was no check, so "checked" has to be read first to tell an
  // unchecked lattice from a failed one.
  const json header = {{"title", input.Title},
                       {"nodes", nodes},
                       {"beams", beams},
                       {"checked", check != nullptr},
                       {"passed", check != nullptr && check->Passed()},
                       {"rules", check != nullptr ? rules : json::array()},
                       {"up", up},
                       {"radius", radius},
                       {"solidTriangles", input.SolidTriangles.size() / 9},
                       {"plainColor", PlainColour},
                       {"solidColor", SolidColour},
                       {"background", Background}};

  out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>"
      << HtmlEscaped(input.Title) << "</title>\n<style>\n"
      << "html, body { margin: 0; height: 100%; overflow: hidden; background: " << Background
      << "; font: 14px sans-serif; color: #e8e8e8; }\n"
      << "#legend { position: absolute; top: 10px; left: 10px; padding: 8px 12px; "
         "background: rgba(0, 0, 0, 0.55); border-radius: 4px; }\n"
      << "#legend .title { font-weight: bold; margin-bottom: 4px; }\n"
      << "#legend .row { margin-top: 3px; }\n"
      << ".swatch { display: inline-block; width: 12px; height: 12px; margin-right: 6px; "
         "vertical-align: middle; border: 1px solid #000; }\n"
      << "#status { position: absolute; bottom: 8px; left: 10px; color: #aaa; }\n"
      << "</style>\n</head>\n<body>\n<div id=\"legend\"></div>\n<div id=\"status\">loading"
      << "</div>\n<!--\n";
  WriteText(ThreeLicence(), out);
  out << "-->\n<script>\n";
  WriteText(ThreeBundle(), out);
  out << "\n</script>\n<script id=\"lattice-data\" type=\"application/json\">\n";
  // The header's closing brace is replaced by the arrays.
  std::string text = ScriptSafe(header);
  // dump() ends an object with its closing brace and ScriptSafe leaves that in place. The header
  // is never empty, so the comma that starts the next key is valid.
  text.pop_back();
  out << text;

  out << ",\"positions\":\"";
  {
    // Each array gets a fresh encoder, and Finish() must run before the closing quote is written.
    Base64Writer encoder(out);
    for (std::uint64_t v = 0; v < nodes; ++v) {
      // Subtracts in double and only then narrows. Near 1000000 neighbouring floats are 0.0625
      // apart, so narrowing first would lose finer detail.
      encoder.Real(static_cast<float>(lattice[v].X - middle[0]));
      encoder.Real(static_cast<float>(lattice[v].Y - middle[1]));
      encoder.Real(static_cast<float>(lattice[v].Z - middle[2]));
    }
    encoder.Finish();
  }
  out << "\",\"nodeRadii\":\"";
  {
    Base64Writer encoder(out);
    for (std::uint64_t v = 0; v < nodes; ++v) {
      encoder.Real(static_cast<float>(lattice[v].Radius));
    }
    encoder.Finish();
  }
  out << "\",\"ends\":\"";
  {
    Base64Writer encoder(out);
    // The ends and the radii are written in the order of GetBeams(), while the beam flags go by
    // index, so the arrays match only while that order is the index order.
    for (auto [e, eEnd] = lattice.GetBeams(); e != eEnd; ++e) {
      const auto ends = lattice.GetNodes(*e);
      encoder.Word(static_cast<std::uint32_t>(ends.first));
      encoder.Word(static_cast<std::uint32_t>(ends.second));
    }
    encoder.Finish();
  }
  out << "\",\"radii\":\"";
  {
    Base64Writer encoder(out);
    for (auto [e, eEnd] = lattice.GetBeams(); e != eEnd; ++e) {
      encoder.Real(static_cast<float>(lattice[*e].StartRadius));
      encoder.Real(static_cast<float>(lattice[*e].EndRadius));
    }
    encoder.Finish();
  }
  out << "\",\"beamFlags\":\"";
  {
    Base64Writer encoder(out);
    for (std::uint64_t i = 0; i < beams; ++i) {
      // Zeros are written when there is no check, so the array keeps one byte per beam.
      encoder.Byte(check != nullptr ? check->BeamFlags[i] : 0);
    }
    encoder.Finish();
  }
  out << "\",\"nodeFlags\":\"";
  {
    Base64Writer encoder(out);
    for (std::uint64_t v = 0; v < nodes; ++v) {
      encoder.Byte(check != nullptr ? check->NodeFlags[v] : 0);
    }
    encoder.Finish();
  }
  out << "\",\"solid\":\"";
  {
    Base64Writer encoder(out);
    for (std::size_t i = 0; i < input.SolidTriangles.size(); ++i) {
      // Coordinates run x, y, z, so i % 3 picks the axis. The solid is shifted by the same middle
      // as the nodes, which keeps the two aligned.
      encoder.Real(static_cast<float>(input.SolidTriangles[i] - middle[i % 3]));
    }
    encoder.Finish();
  }
  // Supplies the brace that was taken off the header. The view script comes after the data
  // element, so the data is already in the document when the script runs.
  out << "\"}\n</script>\n<script>\n";
  WriteText(ViewScript(), out);
  out << "\n</script>\n</body>\n</html>\n";
}

} // namespace LatticeCheck
