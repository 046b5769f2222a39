/*
 * Walks a text owned by the caller line by line and turns its tokens into numbers, throwing
 * DesignError with the source name when the text does not fit. NextLine sets the current line and
 * its number; Tokens and Fail work from that state, so a line has to be read first. Lines and
 * tokens are views into the caller's bytes, not copies. The static converters report a bad token
 * by returning false, and Unsigned and Double turn that into a failure.
 */
#include "MeshText.h"

#include "DesignError.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace LatticeDesign {

MeshText::MeshText(const std::string& bytes, std::string source)
    : Bytes(bytes), Name(std::move(source)) {}

bool MeshText::NextLine() {
  while (Next < Bytes.size()) {
    const std::size_t end = Bytes.find('\n', Next);
    const std::size_t stop = end == std::string::npos ? Bytes.size() : end;
    std::string_view line(Bytes.data() + Next, stop - Next);
    // A last line without a line end moves Next to the size of the text, so the following call
    // stops and BytesLeft gives 0.
    Next = end == std::string::npos ? Bytes.size() : end + 1;
    // Blank lines are counted although they are skipped, so messages give the number an editor
    // shows.
    ++Number;
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    if (line.find_first_not_of(" \t") != std::string_view::npos) {
      Current = line;
      return true;
    }
  }
  Current = {};
  return false;
}

// Runs of separators collapse: with "," as an extra separator, "1,,2" gives two tokens, and an
// empty field leaves no trace.
std::vector<std::string_view> MeshText::Tokens(std::string_view extraSeparators) const {
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  const auto separator = [&extraSeparators](char c) {
    return c == ' ' || c == '\t' || extraSeparators.find(c) != std::string_view::npos;
  };
  while (at < Current.size()) {
    while (at < Current.size() && separator(Current[at])) {
      ++at;
    }
    const std::size_t start = at;
    while (at < Current.size() && !separator(Current[at])) {
      ++at;
    }
    if (at > start) {
      tokens.push_back(Current.substr(start, at - start));
    }
  }
  return tokens;
}

void MeshText::Fail(const std::string& what) const {
  throw DesignError(Name + ", line " + std::to_string(Number) + ": " + what);
}

void MeshText::FailFile(const std::string& what) const {
  throw DesignError(Name + ": " + what);
}

void MeshText::RequireLine(const std::string& what) {
  if (!NextLine()) {
    FailFile("the file ends before " + what);
  }
}

bool MeshText::ToUnsigned(std::string_view token, std::uint64_t& value) {
  // Nineteen digits reach at most 9999999999999999999, which is below 2^64, so the sum below
  // cannot overflow. Leading zeros count towards the limit.
  if (token.empty() || token.size() > 19) {
    return false;
  }
  std::uint64_t result = 0;
  for (const char c : token) {
    if (c < '0' || c > '9') {
      return false;
    }
    result = result * 10 + static_cast<std::uint64_t>(c - '0');
  }
  value = result;
  return true;
}

bool MeshText::ToDouble(std::string_view token, double& value) {
  if (token.empty() || token.size() > 64) {
    return false;
  }
  std::string text(token);
  // Fortran-style exponents, as some writers of .inp files use.
  for (char& c : text) {
    if (c == 'd' || c == 'D') {
      c = 'e';
    }
  }
  char* end = nullptr;
  errno = 0;
  const double result = std::strtod(text.c_str(), &end);
  // The end pointer must reach the end of the token, which rejects "1.5x"; the other two tests
  // reject values out of range, "inf" and "nan".
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(result)) {
    return false;
  }
  value = result;
  return true;
}

std::uint64_t MeshText::Unsigned(std::string_view token, const char* what) const {
  std::uint64_t value = 0;
  if (!ToUnsigned(token, value)) {
    Fail(std::string(what) + " '" + std::string(token.substr(0, 40)) + "' is not a whole number");
  }
  return value;
}

double MeshText::Double(std::string_view token, const char* what) const {
  double value = 0.0;
  if (!ToDouble(token, value)) {
    Fail(std::string(what) + " '" + std::string(token.substr(0, 40)) + "' is not a finite number");
  }
  return value;
}

void MeshText::CheckCount(std::uint64_t count, std::size_t minBytes, const char* what) const {
  // Dividing avoids the overflow that count * minBytes could have; minBytes must not be 0. The
  // extra one leaves room for a shorter last item: 100 bytes left at 8 each allow 12 + 1 = 13.
  if (count > BytesLeft() / minBytes + 1) {
    Fail(std::string("announces ") + std::to_string(count) + " " + what + ", more than the " +
         std::to_string(BytesLeft()) + " bytes left can hold");
  }
}

} // namespace LatticeDesign
