/*
 * Makes arbitrary bytes fit for text output by decoding them one UTF-8 sequence at a time. The two
 * cleaning methods share one loop and differ in the predicate that says which code points may
 * stay. Escaping runs on text already cleaned for XML.
 */
#include "OutputText.h"

#include <cstdint>

namespace {

// U+FFFD, the replacement character, in its three UTF-8 bytes.
const char Replacement[] = "\xEF\xBF\xBD";

// The length of the well-formed UTF-8 sequence at text[at] and its code point, or 0.
std::size_t SequenceAt(const std::string& text, std::size_t at, std::uint32_t& point) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  std::uint32_t smallest = 0;
  if (lead < 0x80) {
    point = lead;
    return 1;
  }
  // C0 and C1 could only begin overlong forms, so two-byte leads start at C2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    point = lead & 0x1Fu;
    smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    point = lead & 0x0Fu;
    smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    point = lead & 0x07u;
    smallest = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(at + i);
    if ((next & 0xC0u) != 0x80u) {
      return 0;
    }
    // Six bits join per continuation byte: E2 82 AC gives 2, then 130, then 8364, which is U+20AC.
    point = (point << 6) | (next & 0x3Fu);
  }
  // A value below smallest is an overlong form: E0 80 80 decodes to 0, under 0x800, and is
  // refused, as surrogates are.
  if (point < smallest || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
    return 0;
  }
  return length;
}

template <class Allowed>
std::string Cleaned(const std::string& text, Allowed allowed) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    std::uint32_t point = 0;
    const std::size_t length = SequenceAt(text, at, point);
    if (length == 0 || !allowed(point)) {
      result += Replacement;
      // Malformed input advances one byte, so a valid sequence right behind it is still found.
      at += length == 0 ? 1 : length;
    } else {
      result.append(text, at, length);
      at += length;
    }
  }
  return result;
}

} // namespace

std::string OutputText::ValidUtf8(const std::string& text) {
  return Cleaned(text, [](std::uint32_t) { return true; });
}

std::string OutputText::XmlCharacters(const std::string& text) {
  return Cleaned(text, [](std::uint32_t point) {
    return (point >= 0x20 || point == 0x09 || point == 0x0A || point == 0x0D) && point != 0xFFFE &&
           point != 0xFFFF;
  });
}

std::string OutputText::XmlEscaped(const std::string& text) {
  std::string escaped;
  // Going byte by byte cannot split a character: bytes of multi-byte sequences are 0x80 or above
  // and match no case.
  for (const char c : XmlCharacters(text)) {
    switch (c) {
    case '&':
      escaped += "&amp;";
      break;
    case '<':
      escaped += "&lt;";
      break;
    case '>':
      escaped += "&gt;";
      break;
    case '"':
      escaped += "&quot;";
      break;
    case '\'':
      escaped += "&apos;";
      break;
    default:
      escaped += c;
    }
  }
  return escaped;
}
