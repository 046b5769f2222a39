// The measures `lattice info` adds to its summary: beam lengths, node valences, strut volume and
// relative density.
#ifndef LATTICE_TOOL_DESIGNSUMMARY_H
#define LATTICE_TOOL_DESIGNSUMMARY_H

#include <nlohmann/json.hpp>

#include <ostream>

namespace LatticeDesign {
class LatticeMeasures;
}

class DesignSummary {
public:
  // The measures as aligned text lines, in the layout of the summary's own.
  static void Print(const LatticeDesign::LatticeMeasures& measures, std::ostream& out);
  // The measures as a JSON object (the jobs library's table, LatticeJobs::MeasuresJson).
  static nlohmann::ordered_json ToJson(const LatticeDesign::LatticeMeasures& measures);
};

#endif
