// The measures `lattice info` adds to its summary: beam lengths, node valences, strut volume and
// relative density.
#ifndef LATTICE_TOOL_DESIGNSUMMARY_H
#define LATTICE_TOOL_DESIGNSUMMARY_H

#include <nlohmann/json.hpp>

#include <ostream>

class LatticeNBModel;

class DesignSummary {
public:
  // The measures as aligned text lines, in the layout of the summary's own.
  static void Print(const LatticeNBModel& lattice, std::ostream& out);
  // The measures as a JSON object; figures that are undefined (no beam, a flat box) are null.
  static nlohmann::ordered_json ToJson(const LatticeNBModel& lattice);
};

#endif
