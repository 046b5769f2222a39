// Text made valid for JSON and XML: what is kept, and what becomes U+FFFD.
#include "OutputText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The UTF-8 encoding of U+FFFD.
const std::string Replacement = "\xEF\xBF\xBD";

// One input with the text expected from ValidUtf8 and from XmlCharacters.
struct TextCase {
  const char* Name;
  std::string In;
  std::string Utf8;
  std::string Xml;
};

TEST(OutputTextTest, KeepsWellFormedSequencesAndReplacesEachBadByte) {
  const std::string r = Replacement;
  // The two results differ only for U+0001 and U+FFFE, which are well-formed UTF-8 but not allowed
  // in XML 1.0. Replacement goes byte by byte, so the three bytes of a surrogate give three marks,
  // not one.
  const TextCase cases[] = {
      {"ascii and tab", "a\tb.zms", "a\tb.zms", "a\tb.zms"},
      {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x99\x82"},
      {"latin-1 byte", "caf\xE9", "caf" + r, "caf" + r},
      {"control character", std::string("a\x01z"), std::string("a\x01z"), "a" + r + "z"},
      {"overlong slash", "\xC0\xAF", r + r, r + r},
      {"surrogate", "\xED\xA0\x80", r + r + r, r + r + r},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r, r + r + r + r},
      {"cut short at the end", "x\xE2\x82", "x" + r + r, "x" + r + r},
      {"U+FFFE", "\xEF\xBF\xBE", "\xEF\xBF\xBE", r},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(OutputText::ValidUtf8(c.In), c.Utf8) << c.Name;
    EXPECT_EQ(OutputText::XmlCharacters(c.In), c.Xml) << c.Name;
  }
}

} // namespace
