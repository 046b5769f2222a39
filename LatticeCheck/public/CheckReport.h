// CheckReport: a check's result written out: the summary as text or JSON, the per-beam and
// per-node flags as CSV or JSON, and the lattice as VTK with the flags as cell and point data.
#ifndef LATTICECHECK_CHECKREPORT_H
#define LATTICECHECK_CHECKREPORT_H

#include "LatticeCheckExport.h"
#include "LatticeChecker.h"
#include "PrinterProfile.h"

#include <ostream>
#include <string>

class LatticeNBModel;

namespace LatticeCheck {

// Lines of text: the profile, the count of each rule with "ok" or "FAIL" (with a skinned part:
// trapped_void with each void's volume, and drain_hole), and "PASS" or "FAIL".
LATTICECHECK_API void WriteSummaryText(const CheckResult& result, const PrinterProfile& profile,
                                       std::ostream& out);
// One JSON object: profile, build_direction, parts, rules (name -> count) and passed; with a
// skinned part also rules trapped_void and drain_hole_too_small (0 or 1), trapped_voids (the
// volumes), skin_voxel and drain_holes {count, diameter, min_diameter, too_small}.
LATTICECHECK_API std::string SummaryJson(const CheckResult& result, const PrinterProfile& profile);
// CSV with a header line: kind (beam or node), id, the flagged rules joined by '|', and for
// beams angle_deg and as_built_diameter. Only flagged beams and nodes are listed.
LATTICECHECK_API void WriteFlagsCsv(const LatticeNBModel& lattice, const CheckResult& result,
                                    std::ostream& out);
// One JSON object {"beams": [{"id", "rules", "angle_deg", "as_built_diameter"}...],
// "nodes": [{"id", "rules"}...]}, flagged items only.
LATTICECHECK_API std::string FlagsJson(const LatticeNBModel& lattice, const CheckResult& result);
// Legacy ASCII VTK polydata: nodes as points, beams as lines; cell data `flags` (the bits) and
// one 0/1 array per beam rule and floating_part, point data `node_flags`.
LATTICECHECK_API void WriteFlagsVtk(const LatticeNBModel& lattice, const CheckResult& result,
                                    std::ostream& out);

} // namespace LatticeCheck

#endif
