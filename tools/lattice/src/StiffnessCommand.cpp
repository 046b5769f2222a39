/*
 * Turns the command line into one frame solve and a printed report. The constructor binds options
 * to members, Validate refuses combinations that contradict each other, and Run copies the members
 * into the job's options, runs the job and hands its result to Print. Validate has to be called
 * before Run, which does not repeat its checks. In a distributed solve each process goes through
 * the same path, and the lead role decides whose output is seen.
 */
#include "StiffnessCommand.h"

#include "LatticeFile.h"
#include "LatticeNBModel.h"
#include "ParallelSession.h"
#include "PathNames.h"
#include "ResultWriter.h"
#include "SettingNames.h"
#include "StageProgress.h"
#include "StiffnessJob.h"

#include <iomanip>
#include <iostream>
#include <streambuf>

namespace {

// Takes what non-lead processes of a distributed solve would print.
class NullBuffer : public std::streambuf {
protected:
  // No put area is ever set, so written characters arrive here one at a time. Returning the
  // character instead of EOF reports success and keeps the stream in a good state.
  int overflow(int c) override { return c; }
};

} // namespace

StiffnessCommand::StiffnessCommand(CLI::App& app) {
  using namespace LatticeMechanics;
  // Axis and Solver are parsed as text, so they take their defaults from the settings here, before
  // capture_default_str below reads them for the help text. The lookup needs SolverNames to list
  // its names in the order of the enumerators' values.
  Axis = SettingNames::AxisName(Settings.Axis);
  Solver = SettingNames::SolverNames()[static_cast<std::size_t>(Settings.Solver)];
  Command = app.add_subcommand(
      "stiffness", "Solve a lattice file as a 3-D frame: effective modulus, Poisson's ratio, "
                   "the periodic stiffness matrix, beam forces.");
  // CLI11 keeps references to the bound members and fills them during parsing, so this object must
  // stay alive and in place until parsing has ended.
  Command->add_option("file", Input, "Lattice file to read")->required();
  Command->add_option("--modulus", Settings.Solid.YoungsModulus, "Young's modulus of the solid")
      ->required();
  Command
      ->add_option("--poisson", Settings.Solid.PoissonRatio,
                   "Poisson's ratio of the solid, inside (-1, 0.5)")
      ->required();
  Command
      ->add_option("--density", Settings.Solid.Density,
                   "Density of the solid (for mass and specific stiffness)")
      ->capture_default_str();
  AxisOption = Command->add_option("--axis", Axis, "Loading axis of the axial case: x, y or z")
                   ->capture_default_str();
  StrainOption = Command
                     ->add_option("--strain", Settings.Strain,
                                  "Strain of the axial case: positive stretches, negative "
                                  "compresses")
                     ->capture_default_str();
  Command->add_flag("--periodic", Periodic,
                    "Tie opposite faces and give the 6 x 6 effective elasticity matrix");
  Command->add_option("--loads", Loads, "Supports and loads from a JSON file (node sets)");
  YieldOption =
      Command->add_option("--yield", Yield, "Yield stress: report each beam's utilisation");
  Command->add_option("--buckling", Settings.BucklingModes,
                      "Find the K lowest linear buckling load factors and their modes");
  Command->add_flag("--euler-bernoulli", EulerBernoulli,
                    "Beams without shear deformation (default: Timoshenko)");
  Command
      ->add_option("--solver", Solver,
                   "auto (direct where its factor fits, else cg), direct (CHOLMOD), cg "
                   "(conjugate gradients, algebraic multigrid) or petsc (distributed: run "
                   "under mpirun -np N)")
      ->check(CLI::IsMember(SettingNames::SolverNames()))
      ->capture_default_str();
  Command->add_option("-o,--output", Output,
                      "Write the result as VTK (.vtu): displacements, beam forces, stresses");
  Command->add_flag("--json", Json, "Print the figures as one JSON object");
  Command->add_flag("--per-beam", PerBeam, "With --json: the per-node and per-beam arrays too");
}

