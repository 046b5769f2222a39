// The view job: a lattice drawn as one self-contained HTML page to turn and zoom in a browser,
// coloured by a printer profile's findings where one is given, with a solid beside it.
#ifndef LATTICEJOBS_VIEWJOB_H
#define LATTICEJOBS_VIEWJOB_H

#include "LatticeJobsExport.h"

#include "Interrupter.h"
#include "LatticeNBModel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LatticeJobs {

struct ViewOptions {
  // The lattice file RunView reads (.zms or .3mf).
  std::string Input;
  // The page to write: .html or .htm.
  std::string Output;
  // A printer profile (JSON) whose findings colour the beams and nodes; empty for none.
  std::string CheckProfile;
  // With CheckProfile, empty or x, y, z: the direction layers stack in, replacing the
  // profile's.
  std::vector<double> BuildDirection;
  // A solid (.stl or .3mf) drawn beside the lattice; empty for none.
  std::string Solid;
  // The page's title; empty: Input's file name (or "lattice" without one), followed by
  // " checked against PROFILE" with a check.
  std::string Title;
};

// What the page will hold and the memory it takes beside the lattice.
struct ViewPlan {
  std::uint64_t Nodes = 0;
  std::uint64_t Beams = 0;
  std::uint64_t SolidTriangles = 0;
  // The page, put together in memory and copied once, and the check's findings.
  std::uint64_t Bytes = 0;
};

struct ViewReport {
  std::string Output;
  std::uint64_t Nodes = 0;
  std::uint64_t Beams = 0;
  std::uint64_t SolidTriangles = 0;
  // With a check: the profile's name and whether the lattice passes.
  bool Checked = false;
  std::string ProfileName;
  bool Passed = false;
  // Lines for the host to warn with: what loading the files passed over.
  std::vector<std::string> Warnings;
};

// Writes the page of lattice to Output (Input is not read) through a temporary file renamed
// into place. Throws JobError for an Output that is not .html or .htm, a build direction without
// a check or not three finite numbers, a solid that cannot be read; the check library's errors
// for a profile it cannot read; LatticeMemory::InsufficientMemory when the plan does not fit
// the budget. Progress: the stages "checking" (with a profile) and "drawing OUTPUT".
LATTICEJOBS_API ViewReport ViewLattice(const LatticeNBModel& lattice, const ViewOptions& options,
                                       LatticeProgress::Interrupter& progress);

// Loads Input (LoadLattice) and writes its page.
LATTICEJOBS_API ViewReport RunView(const ViewOptions& options,
                                   LatticeProgress::Interrupter& progress);

} // namespace LatticeJobs

#endif
