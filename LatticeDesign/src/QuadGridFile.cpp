/*
 * Reads a text of grid points, three coordinates to a line, and insists on exactly the number of
 * points the caller expects. ReadFile checks the file's size against that number before it loads
 * the content, then hands the text to Parse, which takes it line by line through ReadPoint. Points
 * keep the order of their lines, and a mismatch of any of these kinds ends in a DesignError that
 * names the source.
 */
#include "QuadGridFile.h"

#include "DesignError.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace LatticeDesign {
namespace QuadGridFile {

namespace {

// Together these bound the file size: 1000 points allow 256000 + 65536 = 321536 bytes, which
// leaves room for comments and long numbers.
constexpr std::uint64_t BytesPerPoint = 256;
constexpr std::uint64_t SlackBytes = std::uint64_t{64} * 1024;

// Reads three finite numbers and nothing else from the line, or returns false.
bool ReadPoint(const std::string& line, HexMesh::Point& point) {
  const char* cursor = line.c_str();
  for (int axis = 0; axis < 3; ++axis) {
    // Commas are accepted between numbers but not before the first one.
    while (*cursor == ' ' || *cursor == '\t' || (axis > 0 && *cursor == ',')) {
      ++cursor;
    }
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(cursor, &end);
    if (end == cursor || errno == ERANGE || !std::isfinite(value)) {
      return false;
    }
    point[static_cast<std::size_t>(axis)] = value;
    cursor = end;
  }
  // The carriage return is left over from files with CRLF line ends, as getline removes only the
  // line feed.
  while (*cursor == ' ' || *cursor == '\t' || *cursor == '\r') {
    ++cursor;
  }
  return *cursor == '\0';
}

} // namespace

std::vector<HexMesh::Point> Parse(const std::string& text, std::uint64_t points,
                                  const std::string& source) {
  std::vector<HexMesh::Point> grid;
  std::istringstream lines(text);
  std::string line;
  std::uint64_t number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // Blank lines and lines starting with # hold no point but still count in the line number.
    const std::size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') {
      continue;
    }
    HexMesh::Point point{};
    if (!ReadPoint(line, point)) {
      throw DesignError(source + ": line " + std::to_string(number) +
                        ": expected three finite numbers x y z");
    }
    // Tested before the push, so the grid never outgrows the expected size and the message names
    // the first surplus line.
    if (grid.size() == points) {
      throw DesignError(source + ": holds more than the " + std::to_string(points) +
                        " points of the grid (line " + std::to_string(number) + ")");
    }
    grid.push_back(point);
  }
  if (grid.size() != points) {
    throw DesignError(source + ": holds " + std::to_string(grid.size()) + " points, the grid " +
                      std::to_string(points));
  }
  return grid;
}

std::vector<HexMesh::Point> ReadFile(const std::string& path, std::uint64_t points) {
  // Opening at the end lets tellg give the size, and binary mode keeps that size equal to the
  // bytes read.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) {
    throw DesignError("cannot read " + path + ": " + std::strerror(errno));
  }
  const std::streamoff size = file.tellg();
  // The limit is held at the largest value when the product would overflow, instead of wrapping to
  // a small one.
  const std::uint64_t limit = points > (UINT64_MAX - SlackBytes) / BytesPerPoint
                                  ? UINT64_MAX
                                  : points * BytesPerPoint + SlackBytes;
  // Has to come before the cast below, which would turn -1 into a huge size.
  if (size < 0) {
    throw DesignError("cannot read " + path + ": not a regular file");
  }
  if (static_cast<std::uint64_t>(size) > limit) {
    throw DesignError(path + ": too large for a grid of " + std::to_string(points) + " points");
  }
  std::string text(static_cast<std::size_t>(size), '\0');
  file.seekg(0);
  if (!file.read(text.data(), size)) {
    throw DesignError("cannot read " + path);
  }
  return Parse(text, points, path);
}

} // namespace QuadGridFile
} // namespace LatticeDesign
