/*
 * Turns finished lattice measures into aligned text lines or a JSON object. Print writes the same
 * five labels for every lattice and puts words in place of a measure that has no value, while
 * ToJson takes its keys from the jobs library.
 */
#include "DesignSummary.h"

#include "InfoJob.h"
#include "LatticeMeasures.h"
#include "NumberText.h"

#include <cmath>
#include <string>

namespace {

// The summary prints numbers in full; measures read better at six significant digits.
std::string Rounded(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.6g", value);
  return text;
}

void Line(std::ostream& out, const std::string& label, const std::string& text) {
  // The text starts at column 17 after the indent: "density" has 7 letters and gets 10 spaces.
  // Testing the size first keeps the unsigned subtraction from wrapping for a longer label, which
  // gets one space.
  out << "  " << label << std::string(label.size() < 17 ? 17 - label.size() : 1, ' ') << text
      << '\n';
}

constexpr const char* OverlapNote = "truncated cones, overlaps at nodes not subtracted";
constexpr const char* SolidNote = "union of the round cones, overlaps counted once";

} // namespace

void DesignSummary::Print(const LatticeDesign::LatticeMeasures& measures, std::ostream& out) {
  if (measures.LengthCount > 0) {
    Line(out, "beam length",
         Rounded(measures.MinLength) + " to " + Rounded(measures.MaxLength) + ", mean " +
             Rounded(measures.MeanLength));
  } else {
    Line(out, "beam length", "none");
  }
  std::string valences;
  // The index is the valence itself: counts {0, 8, 0, 1} print as "8 nodes of 1, 1 nodes of 3".
  for (std::size_t k = 0; k < measures.Valences.size(); ++k) {
    if (measures.Valences[k] > 0) {
      valences += (valences.empty() ? "" : ", ") + std::to_string(measures.Valences[k]) +
                  " nodes of " + std::to_string(k);
    }
  }
  Line(out, "valence", valences.empty() ? "no nodes" : valences);
  Line(out, "strut volume", Rounded(measures.StrutVolume) + " (" + OverlapNote + ")");
  Line(out, "solid volume", Rounded(measures.SolidVolume) + " (" + SolidNote + ")");
  if (std::isfinite(measures.RelativeDensity)) {
    Line(out, "density",
         Rounded(measures.RelativeDensity) + " of the node box, volume " +
             Rounded(measures.BoxVolume));
  } else {
    Line(out, "density", "undefined (the node box has no volume)");
  }
}

nlohmann::ordered_json DesignSummary::ToJson(const LatticeDesign::LatticeMeasures& measures) {
  // The ordered type keeps the keys in the order the text has them.
  return nlohmann::ordered_json::parse(LatticeJobs::MeasuresJson(measures));
}