void StiffnessCommand::Validate() const {
  if (Periodic && !Loads.empty()) {
    throw CLI::ValidationError("--periodic and --loads are two load cases: give one");
  }
  // Strain has a default value, so the value cannot show whether the user gave it. The option's
  // count can, and it refuses --strain here even when the number equals the default.
  if ((Periodic || !Loads.empty()) && StrainOption->count() > 0) {
    throw CLI::ValidationError("--strain belongs to the axial case, not to --periodic or --loads");
  }
  // Only --loads excludes --axis; a periodic run still accepts it.
  if (!Loads.empty() && AxisOption->count() > 0) {
    throw CLI::ValidationError("--axis belongs to the axial and periodic cases, not to --loads");
  }
  if (PerBeam && !Json) {
    throw CLI::ValidationError("--per-beam needs --json");
  }
  // The extension comes back in lower case and without its dot, so result.VTU passes. An empty
  // Output means that no file was asked for.
  if (!Output.empty() && LatticeJobs::PathNames::LoweredExtension(Output) != "vtu") {
    throw CLI::ValidationError("the result is written as VTK XML: name it .vtu");
  }
}

void StiffnessCommand::Run(std::ostream& out) const {
  using namespace LatticeMechanics;
  LatticeJobs::StiffnessOptions options;
  options.Input = Input;
  options.Output = Output;
  options.Modulus = Settings.Solid.YoungsModulus;
  options.Poisson = Settings.Solid.PoissonRatio;
  options.Density = Settings.Solid.Density;
  options.Axis = Axis;
  options.Strain = Settings.Strain;
  options.Periodic = Periodic;
  options.Loads = Loads;
  options.EulerBernoulli = EulerBernoulli;
  options.Solver = Solver;
  // Yield is 0 when the option is left out, and copying that would look like a yield stress of
  // zero. The field is therefore set only when the option was given.
  if (YieldOption->count() > 0) {
    options.YieldStress = Yield;
  }
  options.Buckling = Settings.BucklingModes;
  // Checked (and the load file read) before PETSc's processes start.
  const MechanicsSettings settings = LatticeJobs::StiffnessSettings(options);

  // PETSc's processes: started now for the distributed solver, on first need otherwise. The
  // processes other than the lead one print nothing, errors included (the lead prints them).
  ParallelSession session;
  // Standard error keeps this buffer to the end of the process, past static destruction (where
  // the runtime flushes it), so it is never destroyed.
  static NullBuffer* const nothing = new NullBuffer();
  // Each process needs a stream for Print, and this one lets the others run the same code as the
  // lead without output.
  std::ostream silent(nothing);
  // The distributed solver needs its processes running before the job, since Lead is passed to the
  // job below. Silencing std::cerr at this point also covers messages written there about a
  // failure during the solve.
  if (settings.Solver == SolverChoice::Distributed) {
    session.Start();
    if (!session.Lead()) {
      std::cerr.rdbuf(nothing);
    }
  }
  LatticeJobs::StiffnessRun run;
  {
    // The block destroys the progress object, and with it a line left open, before warnings are
    // printed.
    StageProgress progress(Input);
    run = LatticeJobs::RunStiffness(options, progress, session.Lead());
  }
  // The role is asked again because the session may have started on first need during the run,
  // after the test above was skipped.
  if (!session.Lead()) {
    std::cerr.rdbuf(nothing);
  }
  LatticeFile::Warn(run.Warnings);
  Print(*run.Lattice, run.Result, run.Settings, session.Lead() ? out : silent);
}

