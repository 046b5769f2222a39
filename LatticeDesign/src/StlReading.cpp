#include "StlReading.h"

#include "DesignError.h"
#include "FileBytes.h"
#include "VertexWelder.h"

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace LatticeDesign {

namespace {

constexpr std::size_t BinaryHeaderBytes = 84;
constexpr std::size_t BinaryTriangleBytes = 50;

float FloatAt(const std::string& bytes, std::size_t offset) {
  // STL stores little-endian IEEE-754 binary32, as every platform this builds for does.
  float value = 0.0f;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

std::uint32_t CountAt(const std::string& bytes, std::size_t offset) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data() + offset);
  return static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
         static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

TriangleMesh ParseBinary(const std::string& bytes, std::uint32_t count) {
  TriangleMesh mesh;
  mesh.Reserve(count / 2 + 3, count);
  VertexWelder welder(mesh, count / 2 + 3);
  for (std::uint32_t triangle = 0; triangle < count; ++triangle) {
    // Each record: the normal (ignored: orientation comes from the corners), three corners and
    // a 16-bit attribute.
    const std::size_t record = BinaryHeaderBytes + BinaryTriangleBytes * triangle + 12;
    TriangleMesh::Triangle corners{};
    for (std::size_t corner = 0; corner < 3; ++corner) {
      const std::size_t at = record + 12 * corner;
      corners[corner] =
          welder.Vertex({FloatAt(bytes, at), FloatAt(bytes, at + 4), FloatAt(bytes, at + 8)});
    }
    mesh.AddTriangle(corners);
  }
  return mesh;
}

// Reads the whitespace-separated words of an ASCII STL file.
class Words {
public:
  Words(const std::string& text, const std::string& source) : Text(text), Source(source) {}

  // The next word, empty at the end of the text.
  std::string Next() {
    while (Position < Text.size() && IsSpace(Text[Position])) {
      ++Position;
    }
    const std::size_t start = Position;
    while (Position < Text.size() && !IsSpace(Text[Position])) {
      ++Position;
    }
    return Text.substr(start, Position - start);
  }

  // Skips the rest of the current line (the name after "solid").
  void SkipLine() {
    while (Position < Text.size() && Text[Position] != '\n') {
      ++Position;
    }
  }

  // Keywords are matched without regard to case: some writers write them in capitals.
  static bool IsWord(const std::string& found, const char* word) {
    const std::size_t length = std::strlen(word);
    if (found.size() != length) {
      return false;
    }
    for (std::size_t at = 0; at < length; ++at) {
      if (std::tolower(static_cast<unsigned char>(found[at])) != word[at]) {
        return false;
      }
    }
    return true;
  }

  void Expect(const char* word) {
    const std::string found = Next();
    if (!IsWord(found, word)) {
      Fail(std::string("expected \"") + word + "\", found " +
           (found.empty() ? std::string("the end of the file") : "\"" + found + "\""));
    }
  }

  double Number() {
    const std::string word = Next();
    double value = 0.0;
    const char* first = word.data();
    // from_chars reads no sign of its own but the minus; writers put the plus in as well.
    if (word.size() > 1 && word[0] == '+' && word[1] != '-' && word[1] != '+') {
      ++first;
    }
    const char* last = word.data() + word.size();
    const auto [end, error] = std::from_chars(first, last, value);
    if (word.empty() || error != std::errc() || end != last) {
      Fail("expected a number, found " +
           (word.empty() ? std::string("the end of the file") : "\"" + word + "\""));
    }
    return value;
  }

  [[noreturn]] void Fail(const std::string& what) const {
    std::size_t line = 1;
    for (std::size_t at = 0; at < Position && at < Text.size(); ++at) {
      line += Text[at] == '\n' ? 1 : 0;
    }
    throw DesignError(Source + ": line " + std::to_string(line) + ": " + what);
  }

private:
  static bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
  }

  const std::string& Text;
  const std::string& Source;
  std::size_t Position = 0;
};

// The facets of one solid, up to and including its "endsolid".
void ParseFacets(Words& words, TriangleMesh& mesh, VertexWelder& welder) {
  for (;;) {
    const std::string word = words.Next();
    if (Words::IsWord(word, "endsolid")) {
      return;
    }
    if (!Words::IsWord(word, "facet")) {
      words.Fail("expected \"facet\" or \"endsolid\", found " +
                 (word.empty() ? std::string("the end of the file") : "\"" + word + "\""));
    }
    words.Expect("normal");
    for (int axis = 0; axis < 3; ++axis) {
      words.Number();
    }
    words.Expect("outer");
    words.Expect("loop");
    TriangleMesh::Triangle corners{};
    for (std::size_t corner = 0; corner < 3; ++corner) {
      words.Expect("vertex");
      const double x = words.Number();
      const double y = words.Number();
      const double z = words.Number();
      corners[corner] = welder.Vertex({x, y, z});
    }
    words.Expect("endloop");
    words.Expect("endfacet");
    mesh.AddTriangle(corners);
  }
}

// Every solid of the file, in order: a file may hold one solid for each shell of a part.
TriangleMesh ParseAscii(const std::string& bytes, const std::string& source) {
  Words words(bytes, source);
  TriangleMesh mesh;
  VertexWelder welder(mesh, 1024);
  words.Expect("solid");
  for (;;) {
    words.SkipLine();
    ParseFacets(words, mesh, welder);
    words.SkipLine(); // the name after "endsolid"
    const std::string next = words.Next();
    if (next.empty()) {
      break;
    }
    if (!Words::IsWord(next, "solid")) {
      words.Fail("expected \"solid\" or the end of the file after \"endsolid\", found \"" + next +
                 "\"");
    }
  }
  return mesh;
}

// Whether the bytes start as an ASCII file does: "solid" in any case, after any spaces.
bool StartsAsAscii(const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at])) != 0) {
    ++at;
  }
  static const char word[] = "solid";
  for (std::size_t k = 0; k + 1 < sizeof word; ++k, ++at) {
    if (at >= bytes.size() || std::tolower(static_cast<unsigned char>(bytes[at])) != word[k]) {
      return false;
    }
  }
  return true;
}

} // namespace

TriangleMesh ParseStl(const std::string& bytes, const std::string& source) {
  if (bytes.size() >= BinaryHeaderBytes) {
    const std::uint32_t count = CountAt(bytes, 80);
    const std::uint64_t expected =
        BinaryHeaderBytes + static_cast<std::uint64_t>(BinaryTriangleBytes) * count;
    if (bytes.size() == expected) {
      return ParseBinary(bytes, count);
    }
    if (!StartsAsAscii(bytes)) {
      throw DesignError(source + ": not an STL file: its binary header counts " +
                        std::to_string(count) + " triangles (" + std::to_string(expected) +
                        " bytes), the file has " + std::to_string(bytes.size()) +
                        " bytes, and it does not start as an ASCII STL file");
    }
  } else if (!StartsAsAscii(bytes)) {
    throw DesignError(source + ": not an STL file (" + std::to_string(bytes.size()) +
                      " bytes, too short for a binary one, and no ASCII \"solid\")");
  }
  return ParseAscii(bytes, source);
}

TriangleMesh ReadStl(const std::string& path) {
  return ParseStl(FileBytes::Read(path), path);
}

} // namespace LatticeDesign
