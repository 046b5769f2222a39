#include "LatticeFile.h"

#include "LatticeFileJob.h"
#include "StageProgress.h"

#include <iostream>

std::unique_ptr<LatticeNBModel> LatticeFile::Load(const std::string& path) {
  Refusals ignored;
  return Load(path, ignored);
}

std::unique_ptr<LatticeNBModel> LatticeFile::Load(const std::string& path, Refusals& refusals) {
  StageProgress progress("lattice");
  LatticeJobs::LoadedLattice loaded = LatticeJobs::LoadLattice(path, progress);
  Warn(loaded.Warnings);
  refusals.UnknownNode = loaded.UnknownNodeBeams;
  refusals.RepeatedPair = loaded.RepeatedPairBeams;
  return std::move(loaded.Lattice);
}

void LatticeFile::Save(const LatticeNBModel& lattice, const std::string& path) {
  StageProgress progress("lattice");
  LatticeJobs::SaveLattice(lattice, path, progress);
}

void LatticeFile::Warn(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) {
    std::cerr << "lattice: warning: " << warning << '\n';
  }
}
