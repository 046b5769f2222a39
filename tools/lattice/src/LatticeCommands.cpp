/*
 * Runs the info job on a lattice file and prints its lattice's summary and the job's measures, as
 * text or as one JSON object. Warnings go to standard error first, apart from the result.
 */
#include "LatticeCommands.h"

#include "DesignSummary.h"
#include "InfoJob.h"
#include "LatticeFile.h"
#include "LatticeNBModel.h"
#include "LatticeSummary.h"
#include "OutputText.h"
#include "StageProgress.h"

#include <iostream>

void LatticeCommands::Info(const std::string& input, bool json, std::ostream& out) {
  StageProgress progress("lattice info");
  LatticeJobs::InfoOptions options;
  options.Input = input;
  LatticeJobs::InfoResult info = LatticeJobs::RunInfo(options, progress);
  LatticeFile::Warn(info.Report.Warnings);
  LatticeSummary summary = LatticeSummary::Of(*info.Lattice);
  // The lattice holds only the beams it accepted, so the refused ones come from the job's report
  // and must be set before the summary is output.
  summary.SetRefusedBeams(info.Report.UnknownNodeBeams, info.Report.RepeatedPairBeams);
  if (json) {
    nlohmann::ordered_json document;
    // A file name need not be UTF-8; JSON text must be.
    document["file"] = OutputText::ValidUtf8(input);
    document.update(summary.ToJson());
    document["measures"] = DesignSummary::ToJson(info.Report.Measures);
    out << document.dump(2) << '\n';
  } else {
    summary.Print(out, input);
    DesignSummary::Print(info.Report.Measures, out);
  }
}
