// The `info` command: a lattice file described (its counts, box, radii and measures), and with
// --volume (where the mesh library is built) meshed and measured by the mesh job.
#ifndef LATTICE_TOOL_INFOCOMMAND_H
#define LATTICE_TOOL_INFOCOMMAND_H

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

class InfoCommand {
public:
  // Adds the subcommand and its options to app.
  explicit InfoCommand(CLI::App& app);

  // Whether the command line named this command.
  bool Parsed() const { return Command->parsed(); }
  // Prints the description (text or JSON) on out. Throws the jobs' one-line errors.
  void Run(std::ostream& out) const;

private:
  // info --volume: the description followed by the mesh's figures (in JSON under "mesh").
  void RunVolume(std::ostream& out) const;

  CLI::App* Command = nullptr;
  std::string Input;
  bool Json = false;
  bool Volume = false;
  double Voxel = 0.0;
};

#endif
