// Text made valid for where it goes: file names and captions come from the user and need not be
// UTF-8, while JSON and XML must be.
#ifndef LATTICEJOBS_OUTPUTTEXT_H
#define LATTICEJOBS_OUTPUTTEXT_H

#include "LatticeJobsExport.h"

#include <string>

namespace OutputText {

// text as valid UTF-8: every byte that does not begin or continue a well-formed sequence
// (overlong forms, surrogates and values above U+10FFFF included) becomes U+FFFD, one per
// byte.
LATTICEJOBS_API std::string ValidUtf8(const std::string& text);
// ValidUtf8(text) with the characters XML 1.0 forbids (controls other than tab, line feed and
// carriage return; U+FFFE and U+FFFF) also replaced by U+FFFD.
LATTICEJOBS_API std::string XmlCharacters(const std::string& text);
// XmlCharacters(text) with &, <, >, " and ' written as entities: fit for XML text and attribute
// values.
LATTICEJOBS_API std::string XmlEscaped(const std::string& text);

} // namespace OutputText

#endif
