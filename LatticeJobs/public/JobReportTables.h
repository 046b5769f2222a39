// The tables of the design jobs' reports (weld, clean, generate, fill, voronoi): the keys the
// Python module's report classes read, one place for each report's fields.
#ifndef LATTICEJOBS_JOBREPORTTABLES_H
#define LATTICEJOBS_JOBREPORTTABLES_H

#include "CleanJob.h"
#include "FillJob.h"
#include "GenerateJob.h"
#include "LatticeJobsExport.h"
#include "ReportTable.h"
#include "VoronoiJob.h"
#include "WeldJob.h"

namespace LatticeJobs {

// What weld changed: merged_nodes, collapsed_beams, duplicate_beams.
LATTICEJOBS_API ReportTable TableOf(const WeldReport& report);
// What clean removed, by kind.
LATTICEJOBS_API ReportTable TableOf(const CleanReport& report);
// What generate built: cells, cell, stamped, nodes, beams.
LATTICEJOBS_API ReportTable TableOf(const GenerateReport& report);
// What fill built and measured, the one relative density against the part.
LATTICEJOBS_API ReportTable TableOf(const FillReport& report);
// What voronoi built and measured.
LATTICEJOBS_API ReportTable TableOf(const VoronoiReport& report);

} // namespace LatticeJobs

#endif
