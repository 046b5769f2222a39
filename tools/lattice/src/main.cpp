// lattice: generates, fills, welds, cleans, describes, exports, imports and meshes lattice files,
// on the LatticeModel, LatticeDesign and (where built) LatticeMesh libraries.
#include "CheckCommand.h"
#include "CleanCommand.h"
#include "ConformCommand.h"
#include "ExportCommand.h"
#include "FillCommand.h"
#include "GenerateCommand.h"
#include "ImportCommand.h"
#include "InfoCommand.h"
#include "InterruptSignal.h"
#include "LatticeCommands.h"
#include "OptionChecks.h"
#if defined(LATTICE_TOOL_HAS_MESH)
#include "MeshCommand.h"
#endif
#if defined(LATTICE_TOOL_HAS_MECHANICS)
#include "CalculixExport.h"
#include "StiffnessCommand.h"
#endif
#include "Interrupted.h"
#include "ToolError.h"
#include "UnitCell.h"
#include "ViewCommand.h"
#include "VoronoiCommand.h"
#include "WeldCommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>
#include <string>
#include <vector>

namespace {

// Exit statuses: a failed command, and a command line that could not be understood.
constexpr int FailureStatus = 1;
constexpr int UsageStatus = 2;

// The exit status after Ctrl-C, as a shell reports a process ended by SIGINT.
constexpr int InterruptedStatus = 128 + SIGINT;

} // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Generates, welds, cleans, describes, exports and imports 3-D beam lattice files (.zms)."};
  app.name("lattice");
  app.set_version_flag("--version", std::string("lattice ") + LATTICE_TOOL_VERSION);
  app.require_subcommand(1);
  // The help to see is the command's own where a command was named.
  app.failure_message([](const CLI::App* failed, const CLI::Error& error) {
    std::string help = "lattice --help";
    for (const CLI::App* command : failed->get_subcommands()) {
      help = "lattice " + command->get_name() + " --help";
    }
    return std::string("lattice: ") + error.what() + " (see " + help + ")\n";
  });

  // generate, weld, clean
  const GenerateCommand generate(app);
  const WeldCommand weld(app);
  const CleanCommand clean(app);

  // info, mesh
  const InfoCommand info(app);
#if defined(LATTICE_TOOL_HAS_MESH)
  const MeshCommand mesh(app);
#endif

  // export, import
  const ExportCommand exporting(app);
  const ImportCommand importing(app);

  // fill
  const FillCommand fill(app);
  // check, view
  const CheckCommand check(app);
  const ViewCommand view(app);
  // conform, voronoi
  const ConformCommand conform(app);
  const VoronoiCommand voronoi(app);
#if defined(LATTICE_TOOL_HAS_MECHANICS)
  // stiffness, and export's CalculiX deck
  const StiffnessCommand stiffness(app);
  const CalculixExport calculix(exporting.App());
#endif

  try {
    std::vector<std::string> commands = {"generate", "fill",   "weld",  "clean",
                                         "info",     "export", "import"};
    commands.insert(commands.end(), {"check", "view", "conform", "voronoi"});
#if defined(LATTICE_TOOL_HAS_MESH)
    commands.emplace_back("mesh");
#endif
#if defined(LATTICE_TOOL_HAS_MECHANICS)
    commands.emplace_back("stiffness");
#endif
    if (argc > 1 && argv[1][0] != '-' &&
        std::find(commands.begin(), commands.end(), argv[1]) == commands.end()) {
      std::string list;
      for (std::size_t i = 0; i < commands.size(); ++i) {
        list += (i == 0 ? "" : i + 1 == commands.size() ? " or " : ", ") + commands[i];
      }
      throw CLI::ValidationError("unknown command '" + std::string(argv[1]) + "': use " + list);
    }
    app.parse(argc, argv);
    if (generate.Parsed()) {
      generate.Validate();
    }
    if (fill.Parsed()) {
      fill.Validate();
    }
    if (conform.Parsed()) {
      conform.Validate();
    }
    if (voronoi.Parsed()) {
      voronoi.Validate();
    }
#if defined(LATTICE_TOOL_HAS_MECHANICS)
    if (stiffness.Parsed()) {
      stiffness.Validate();
    }
#endif
  } catch (const CLI::ParseError& error) {
    const int status = app.exit(error);
    return status == 0 ? 0 : UsageStatus;
  }

  int status = 0;
  // Ctrl-C asks the job to stop at its next check, which unwinds and leaves no output behind, in
  // the commands whose work checks the interrupter (every one but export's CalculiX deck, where
  // SIGINT still ends the process at once, removing the temporary).
  bool checksInterrupts = generate.Parsed() || weld.Parsed() || clean.Parsed() || fill.Parsed() ||
                          voronoi.Parsed() || conform.Parsed() || info.Parsed() || check.Parsed();
  checksInterrupts = checksInterrupts || importing.Parsed() || view.Parsed();
#if defined(LATTICE_TOOL_HAS_MECHANICS)
  checksInterrupts =
      checksInterrupts ||
      (exporting.Parsed() && !CalculixExport::Chosen(exporting.Output(), exporting.Format()));
#else
  checksInterrupts = checksInterrupts || exporting.Parsed();
#endif
#if defined(LATTICE_TOOL_HAS_MESH)
  checksInterrupts = checksInterrupts || mesh.Parsed();
#endif
#if defined(LATTICE_TOOL_HAS_MECHANICS)
  checksInterrupts = checksInterrupts || stiffness.Parsed();
#endif
  if (checksInterrupts) {
    LatticeJobs::InterruptSignal::Catch();
  }
  try {
    if (generate.Parsed()) {
      generate.Run(std::cout);
    } else if (weld.Parsed()) {
      weld.Run(std::cout);
    } else if (clean.Parsed()) {
      clean.Run(std::cout);
    } else if (info.Parsed()) {
      info.Run(std::cout);
#if defined(LATTICE_TOOL_HAS_MESH)
    } else if (mesh.Parsed()) {
      mesh.Run(std::cout);
#endif
#if defined(LATTICE_TOOL_HAS_MECHANICS)
    } else if (stiffness.Parsed()) {
      stiffness.Run(std::cout);
    } else if (exporting.Parsed() &&
               CalculixExport::Chosen(exporting.Output(), exporting.Format())) {
      calculix.Run(exporting.Input(), exporting.Output(), std::cout);
#endif
    } else if (exporting.Parsed()) {
      exporting.Run(std::cout);
    } else if (fill.Parsed()) {
      fill.Run(std::cout);
    } else if (check.Parsed()) {
      status = check.Run(std::cout);
    } else if (view.Parsed()) {
      view.Run(std::cout);
    } else if (conform.Parsed()) {
      conform.Run(std::cout);
    } else if (voronoi.Parsed()) {
      voronoi.Run(std::cout);
    } else if (importing.Parsed()) {
      importing.Run(std::cout);
    }
  } catch (const LatticeProgress::Interrupted&) {
    std::cerr << "lattice: interrupted\n";
    return InterruptedStatus;
  } catch (const ToolError& error) {
    std::cerr << "lattice: " << error.what() << '\n';
    return FailureStatus;
  } catch (const std::bad_alloc&) {
    std::cerr << "lattice: out of memory\n";
    return FailureStatus;
  } catch (const std::exception& error) {
    std::cerr << "lattice: " << error.what() << '\n';
    return FailureStatus;
  }
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "lattice: cannot write to standard output\n";
    return FailureStatus;
  }
  return status;
}
