/*
 * Writes a finished CheckResult as text, JSON, CSV or legacy VTK without judging any rule again.
 * The two summaries need only the counts, the profile and the optional skin result. The per-item
 * writers also read the lattice: they first call RequireMatch, then walk beams and nodes in step
 * with the result's vectors, since a flag is tied to its beam or node by position alone.
 */
#include "CheckReport.h"

#include "CheckError.h"
#include "CheckRule.h"

#include "LatticeNBModel.h"

#include <nlohmann/json.hpp>

#include <iomanip>
#include <limits>

namespace LatticeCheck {

namespace {

using nlohmann::json;

// Fixes the order in which summaries and flag lists name the rules, which differs from
// LegendOrder. A rule left out here would be missing from the text and JSON summaries and from
// every list of names.
constexpr CheckRule AllRules[] = {CheckRule::ThinStrut, CheckRule::Overhang, CheckRule::Unsupported,
                                  CheckRule::ShortBeam, CheckRule::Floating, CheckRule::Blob};

// What each rule counts.
const char* CountedOf(CheckRule rule) {
  switch (rule) {
  case CheckRule::Unsupported:
  case CheckRule::Blob:
    return "nodes";
  case CheckRule::Floating:
    return "parts";
  default:
    return "beams";
  }
}

// Joins the names in AllRules order, so flags 9 (bits 1 and 8) give "thin_strut|short_beam". The
// '|' keeps the list inside one CSV field; flags 0 give an empty string.
std::string RulesOf(std::uint8_t flags) {
  std::string names;
  for (const CheckRule rule : AllRules) {
    if ((flags & FlagOf(rule)) != 0) {
      names += (names.empty() ? "" : "|") + std::string(RuleName(rule));
    }
  }
  return names;
}

json RuleList(std::uint8_t flags) {
  // Starting from an explicit array makes flags 0 come out as [] and not as null.
  json names = json::array();
  for (const CheckRule rule : AllRules) {
    if ((flags & FlagOf(rule)) != 0) {
      names.push_back(RuleName(rule));
    }
  }
  return names;
}

// Must run before anything is written, because the writers index these vectors without bounds
// checks. Only sizes are compared, in constant time per vector, not which beam or node a flag came
// from.
void RequireMatch(const LatticeNBModel& lattice, const CheckResult& result) {
  if (result.BeamFlags.size() != lattice.NumBeams() ||
      result.NodeFlags.size() != lattice.NumNodes() ||
      result.BeamAngles.size() != result.BeamFlags.size() ||
      result.AsBuiltDiameters.size() != result.BeamFlags.size()) {
    throw CheckError("the check result is not that of this lattice (its counts differ)");
  }
}

} // namespace

void WriteSummaryText(const CheckResult& result, const PrinterProfile& profile, std::ostream& out) {
  const std::array<double, 3>& up = result.BuildDirection;
  out << "profile " << profile.Name << ", build direction (" << up[0] << ", " << up[1] << ", "
      << up[2] << "), " << result.Parts << (result.Parts == 1 ? " part\n" : " parts\n");
  for (const CheckRule rule : AllRules) {
    const std::uint64_t count = result.Counts[static_cast<std::size_t>(rule)];
    // A width holds for the next item only, so each column sets its own, while alignment persists
    // and is switched back to right before the verdict.
    out << "  " << std::left << std::setw(18) << RuleName(rule) << std::right << std::setw(10)
        << count << ' ' << std::left << std::setw(6) << CountedOf(rule) << std::right
        << (count == 0 ? "ok" : "FAIL") << '\n';
  }
  if (result.Skin) {
    const SkinResult& skin = *result.Skin;
    const std::size_t voids = skin.TrappedVoids.size();
    out << "  " << std::left << std::setw(18) << "trapped_void" << std::right << std::setw(10)
        << voids << ' ' << std::left << std::setw(6) << "voids" << std::right
        << (voids == 0 ? "ok" : "FAIL") << '\n';
    for (const double volume : skin.TrappedVoids) {
      out << "    trapped void of volume " << volume << " mm3\n";
    }
    // The row appears only when holes were asked for. Its number is the holes requested, not
    // failures, so "ok" can stand beside a count other than 0, unlike in the rows above.
    if (skin.DrainHoles > 0) {
      out << "  " << std::left << std::setw(18) << "drain_hole" << std::right << std::setw(10)
          << skin.DrainHoles << ' ' << std::left << std::setw(6) << "holes" << std::right
          << (skin.DrainTooSmall ? "FAIL" : "ok") << '\n';
      if (skin.DrainTooSmall) {
        out << "    drain hole below min_drain_hole_diameter: " << skin.DrainDiameter << " < "
            << profile.MinDrainHoleDiameter << " mm\n";
      }
    }
  } else {
    out << "  trapped voids need a skinned part (--skin) and are not checked here\n";
  }
  // Passed() takes in the skin result as well as the rule counts, so a trapped void alone turns
  // the last line into FAIL.
  out << (result.Passed() ? "PASS\n" : "FAIL\n");
}

std::string SummaryJson(const CheckResult& result, const PrinterProfile& profile) {
  json rules = json::object();
  for (const CheckRule rule : AllRules) {
    rules[RuleName(rule)] = result.Counts[static_cast<std::size_t>(rule)];
  }
  json summary = {
      {"profile", profile.Name},   {"build_direction", result.BuildDirection},
      {"parts", result.Parts},     {"rules", rules},
      {"passed", result.Passed()},
  };
  if (result.Skin) {
    const SkinResult& skin = *result.Skin;
    // These keys exist only when a part was checked, which lets a reader tell "not checked" from a
    // count of 0. All holes share one diameter, so the drain rule is 0 or 1 however many holes
    // there are.
    summary["rules"]["trapped_void"] = skin.TrappedVoids.size();
    summary["rules"]["drain_hole_too_small"] = skin.DrainTooSmall ? 1 : 0;
    summary["trapped_voids"] = skin.TrappedVoids;
    summary["skin_voxel"] = skin.VoxelSize;
    summary["drain_holes"] = {{"count", skin.DrainHoles},
                              {"diameter", skin.DrainDiameter},
                              {"min_diameter", profile.MinDrainHoleDiameter},
                              {"too_small", skin.DrainTooSmall}};
  }
  return summary.dump(2) + "\n";
}

void WriteFlagsCsv(const LatticeNBModel& lattice, const CheckResult& result, std::ostream& out) {
  RequireMatch(lattice, result);
  // Nine significant digits let a float be read back unchanged. Precision persists on a stream, so
  // setting it once covers every row.
  out << std::setprecision(std::numeric_limits<float>::max_digits10);
  out << "kind,id,rules,angle_deg,as_built_diameter\n";
  std::size_t index = 0;
  // The index moves with the iterator even past unflagged beams, because the result holds one
  // entry per beam in GetBeams order.
  for (auto [e, eEnd] = lattice.GetBeams(); e != eEnd; ++e, ++index) {
    if (result.BeamFlags[index] != 0) {
      out << "beam," << lattice[*e].Id << ',' << RulesOf(result.BeamFlags[index]) << ','
          << result.BeamAngles[index] << ',' << result.AsBuiltDiameters[index] << '\n';
    }
  }
  for (std::size_t v = 0; v < result.NodeFlags.size(); ++v) {
    if (result.NodeFlags[v] != 0) {
      // The two trailing commas leave the beam-only columns empty, so node rows have five fields
      // like the header.
      out << "node," << lattice[v].Id << ',' << RulesOf(result.NodeFlags[v]) << ",,\n";
    }
  }
}

std::string FlagsJson(const LatticeNBModel& lattice, const CheckResult& result) {
  RequireMatch(lattice, result);
  json beams = json::array();
  std::size_t index = 0;
  for (auto [e, eEnd] = lattice.GetBeams(); e != eEnd; ++e, ++index) {
    if (result.BeamFlags[index] != 0) {
      // The array receives one object per beam: nlohmann::json reads a braced list of pairs that
      // each start with a string as an object.
      beams.push_back({{"id", lattice[*e].Id},
                       {"rules", RuleList(result.BeamFlags[index])},
                       {"angle_deg", result.BeamAngles[index]},
                       {"as_built_diameter", result.AsBuiltDiameters[index]}});
    }
  }
  json nodes = json::array();
  for (std::size_t v = 0; v < result.NodeFlags.size(); ++v) {
    if (result.NodeFlags[v] != 0) {
      nodes.push_back({{"id", lattice[v].Id}, {"rules", RuleList(result.NodeFlags[v])}});
    }
  }
  return json{{"beams", beams}, {"nodes", nodes}}.dump() + "\n";
}

// Points are written in vertex order and beams in GetBeams order. VTK numbers points and cells by
// that position, so the line ends and all data arrays below must keep the same orders, and
// unflagged items must be written too.
void WriteFlagsVtk(const LatticeNBModel& lattice, const CheckResult& result, std::ostream& out) {
  RequireMatch(lattice, result);
  const std::size_t nodes = lattice.NumNodes();
  const std::size_t beams = lattice.NumBeams();
  out << std::setprecision(std::numeric_limits<double>::max_digits10);
  out << "# vtk DataFile Version 3.0\nlattice check\nASCII\nDATASET POLYDATA\n";
  out << "POINTS " << nodes << " double\n";
  for (std::size_t v = 0; v < nodes; ++v) {
    out << lattice[v].X << ' ' << lattice[v].Y << ' ' << lattice[v].Z << '\n';
  }
  // The second number is the total of integers in the list: each line has a point count and two
  // indices, so 5 beams give 15.
  out << "LINES " << beams << ' ' << 3 * beams << '\n';
  for (auto [e, eEnd] = lattice.GetBeams(); e != eEnd; ++e) {
    const auto ends = lattice.GetNodes(*e);
    out << "2 " << ends.first << ' ' << ends.second << '\n';
  }
  out << "CELL_DATA " << beams << "\nSCALARS flags int 1\nLOOKUP_TABLE default\n";
  for (const std::uint8_t flags : result.BeamFlags) {
    // The cast is needed because a stream prints a std::uint8_t as a character, not as a number.
    out << static_cast<int>(flags) << '\n';
  }
  // Only rules that can be set on a beam get an array; Unsupported and Blob appear in node_flags
  // alone.
  const CheckRule beamRules[] = {CheckRule::ThinStrut, CheckRule::Overhang, CheckRule::ShortBeam,
                                 CheckRule::Floating};
  // The extra array is as_built_diameter, written after the rules. The count must match the arrays
  // that follow or a reader loses its place.
  out << "FIELD rules " << std::size(beamRules) + 1 << '\n';
  for (const CheckRule rule : beamRules) {
    out << RuleName(rule) << " 1 " << beams << " int\n";
    for (const std::uint8_t flags : result.BeamFlags) {
      out << ((flags & FlagOf(rule)) != 0 ? "1\n" : "0\n");
    }
  }
  out << "as_built_diameter 1 " << beams << " float\n";
  for (const float diameter : result.AsBuiltDiameters) {
    out << diameter << '\n';
  }
  out << "POINT_DATA " << nodes << "\nSCALARS node_flags int 1\nLOOKUP_TABLE default\n";
  for (const std::uint8_t flags : result.NodeFlags) {
    out << static_cast<int>(flags) << '\n';
  }
}

} // namespace LatticeCheck
