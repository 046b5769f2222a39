#include "LatticeSummary.h"

#include "LatticeNBModel.h"
#include "LatticeNBModelTypeVisitor.h"
#include "LatticePatternNBModel.h"
#include "NumberText.h"

#include <algorithm>
#include <functional>
#include <memory>

namespace {

nlohmann::ordered_json FiguresJson(const LatticeSummary::Figures& figures) {
  nlohmann::ordered_json json;
  json["nodes"] = figures.Nodes;
  json["beams"] = figures.Beams;
  json["node_sup_id"] = figures.NodeSupId;
  json["beam_sup_id"] = figures.BeamSupId;
  if (figures.HasRadii) {
    json["min_radius"] = figures.MinRadius;
    json["max_radius"] = figures.MaxRadius;
    json["bounding_box"] = {{"min", figures.BoxMin}, {"max", figures.BoxMax}};
  } else {
    json["min_radius"] = nullptr;
    json["max_radius"] = nullptr;
    json["bounding_box"] = nullptr;
  }
  json["connected_parts"] = {{"count", figures.Parts}, {"largest", figures.LargestParts}};
  return json;
}

std::string PartsText(const LatticeSummary::Figures& figures) {
  std::string text = std::to_string(figures.Parts);
  if (figures.LargestParts.size() > 1) {
    text += " (nodes in the largest: ";
    for (std::size_t i = 0; i < figures.LargestParts.size(); ++i) {
      text += (i == 0 ? "" : ", ") + std::to_string(figures.LargestParts[i]);
    }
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
  if (pattern.Nodes == 0 || lattice.Nodes % pattern.Nodes != 0) {
    return std::nullopt;
  }
  const std::uint32_t copies = lattice.Nodes / pattern.Nodes;
  if (std::uint64_t{copies} * pattern.Beams != lattice.Beams) {
    return std::nullopt;
  }
  return copies;
}

} // namespace

LatticeSummary::Figures LatticeSummary::FiguresOf(const LatticeNBModel& lattice) {
  Figures figures;
  figures.Nodes = lattice.NumNodes();
  figures.Beams = lattice.NumBeams();
  figures.NodeSupId = lattice.NodeSupId();
  figures.BeamSupId = lattice.BeamSupId();
  figures.HasRadii = figures.Beams > 0;
  if (figures.HasRadii) {
    figures.MinRadius = lattice.GetMinRadius();
    figures.MaxRadius = lattice.GetMaxRadius();
    lattice.GetBoundingBox(figures.BoxMin, figures.BoxMax);
  }

  int* components = nullptr;
  int* sizes = nullptr;
  figures.Parts = lattice.GetNbConnectedComponents(components, sizes);
  const std::unique_ptr<int[]> ownedComponents(components);
  const std::unique_ptr<int[]> ownedSizes(sizes);
  std::vector<int> all(sizes, sizes + figures.Parts);
  const std::size_t shown = std::min(all.size(), LargestPartsShown);
  std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(shown), all.end(),
                    std::greater<int>());
  figures.LargestParts.assign(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(shown));
  return figures;
}

LatticeSummary LatticeSummary::Of(const LatticeNBModel& lattice) {
  LatticeSummary summary;
  LatticeNBModelTypeVisitor visitor;
  LatticeNBModelTypeVisitor::LatticeType type = LatticeNBModelTypeVisitor::UndefinedLattice;
  visitor.GetType(lattice, type);
  summary.KindName = type == LatticeNBModelTypeVisitor::PatternLattice ? "pattern" : "plain";
  summary.Own = FiguresOf(lattice);
  if (type == LatticeNBModelTypeVisitor::PatternLattice) {
    summary.PatternFigures =
        FiguresOf(static_cast<const LatticePatternNBModel&>(lattice).GetPattern());
  }
  return summary;
}

std::string LatticeSummary::Counted(long long count, const std::string& noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

std::string LatticeSummary::PointText(const double (&point)[3]) {
  return "(" + NumberText::Shortest(point[0]) + ", " + NumberText::Shortest(point[1]) + ", " +
         NumberText::Shortest(point[2]) + ")";
}

nlohmann::ordered_json LatticeSummary::ToJson() const {
  nlohmann::ordered_json result;
  result["kind"] = KindName;
  result.update(FiguresJson(Own));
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
  const auto line = [&out](const char* label, const std::string& text) {
    out << "  " << label << std::string(17 - std::char_traits<char>::length(label), ' ') << text
        << '\n';
  };
  const auto radiusText = [](const Figures& figures) {
    return figures.HasRadii ? NumberText::Shortest(figures.MinRadius) + " to " +
                                  NumberText::Shortest(figures.MaxRadius)
                            : std::string("none (no beams)");
  };
  const auto boxText = [](const Figures& figures) {
    return figures.HasRadii ? PointText(figures.BoxMin) + " to " + PointText(figures.BoxMax)
                            : std::string("none (no beams)");
  };

  out << source << ": " << KindName << " lattice\n";
  line("nodes", std::to_string(Own.Nodes) + " (largest id " + std::to_string(Own.NodeSupId) + ")");
  line("beams", std::to_string(Own.Beams) + " (largest id " + std::to_string(Own.BeamSupId) + ")");
  line("radius", radiusText(Own));
  line("bounding box", boxText(Own));
  line("connected parts", PartsText(Own));
  if (PatternFigures) {
    const Figures& pattern = *PatternFigures;
    line("pattern", std::to_string(pattern.Nodes) + " nodes, " + std::to_string(pattern.Beams) +
                        " beams, " + LatticeSummary::Counted(pattern.Parts, "connected part"));
    line("  radius", radiusText(pattern));
    line("  bounding box", boxText(pattern));
    const std::optional<std::uint32_t> copies = CopiesByCount(Own, pattern);
    if (copies) {
      line("  copies", std::to_string(*copies) + ", by the node and beam counts");
    }
  }
}
