/*
 * Turns job reports into tables whose rows hold a key, a value and a text that is empty
 * throughout. Rows stand in the order listed, and the overload is picked by the report's type.
 */
#include "JobReportTables.h"

namespace LatticeJobs {

ReportTable TableOf(const WeldReport& r) {
  return {{"merged_nodes", r.MergedNodes, ""},
          {"collapsed_beams", r.CollapsedBeams, ""},
          {"duplicate_beams", r.DuplicateBeams, ""}};
}

ReportTable TableOf(const CleanReport& r) {
  return {{"zero_length_beams", r.ZeroLengthBeams, ""}, {"dangling_beams", r.DanglingBeams, ""},
          {"stranded_nodes", r.StrandedNodes, ""},      {"small_parts", r.SmallParts, ""},
          {"small_part_nodes", r.SmallPartNodes, ""},   {"small_part_beams", r.SmallPartBeams, ""}};
}

ReportTable TableOf(const GenerateReport& r) {
  // The counts per axis are copied into one list of 64-bit values, so a block of 4 x 4 x 2 is a
  // single row holding 4, 4, 2.
  return {{"cells", std::vector<std::uint64_t>(r.Cells.begin(), r.Cells.end()), ""},
          {"cell", r.CellName, ""},
          {"stamped", r.Stamped, ""},
          {"nodes", r.Nodes, ""},
          {"beams", r.Beams, ""}};
}

ReportTable TableOf(const FillReport& r) {
  // Triangles, box cells and part volume come from the plan, but nodes and beams are those of the
  // lattice as built, not the plan's estimates. Warnings and file names get no row.
  return {{"cell", r.CellName, ""},
          {"triangles", r.Plan.Triangles, ""},
          {"box_cells", r.Plan.BoxCells, ""},
          {"nodes", r.Nodes, ""},
          {"beams", r.Beams, ""},
          {"parts", r.Parts, ""},
          {"dropped_parts", r.DroppedParts, ""},
          {"dropped_nodes", r.DroppedNodes, ""},
          {"dropped_beams", r.DroppedBeams, ""},
          {"part_volume", r.Plan.PartVolume, ""},
          {"solid_volume", r.SolidVolume, ""},
          {"relative_density", r.RelativeDensity, ""}};
}

ReportTable TableOf(const VoronoiReport& r) {
  return {{"seeds", r.Seeds, ""},
          {"radius", r.Radius, ""},
          {"reference_volume", r.ReferenceVolume, ""},
          {"strut_volume", r.StrutVolume, ""},
          {"solid_volume", r.SolidVolume, ""},
          {"relative_density", r.RelativeDensity, ""},
          {"dangling_beams", r.DanglingBeams, ""},
          {"loose_part_nodes", r.LoosePartNodes, ""}};
}

} // namespace LatticeJobs
