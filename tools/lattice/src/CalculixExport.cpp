#include "CalculixExport.h"

#include "AtomicOutputFile.h"
#include "CalculixDeck.h"
#include "FileNames.h"
#include "FrameSolver.h"
#include "LatticeFile.h"
#include "LatticeNBModel.h"
#include "LoadFile.h"
#include "SettingNames.h"
#include "ToolError.h"

#include <cerrno>
#include <cstring>
#include <fstream>

CalculixExport::CalculixExport(CLI::App& exporting) {
  using namespace LatticeMechanics;
  Axis = SettingNames::AxisName(Settings.Axis);
  const std::string group = "CalculiX deck (.inp)";
  exporting
      .add_option("--modulus", Settings.Solid.YoungsModulus, "Deck: Young's modulus of the solid")
      ->capture_default_str()
      ->group(group);
  exporting
      .add_option("--poisson", Settings.Solid.PoissonRatio, "Deck: Poisson's ratio of the solid")
      ->capture_default_str()
      ->group(group);
  exporting.add_option("--density", Settings.Solid.Density, "Deck: density of the solid")
      ->capture_default_str()
      ->group(group);
  exporting.add_option("--axis", Axis, "Deck: loading axis of the axial case")
      ->capture_default_str()
      ->group(group);
  exporting.add_option("--strain", Settings.Strain, "Deck: strain of the axial case")
      ->capture_default_str()
      ->group(group);
  exporting.add_option("--loads", Loads, "Deck: supports and loads from a JSON file instead")
      ->group(group);
  exporting.add_option("--elements-per-beam", ElementsPerBeam, "Deck: B32 elements per beam")
      ->capture_default_str()
      ->group(group);
}

bool CalculixExport::Chosen(const std::string& output, const std::string& format) {
  return format.empty() ? FileNames::LoweredExtension(output) == "inp"
                        : FileNames::Lowered(format) == "inp";
}

void CalculixExport::Run(const std::string& input, const std::string& output,
                         std::ostream& out) const {
  using namespace LatticeMechanics;
  MechanicsSettings settings = Settings;
  settings.Axis = SettingNames::AxisFromName(Axis);
  if (!Loads.empty()) {
    settings.Case = LoadCase::Custom;
    settings.Loads = LoadFile::Read(Loads);
  }
  FrameSolver::CheckSettings(settings);
  const std::unique_ptr<LatticeNBModel> lattice = LatticeFile::Load(input);
  AtomicOutputFile file(output);
  {
    std::ofstream stream(file.TemporaryPath(), std::ios::binary | std::ios::trunc);
    CalculixDeck::Write(*lattice, settings, ElementsPerBeam, stream);
    stream.flush();
    if (!stream) {
      throw ToolError("cannot write " + output + ": " + std::strerror(errno));
    }
  }
  file.Commit();
  out << "wrote " << output << ": CalculiX deck, " << lattice->NumBeams() << " beams of "
      << ElementsPerBeam << " B32 elements, "
      << (Loads.empty() ? "axial case along " + Axis : "loads of " + Loads) << '\n';
}
