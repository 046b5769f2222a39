// What `lattice info` reports about a model: its kind, counts, sup ids, radii, bounding box and
// connected parts, and for a pattern lattice the same about its pattern.
#ifndef LATTICE_TOOL_LATTICESUMMARY_H
#define LATTICE_TOOL_LATTICESUMMARY_H

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

class LatticeNBModel;

class LatticeSummary {
public:
  // The figures of one lattice, as the model's own queries report them.
  struct Figures {
    std::uint32_t Nodes = 0;
    std::uint32_t Beams = 0;
    std::uint32_t NodeSupId = 0;
    std::uint32_t BeamSupId = 0;
    // Whether the radius range is defined: the model keeps sentinels until a beam radius that is
    // a number comes. The box (nodes with finite coordinates, grown by the largest radius) is
    // defined when the range is and one such node exists.
    bool HasRadii = false;
    bool HasBox = false;
    // Nodes with a coordinate that is NaN or infinite, which the box leaves out.
    std::uint32_t NonFiniteNodes = 0;
    double MinRadius = 0.0;
    double MaxRadius = 0.0;
    double BoxMin[3] = {0.0, 0.0, 0.0};
    double BoxMax[3] = {0.0, 0.0, 0.0};
    int Parts = 0;
    // The node counts of the largest parts, largest first, at most LargestPartsShown of them.
    std::vector<int> LargestParts;
  };

  static constexpr std::size_t LargestPartsShown = 5;

  // Reads the figures of lattice (and of its pattern, for a pattern lattice).
  static LatticeSummary Of(const LatticeNBModel& lattice);
  // The figures of one model alone, whatever its kind.
  static Figures FiguresOf(const LatticeNBModel& lattice);

  // "plain" or "pattern".
  const std::string& Kind() const { return KindName; }
  const Figures& Lattice() const { return Own; }
  // Present for a pattern lattice.
  const std::optional<Figures>& Pattern() const { return PatternFigures; }

  // Beam entries the file reader refused, by reason, shown with the figures.
  void SetRefusedBeams(std::uint64_t unknownNode, std::uint64_t repeatedPair);

  // The figures as a JSON object; an undefined radius range or box is null.
  nlohmann::ordered_json ToJson() const;
  // The figures as aligned text lines, headed by source (a file name).
  void Print(std::ostream& out, const std::string& source) const;

  // "1 node", "2 nodes": the count and the noun, plural unless the count is 1.
  static std::string Counted(long long count, const std::string& noun);
  // "(x, y, z)" with each number in its shortest exact form.
  static std::string PointText(const double (&point)[3]);

private:
  std::string KindName;
  Figures Own;
  std::optional<Figures> PatternFigures;
  std::uint64_t RefusedUnknownNode = 0;
  std::uint64_t RefusedRepeatedPair = 0;
};

#endif
