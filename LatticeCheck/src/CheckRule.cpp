/*
 * Maps each rule to its fixed name and its colour by two switches, which a new rule must extend
 * together.
 */
#include "CheckRule.h"

namespace LatticeCheck {

const char* RuleName(CheckRule rule) {
  switch (rule) {
  case CheckRule::ThinStrut:
    return "thin_strut";
  case CheckRule::Overhang:
    return "overhang";
  case CheckRule::Unsupported:
    return "unsupported_node";
  case CheckRule::ShortBeam:
    return "short_beam";
  case CheckRule::Floating:
    return "floating_part";
  case CheckRule::Blob:
    return "blob_node";
  }
  // Reached only by a value that is no enumerator; without a default label, compilers can warn of
  // an unhandled rule.
  return "unknown";
}

const char* RuleColour(CheckRule rule) {
  switch (rule) {
  case CheckRule::ThinStrut:
    return "#e6194b";
  case CheckRule::Overhang:
    return "#f58231";
  case CheckRule::Unsupported:
    return "#ffe119";
  case CheckRule::ShortBeam:
    return "#911eb4";
  case CheckRule::Floating:
    return "#3cb44b";
  case CheckRule::Blob:
    return "#f032e6";
  }
  return "#000000";
}

} // namespace LatticeCheck
