// CheckRule: the rules a lattice is checked against, and the bits that flag them.
#ifndef LATTICECHECK_CHECKRULE_H
#define LATTICECHECK_CHECKRULE_H

#include "LatticeCheckExport.h"

#include <cstdint>

namespace LatticeCheck {

// Each rule's flag is the bit 1 << rule in the per-beam and per-node flags. Beam rules flag
// beams, node rules flag nodes, Floating flags the nodes and beams of every floating part.
enum class CheckRule : std::uint8_t {
  // Beam: thinner than the smallest strut diameter at either end.
  ThinStrut = 0,
  // Beam: flatter than the smallest strut angle and longer than the longest unsupported span.
  Overhang = 1,
  // Node: above the build plate with no beam leading down from it.
  Unsupported = 2,
  // Beam: shorter than the shortest beam.
  ShortBeam = 3,
  // Part: touches neither the build plate nor belongs to the largest part.
  Floating = 4,
  // Node: its sphere exceeds the ratio to the thinnest strut end at it.
  Blob = 5,
};

// How many rules there are.
constexpr int RuleCount = 6;

// The flag bit of a rule.
constexpr std::uint8_t FlagOf(CheckRule rule) {
  return static_cast<std::uint8_t>(1U << static_cast<unsigned>(rule));
}

// The rule's name in reports, files and the view: thin_strut, overhang, unsupported_node,
// short_beam, floating_part, blob_node.
LATTICECHECK_API const char* RuleName(CheckRule rule);

// The rules in the order legends list them; an item that breaks several is shown in the colour
// of the first of them in this order.
constexpr CheckRule LegendOrder[RuleCount] = {CheckRule::ThinStrut,   CheckRule::Overhang,
                                              CheckRule::ShortBeam,   CheckRule::Floating,
                                              CheckRule::Unsupported, CheckRule::Blob};

// The rule's colour in the view and in pictures, as #rrggbb.
LATTICECHECK_API const char* RuleColour(CheckRule rule);

} // namespace LatticeCheck

#endif
