/*
 * Loads a lattice file, measures it and renders measures as JSON. The run hands back the model
 * together with its report, so a host can go on using the lattice without loading it again. The
 * JSON step needs only the measures, not the run.
 */
#include "InfoJob.h"

#include "JobStage.h"
#include "LatticeFileJob.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// JSON has no NaN or infinity, so such a figure is written as null.
nlohmann::ordered_json NumberOrNull(double value) {
  return std::isfinite(value) ? nlohmann::ordered_json(value) : nlohmann::ordered_json(nullptr);
}

} // namespace

namespace LatticeJobs {

LatticeDesign::LatticeMeasures MeasureLattice(const LatticeNBModel& lattice,
                                              std::optional<double> partVolume,
                                              LatticeProgress::Interrupter& progress) {
  JobStage stage(progress, "measuring");
  LatticeDesign::LatticeMeasures measures = LatticeDesign::MeasureLattice(lattice, partVolume);
  // The measuring call takes no interrupter, so a stop asked for during it is honoured here,
  // before the result is returned.
  stage.Check();
  return measures;
}

InfoResult RunInfo(const InfoOptions& options, LatticeProgress::Interrupter& progress) {
  LoadedLattice loaded = LoadLattice(options.Input, progress);
  InfoResult result;
  result.Report.Input = options.Input;
  result.Report.UnknownNodeBeams = loaded.UnknownNodeBeams;
  result.Report.RepeatedPairBeams = loaded.RepeatedPairBeams;
  result.Report.Warnings = std::move(loaded.Warnings);
  result.Report.Measures = MeasureLattice(*loaded.Lattice, options.PartVolume, progress);
  // Moved last, because the measuring above still reads the lattice through loaded.
  result.Lattice = std::move(loaded.Lattice);
  return result;
}

std::string MeasuresJson(const LatticeDesign::LatticeMeasures& measures) {
  // The ordered type keeps the keys in the order they are added below.
  nlohmann::ordered_json json;
  json["beam_length"] = {{"min", NumberOrNull(measures.MinLength)},
                         {"max", NumberOrNull(measures.MaxLength)},
                         {"mean", NumberOrNull(measures.MeanLength)}};
  nlohmann::ordered_json valences = nlohmann::ordered_json::object();
  // The index is the valence and the entry its count; empty ones are skipped. Counts of 0, 2, 0, 5
  // give {"1": 2, "3": 5}.
  for (std::size_t k = 0; k < measures.Valences.size(); ++k) {
    if (measures.Valences[k] > 0) {
      valences[std::to_string(k)] = measures.Valences[k];
    }
  }
  json["valence"] = valences;
  json["strut_volume"] = NumberOrNull(measures.StrutVolume);
  json["strut_volume_method"] = "truncated cones, overlaps at nodes not subtracted";
  json["box_volume"] = NumberOrNull(measures.BoxVolume);
  json["solid_volume"] = NumberOrNull(measures.SolidVolume);
  json["solid_volume_method"] = "union of the round cones, overlaps counted once";
  json["density_reference"] = measures.AgainstSolid ? "part" : "node box";
  json["relative_density"] = NumberOrNull(measures.RelativeDensity);
  return json.dump();
}

} // namespace LatticeJobs
