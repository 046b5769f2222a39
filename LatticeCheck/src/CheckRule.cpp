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
  return "unknown";
}

} // namespace LatticeCheck
