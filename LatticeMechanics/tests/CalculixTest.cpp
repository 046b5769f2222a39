// CalculiX as the independent check: the deck the library writes, solved by ccx with 4, 8 and
// 16 quadratic beam elements per beam and extrapolated (Richardson, with the observed order),
// gives the library's E* within 2 % for slender struts.
#include "CalculixDeck.h"
#include "MechanicsFixtures.h"

#include "LatticeNBModel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace LatticeMechanics;

// The total reaction of the node set NMOVED along axis, from ccx's .dat file.
double CalculixReaction(const LatticeNBModel& lattice, const MechanicsSettings& settings,
                        int elementsPerBeam, int axis) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("lattice-ccx-" + std::to_string(::getpid()) + "-" + std::to_string(elementsPerBeam));
  std::filesystem::create_directories(folder);
  {
    std::ofstream deck(folder / "frame.inp");
    CalculixDeck::Write(lattice, settings, elementsPerBeam, deck);
  }
  const std::string command =
      "cd '" + folder.string() + "' && '" LATTICEMECHANICS_CCX "' -i frame > ccx.log 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << "ccx failed: see " << folder / "ccx.log";
  std::ifstream dat(folder / "frame.dat");
  std::string line;
  double reaction = NAN;
  while (std::getline(dat, line)) {
    if (line.find("total force") != std::string::npos && line.find("NMOVED") != std::string::npos) {
      std::string values;
      while (std::getline(dat, values) && values.find_first_not_of(" \t\r") == std::string::npos) {
      }
      std::istringstream numbers(values);
      double f[3] = {NAN, NAN, NAN};
      numbers >> f[0] >> f[1] >> f[2];
      reaction = f[axis];
    }
  }
  std::filesystem::remove_all(folder);
  return reaction;
}

TEST(Calculix, BlockModulusAgreesWithExtrapolatedCalculix) {
  struct Block {
    const char* Cell;
    unsigned Cells;
    int Axis;
  };
  // Struts of radius 0.03 in cells of edge 1: bcc's are over 14 diameters long, octet's 11.
  for (const Block& block : {Block{"bcc", 2, 2}, Block{"bcc", 4, 2}, Block{"octet", 2, 1}}) {
    SCOPED_TRACE(std::string(block.Cell) + " " + std::to_string(block.Cells));
    const auto lattice = MechanicsFixtures::Block(block.Cell, block.Cells, 0.03);
    MechanicsSettings settings;
    settings.Solid = {1000.0, 0.3, 1.0};
    settings.Axis = block.Axis;
    settings.Strain = -0.001;
    const MechanicsResult ours = MechanicsFixtures::Solve(*lattice, settings);
    double moduli[3] = {};
    int i = 0;
    for (int elements : {4, 8, 16}) {
      const double reaction = CalculixReaction(*lattice, settings, elements, settings.Axis);
      ASSERT_TRUE(std::isfinite(reaction)) << elements << " elements per beam";
      moduli[i++] = reaction / ours.Axial.Area / ours.Axial.Strain;
    }
    const double order = std::log2((moduli[0] - moduli[1]) / (moduli[1] - moduli[2]));
    const double converged = moduli[2] + (moduli[2] - moduli[1]) / (std::pow(2.0, order) - 1.0);
    std::cout << block.Cell << " " << block.Cells << ": E* library " << ours.Axial.EffectiveModulus
              << ", CalculiX " << moduli[0] << ", " << moduli[1] << ", " << moduli[2] << " -> "
              << converged << " (order " << order << ")\n";
    EXPECT_NEAR(ours.Axial.EffectiveModulus, converged, 0.02 * converged);
  }
}

} // namespace
