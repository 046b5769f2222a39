#include "CalculixExport.h"

#include "AtomicOutputFile.h"
#include "CalculixDeck.h"
#include "FileNames.h"
#include "LatticeFile.h"
#include "LatticeNBModel.h"
#include "LoadFile.h"
#include "OptionChecks.h"
#include "ToolError.h"

#include <cerrno>
#include <cstring>
#include <fstream>

CalculixExport::CalculixExport(CLI::App& exporting) {
  const std::string group = "CalculiX deck (.inp)";
  exporting.add_option("--modulus", Modulus, "Deck: Young's modulus of the solid")
      ->check(OptionChecks::PositiveFinite())
      ->capture_default_str()
      ->group(group);
  exporting.add_option("--poisson", Poisson, "Deck: Poisson's ratio of the solid")
      ->check(OptionChecks::Finite())
      ->capture_default_str()
      ->group(group);
  exporting.add_option("--density", Density, "Deck: density of the solid")
      ->check(OptionChecks::PositiveFinite())
      ->capture_default_str()
      ->group(group);
  exporting.add_option("--axis", Axis, "Deck: loading axis of the axial case")
      ->check(CLI::IsMember({"x", "y", "z"}, CLI::ignore_case))
      ->capture_default_str()
      ->group(group);
  exporting.add_option("--strain", Strain, "Deck: strain of the axial case")
      ->check(OptionChecks::Finite())
      ->capture_default_str()
      ->group(group);
  exporting.add_option("--loads", Loads, "Deck: supports and loads from a JSON file instead")
      ->group(group);
  exporting.add_option("--elements-per-beam", ElementsPerBeam, "Deck: B32 elements per beam")
      ->check(CLI::Range(1, 1000))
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
  MechanicsSettings settings;
  settings.Solid = {Modulus, Poisson, Density};
  settings.Axis = FileNames::Lowered(Axis)[0] - 'x';
  settings.Strain = Strain;
  if (!Loads.empty()) {
    settings.Case = LoadCase::Custom;
    settings.Loads = LoadFile::Read(Loads);
  }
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
