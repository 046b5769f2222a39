/*
 * Gathers a lattice's figures once and presents them as JSON or as aligned text. Of takes the
 * figures of the lattice and, for a pattern lattice, those of its pattern too; SetRefusedBeams
 * adds what only the reading job knows, and ToJson and Print then work from the stored values
 * without going back to the lattice. The two outputs treat undefined values differently: JSON
 * keeps the key with null, while text gives a reason or leaves the line out.
 */
#include "LatticeSummary.h"

#include "LatticeNBModel.h"
#include "LatticePatternNBModel.h"
#include "NumberText.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Writes the same keys whatever the figures, with null for radii or a box that are undefined, so a
// reader need not test for missing keys.
nlohmann::ordered_json FiguresJson(const LatticeSummary::Figures& figures) {
  nlohmann::ordered_json json;
  json["nodes"] = figures.Nodes;
  json["beams"] = figures.Beams;
  json["node_sup_id"] = figures.NodeSupId;
  json["beam_sup_id"] = figures.BeamSupId;
  if (figures.HasRadii) {
    json["min_radius"] = figures.MinRadius;
    json["max_radius"] = figures.MaxRadius;
  } else {
    json["min_radius"] = nullptr;
    json["max_radius"] = nullptr;
  }
  if (figures.HasBox) {
    json["bounding_box"] = {{"min", figures.BoxMin}, {"max", figures.BoxMax}};
  } else {
    json["bounding_box"] = nullptr;
  }
  json["nodes_with_non_finite_coordinates"] = figures.NonFiniteNodes;
  json["connected_parts"] = {{"count", figures.Parts}, {"largest", figures.LargestParts}};
  return json;
}

// Five parts with 40, 12 and 3 listed give "5 (nodes in the largest: 40, 12, 3, ...)"; a single
// listed part of 9 gives "1 (9 nodes)"; with none listed only the count is left.
std::string PartsText(const LatticeSummary::Figures& figures) {
  std::string text = std::to_string(figures.Parts);
  if (figures.LargestParts.size() > 1) {
    text += " (nodes in the largest: ";
    for (std::size_t i = 0; i < figures.LargestParts.size(); ++i) {
      text += (i == 0 ? "" : ", ") + std::to_string(figures.LargestParts[i]);
    }
    // The dots appear only when there are more parts than the list names.
    text += figures.Parts > static_cast<int>(figures.LargestParts.size()) ? ", ...)" : ")";
  } else if (figures.LargestParts.size() == 1) {
    text += " (" + std::to_string(figures.LargestParts[0]) + " nodes)";
  }
  return text;
}

// How many copies of the pattern the counts amount to, when they agree: nothing in a model
// records its stamps, so this is read off the counts alone.
std::optional<std::uint32_t> CopiesByCount(const LatticeSummary::Figures& lattice,
                                           const LatticeSummary::Figures& pattern) {
  // The test for zero must come first, since the remainder and the division below would otherwise
  // divide by zero.
  if (pattern.Nodes == 0 || lattice.Nodes % pattern.Nodes != 0) {
    return std::nullopt;
  }
  const std::uint32_t copies = lattice.Nodes / pattern.Nodes;
  // Both counts must give the same number. For a pattern of 9 nodes and 8 beams, 9000 nodes and
  // 8000 beams make 1000 copies, while 9000 nodes and 7990 beams give no answer. The product is
  // taken in 64 bits so that it cannot wrap into a false match.
  if (std::uint64_t{copies} * pattern.Beams != lattice.Beams) {
    return std::nullopt;
  }
  return copies;
}

} // namespace

LatticeSummary::Figures LatticeSummary::FiguresOf(const LatticeNBModel& lattice) {
  return LatticeJobs::FiguresOf(lattice);
}

LatticeSummary LatticeSummary::Of(const LatticeNBModel& lattice) {
  LatticeSummary summary;
  summary.KindName = LatticeJobs::KindOf(lattice);
  summary.Own = FiguresOf(lattice);
  // The cast below is unchecked and rests on this name alone, so KindOf may say "pattern" only for
  // a LatticePatternNBModel.
  if (summary.KindName == "pattern") {
    summary.PatternFigures =
        FiguresOf(static_cast<const LatticePatternNBModel&>(lattice).GetPattern());
  }
  return summary;
}

// Call this after Of and before ToJson or Print, which read the stored counts.
void LatticeSummary::SetRefusedBeams(std::uint64_t unknownNode, std::uint64_t repeatedPair) {
  RefusedUnknownNode = unknownNode;
  RefusedRepeatedPair = repeatedPair;
}

