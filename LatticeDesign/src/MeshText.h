// Line-by-line reading of a text mesh file, with the line number every message names.
#ifndef LATTICEDESIGN_MESHTEXT_H
#define LATTICEDESIGN_MESHTEXT_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace LatticeDesign {

class MeshText {
public:
  // Reads bytes, which must outlive this object; source starts every message.
  MeshText(const std::string& bytes, std::string source);

  // Moves to the next line that holds more than blanks; false at the end of the text.
  bool NextLine();
  // The current line without its line end, and its number from 1.
  std::string_view Line() const { return Current; }
  std::uint64_t LineNumber() const { return Number; }
  // The bytes after the current line.
  std::size_t BytesLeft() const { return Bytes.size() - Next; }
  // The current line split at blanks, tabs and the extra separators.
  std::vector<std::string_view> Tokens(std::string_view extraSeparators = {}) const;
  // Throws DesignError "<source>, line <n>: <what>".
  [[noreturn]] void Fail(const std::string& what) const;
  // Throws DesignError "<source>: <what>".
  [[noreturn]] void FailFile(const std::string& what) const;
  // NextLine, failing with "the file ends before <what>" at the end.
  void RequireLine(const std::string& what);
  const std::string& Source() const { return Name; }

  // Whole-token conversions; false when the token is not entirely such a number.
  static bool ToUnsigned(std::string_view token, std::uint64_t& value);
  static bool ToDouble(std::string_view token, double& value);
  // The token as an unsigned number or a failure naming what it should be.
  std::uint64_t Unsigned(std::string_view token, const char* what) const;
  double Double(std::string_view token, const char* what) const;
  // Fails unless count items of at least minBytes each can still follow in the text.
  void CheckCount(std::uint64_t count, std::size_t minBytes, const char* what) const;

private:
  const std::string& Bytes;
  std::string Name;
  std::size_t Next = 0;
  std::uint64_t Number = 0;
  std::string_view Current;
};

} // namespace LatticeDesign

#endif