void StiffnessCommand::Print(const LatticeNBModel& lattice,
                             const LatticeMechanics::MechanicsResult& result,
                             const LatticeMechanics::MechanicsSettings& settings,
                             std::ostream& out) const {
  using namespace LatticeMechanics;
  // JSON output has to remain one parsable object, so none of the text below may follow it, the
  // line naming the written file included.
  if (Json) {
    out << ResultWriter::ToJson(result, PerBeam) << '\n';
    return;
  }
  // Six significant digits: 123456.789 prints as 123457. The setting stays on the caller's stream
  // after the return.
  out << std::setprecision(6);
  out << Input << ": " << lattice.NumNodes() << " nodes, " << lattice.NumBeams() << " beams, "
      << result.Memory.Unknowns << " unknowns, solved by " << result.Solver;
  if (result.Iterations > 0) {
    out << " in " << result.Iterations << " iterations";
  }
  // The breakdown is left out for a single process. Memory is given in decimal gigabytes, so
  // 2500000000 bytes print as 2.5.
  if (result.Ranks.size() > 1) {
    out << "\nper process: ";
    for (std::size_t rank = 0; rank < result.Ranks.size(); ++rank) {
      out << (rank == 0 ? "" : "; ") << result.Ranks[rank].Rows << " rows, "
          << static_cast<double>(result.Ranks[rank].PeakBytes) / 1e9 << " GB peak";
    }
  }
  out << "\nrelative density " << result.RelativeDensity << ", mass " << result.Mass << '\n';
  const char* axis = SettingNames::AxisName(settings.Axis);
  if (settings.Case == LoadCase::Axial) {
    const AxialFigures& a = result.Axial;
    // The word follows the sign of the strain asked for: -0.01 reads as compression, while zero
    // reads as tension. The modulus is also shown divided by the solid's, which makes results for
    // different solids comparable.
    out << (settings.Strain < 0 ? "compression" : "tension") << " along " << axis << ", strain "
        << a.Strain << ": E* = " << a.EffectiveModulus
        << " (E*/Es = " << a.EffectiveModulus / settings.Solid.YoungsModulus << "), reaction "
        << a.Reaction << '\n'
        << "Poisson's ratio nu_" << axis << SettingNames::AxisName(a.LateralAxes[0]) << " = "
        << a.PoissonRatio[0] << ", nu_" << axis << SettingNames::AxisName(a.LateralAxes[1]) << " = "
        << a.PoissonRatio[1] << ", specific stiffness E*/mass = " << a.SpecificStiffness << '\n';
  } else if (settings.Case == LoadCase::Periodic) {
    const PeriodicFigures& p = result.Periodic;
    out << "effective elasticity matrix (xx, yy, zz, yz, xz, xy):\n";
    for (std::size_t row = 0; row < 6; ++row) {
      out << ' ';
      for (std::size_t column = 0; column < 6; ++column) {
        // The matrix is stored row by row in one array: row 3 (yz) and column 1 (yy) are at 6 * 3
        // + 1 = 19. The fixed width keeps the columns aligned.
        out << ' ' << std::setw(13) << p.Stiffness[6 * row + column];
      }
      out << '\n';
    }
    // The Poisson's ratios printed are entries 0, 1 and 3, labelled xy, xz and yz. Entry 2 is
    // passed over, so the indices must not be renumbered as consecutive ones.
    out << "E* = " << p.YoungsModulus[0] << ", " << p.YoungsModulus[1] << ", " << p.YoungsModulus[2]
        << " (x, y, z); G* = " << p.ShearModulus[0] << ", " << p.ShearModulus[1] << ", "
        << p.ShearModulus[2] << " (yz, xz, xy)\n"
        << "nu* = " << p.PoissonRatio[0] << " (xy), " << p.PoissonRatio[1] << " (xz), "
        << p.PoissonRatio[3] << " (yz); Zener ratio " << p.ZenerRatio
        << ", largest over smallest E* " << p.ModulusRatio << '\n';
  } else {
    const CustomFigures& c = result.Custom;
    out << "applied force (" << c.Applied[0] << ", " << c.Applied[1] << ", " << c.Applied[2]
        << "), reaction (" << c.Reaction[0] << ", " << c.Reaction[1] << ", " << c.Reaction[2]
        << ")\n";
  }
  out << "largest displacement " << result.MaxDisplacement << ", largest von Mises stress "
      << result.MaxVonMises;
  // Holds a value only in some results, so it is tested before it is read.
  if (result.MaxUtilisation) {
    out << ", utilisation " << *result.MaxUtilisation;
  }
  out << '\n';
  if (!result.BucklingFactors.empty()) {
    out << "buckling load factors:";
    for (double factor : result.BucklingFactors) {
      out << ' ' << factor;
    }
    out << '\n';
  } else if (settings.BucklingModes > 0) {
    out << "no buckling: the loads compress no beam enough to find a factor\n";
  }
  // Nothing is written here; the path went to the job with the options, and this only reports it.
  if (!Output.empty()) {
    out << "wrote " << Output << ": " << lattice.NumNodes() << " points, " << lattice.NumBeams()
        << " lines with forces and stresses\n";
  }
}
