// The `view` command: a lattice file drawn as one self-contained HTML page, coloured by a
// printer profile's findings when one is given, with a meshed solid (STL) beside it.
#ifndef LATTICE_TOOL_VIEWCOMMAND_H
#define LATTICE_TOOL_VIEWCOMMAND_H

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>
#include <vector>

class ViewCommand {
public:
  // Adds the subcommand and its options to app.
  explicit ViewCommand(CLI::App& app);

  // Whether the command line named this command.
  bool Parsed() const { return Command->parsed(); }
  // Reads, checks when asked, writes the page and reports on out. Throws ToolError, CheckError
  // or DesignError with one line.
  void Run(std::ostream& out) const;

private:
  CLI::App* Command = nullptr;
  std::string Input;
  std::string Profile;
  std::vector<double> BuildDirection;
  std::string Mesh;
  std::string Output;
};

#endif
