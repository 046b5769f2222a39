// The jobs library's lattice files in 3MF, called as a host calls them: SaveLattice and
// LoadLattice round a lattice through a 3MF package (the one writer the export job uses), refuse
// what 3MF cannot hold before any file exists, and name the file of a package they cannot read.
#include "ScratchFolder.h"

#include "ExportJob.h"
#include "ImportJob.h"
#include "JobError.h"
#include "LatticeFileJob.h"
#include "LatticeNBModel.h"

#include "Interrupter.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace {

// Two tapered beams and a node without beams, ids not from 0, so that a writer that numbers
// nodes or keeps one radius per beam shows.
std::unique_ptr<LatticeNBModel> TaperedLattice() {
  auto lattice = std::make_unique<LatticeNBModel>();
  lattice->AddNode(0.0, 0.0, 0.0, 7);
  lattice->AddNode(1.5, 0.25, -2.0, 3);
  lattice->AddNode(0.1, 0.2, 0.3, 11);
  lattice->AddNode(9.0, 9.0, 9.0, 20);
  lattice->AddBeam(7, 3, 40, 0.25, 0.125);
  lattice->AddBeam(3, 11, 41, 0.0625, 0.5);
  return lattice;
}

TEST(LatticeFileJobTest, ThreeMfRoundsALatticeThroughTheExportWriter) {
  ScratchFolder folder;
  LatticeProgress::Interrupter quiet;
  const std::unique_ptr<LatticeNBModel> made = TaperedLattice();
  const LatticeNBModel& lattice = *made;
  LatticeJobs::SaveLattice(lattice, folder.File("saved.3MF"), quiet);
  LatticeJobs::ExportOptions options;
  options.Output = folder.File("exported.3mf");
  LatticeJobs::ExportLattice(lattice, options, quiet);
  EXPECT_EQ(folder.Read("saved.3MF"), folder.Read("exported.3mf"));

  const LatticeJobs::LoadedLattice loaded =
      LatticeJobs::LoadLattice(folder.File("saved.3MF"), quiet);
  const LatticeNBModel& read = *loaded.Lattice;
  EXPECT_TRUE(loaded.Warnings.empty());
  ASSERT_EQ(read.NumNodes(), 4u);
  ASSERT_EQ(read.NumBeams(), 2u);
  // Nodes in vertex order, renumbered from 0; the values are exact in a float.
  const double expected[4][3] = {
      {0.0, 0.0, 0.0}, {1.5, 0.25, -2.0}, {0.1, 0.2, 0.3}, {9.0, 9.0, 9.0}};
  for (std::size_t v = 0; v < 4; ++v) {
    EXPECT_EQ(read[v].Id, v);
    EXPECT_DOUBLE_EQ(read[v].X, expected[v][0]) << v;
    EXPECT_DOUBLE_EQ(read[v].Y, expected[v][1]) << v;
    EXPECT_DOUBLE_EQ(read[v].Z, expected[v][2]) << v;
  }
  std::set<std::pair<double, double>> radii;
  LatticeNBModel::edge_iterator beam, beamsEnd;
  for (boost::tie(beam, beamsEnd) = read.GetBeams(); beam != beamsEnd; ++beam) {
    radii.insert({read[*beam].StartRadius, read[*beam].EndRadius});
  }
  EXPECT_EQ(radii, (std::set<std::pair<double, double>>{{0.25, 0.125}, {0.0625, 0.5}}));
}

TEST(LatticeFileJobTest, ThreeMfRefusesWhatItCannotHoldBeforeAnyFileExists) {
  ScratchFolder folder;
  LatticeProgress::Interrupter quiet;
  struct Case {
    const char* Name;
    std::unique_ptr<LatticeNBModel> Lattice;
    const char* Message;
  };
  Case cases[2] = {{"loop", TaperedLattice(), "beam 42 has both ends at one node"},
                   {"far", TaperedLattice(), "node 21 has x = "}};
  ASSERT_TRUE(cases[0].Lattice->AddBeam(11, 11, 42, 0.1, 0.1).second);
  cases[1].Lattice->AddNode(2e9, 0.0, 0.0, 21);
  for (Case& one : cases) {
    try {
      LatticeJobs::SaveLattice(*one.Lattice, folder.File("x.3mf"), quiet);
      ADD_FAILURE() << one.Name << ": saved";
    } catch (const LatticeJobs::JobError& error) {
      const std::string message = error.what();
      EXPECT_EQ(message.rfind("cannot write " + folder.File("x.3mf") + " as 3MF: ", 0), 0u)
          << message;
      EXPECT_NE(message.find(one.Message), std::string::npos) << message;
    }
    EXPECT_TRUE(folder.Entries().empty()) << one.Name;
  }
}

TEST(LatticeFileJobTest, AnUnreadablePackageIsOneLineNamingIt) {
  ScratchFolder folder;
  LatticeProgress::Interrupter quiet;
  folder.Write("text.3mf", "not a zip package\n");
  for (const std::string& name : {std::string("text.3mf"), std::string("missing.3mf")}) {
    try {
      LatticeJobs::LoadLattice(folder.File(name), quiet);
      ADD_FAILURE() << name << ": loaded";
    } catch (const LatticeJobs::JobError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(folder.File(name)), std::string::npos) << message;
      EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
  }
}

} // namespace