std::string LatticeSummary::Counted(long long count, const std::string& noun) {
  return LatticeJobs::Counted(count, noun);
}

// Taking the array by reference fixes its length at three, so a shorter array does not compile.
std::string LatticeSummary::PointText(const double (&point)[3]) {
  return "(" + NumberText::Shortest(point[0]) + ", " + NumberText::Shortest(point[1]) + ", " +
         NumberText::Shortest(point[2]) + ")";
}

nlohmann::ordered_json LatticeSummary::ToJson() const {
  nlohmann::ordered_json result;
  result["kind"] = KindName;
  // Merges the lattice's own figures into the top level, while the pattern's go into an object of
  // their own below.
  result.update(FiguresJson(Own));
  result["refused_beams"] = {{"unknown_node", RefusedUnknownNode},
                             {"repeated_pair", RefusedRepeatedPair}};
  if (PatternFigures) {
    nlohmann::ordered_json pattern = FiguresJson(*PatternFigures);
    const std::optional<std::uint32_t> copies = CopiesByCount(Own, *PatternFigures);
    pattern["copies_by_count"] =
        copies ? nlohmann::ordered_json(*copies) : nlohmann::ordered_json(nullptr);
    result["pattern"] = pattern;
  }
  return result;
}

void LatticeSummary::Print(std::ostream& out, const std::string& source) const {
  // Pads the label so that values line up: "nodes" gets 12 spaces, "connected parts" 2. A label
  // must not exceed 17 characters, because the subtraction is unsigned and would wrap to a huge
  // count.
  const auto line = [&out](const char* label, const std::string& text) {
    out << "  " << label << std::string(17 - std::char_traits<char>::length(label), ' ') << text
        << '\n';
  };
  const auto radiusText = [](const Figures& figures) {
    if (figures.HasRadii) {
      return NumberText::Shortest(figures.MinRadius) + " to " +
             NumberText::Shortest(figures.MaxRadius);
    }
    return std::string(figures.Beams == 0 ? "undefined (no beams)"
                                          : "undefined (no beam radius is a number)");
  };
  // The reasons are tried in order, from no beams, through no usable radius, to no finite node, so
  // the text names the first that applies. A lattice with nodes but no beams therefore has no box.
  const auto boxText = [](const Figures& figures) {
    std::string text;
    if (figures.HasBox) {
      text = PointText(figures.BoxMin) + " to " + PointText(figures.BoxMax);
    } else {
      text = figures.Beams == 0 ? "undefined (no beams)"
             : figures.HasRadii ? "undefined (no node has finite coordinates)"
                                : "undefined (no beam radius is a number)";
    }
    // Added whether or not there is a box, so left-out nodes are mentioned in both cases.
    if (figures.NonFiniteNodes > 0) {
      text += "; leaves out " + Counted(figures.NonFiniteNodes, "node") +
              " with non-finite coordinates";
    }
    return text;
  };

  out << source << ": " << KindName << " lattice\n";
  line("nodes", std::to_string(Own.Nodes) + " (largest id " + std::to_string(Own.NodeSupId) + ")");
  line("beams", std::to_string(Own.Beams) + " (largest id " + std::to_string(Own.BeamSupId) + ")");
  line("radius", radiusText(Own));
  line("bounding box", boxText(Own));
  line("connected parts", PartsText(Own));
  // Text mentions refused beams only when there are some; the JSON object carries both counts even
  // at zero.
  if (RefusedUnknownNode + RefusedRepeatedPair > 0) {
    line("refused beams", std::to_string(RefusedUnknownNode) + " naming unknown nodes, " +
                              std::to_string(RefusedRepeatedPair) +
                              " joining nodes already joined (dropped while reading)");
  }
  if (PatternFigures) {
    const Figures& pattern = *PatternFigures;
    line("pattern", std::to_string(pattern.Nodes) + " nodes, " + std::to_string(pattern.Beams) +
                        " beams, " + LatticeSummary::Counted(pattern.Parts, "connected part"));
    // The leading spaces in these labels set the lines under "pattern" and count towards the
    // padded width.
    line("  radius", radiusText(pattern));
    line("  bounding box", boxText(pattern));
    const std::optional<std::uint32_t> copies = CopiesByCount(Own, pattern);
    if (copies) {
      line("  copies", std::to_string(*copies) + ", by the node and beam counts");
    }
  }
}
