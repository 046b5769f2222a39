// What `lattice info` reports about a model: its kind, counts, sup ids, radii, bounding box and
// connected parts, and for a pattern lattice the same about its pattern.
#ifndef LATTICE_TOOL_LATTICESUMMARY_H
#define LATTICE_TOOL_LATTICESUMMARY_H

#include "LatticeFigures.h"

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
  using Figures = LatticeJobs::LatticeFigures;

  static constexpr std::size_t LargestPartsShown = LatticeJobs::LargestPartsShown;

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
