// One run of the lattice tool: its exit status and everything it wrote.
#ifndef LATTICE_TOOL_TESTS_TOOLRUN_H
#define LATTICE_TOOL_TESTS_TOOLRUN_H

#include <csignal>
#include <functional>
#include <string>
#include <vector>

struct ToolRun {
  // What a run's process gets besides its arguments.
  struct Conditions {
    // NAME=VALUE entries added to the environment.
    std::vector<std::string> Environment;
    // A file-size limit in bytes (RLIMIT_FSIZE); 0 for none.
    unsigned long FileSizeLimit = 0;
    // Whether the tool starts with SIGXFSZ ignored, as a shell's `trap '' XFSZ` would leave it.
    bool IgnoreFileSizeSignal = false;
    // A signal sent to the tool once SendWhen returns true (polled while it runs); 0 for none.
    int Signal = 0;
    std::function<bool()> SendWhen;
  };

  // Runs the tool with arguments in folder, standard input closed and both outputs captured
  // (so neither is a terminal), without core files. Status is the exit status, or 128 + the
  // signal that ended it.
  static ToolRun Of(const std::vector<std::string>& arguments, const std::string& folder);
  static ToolRun Of(const std::vector<std::string>& arguments, const std::string& folder,
                    const Conditions& conditions);

  int Status = -1;
  std::string Out;
  std::string Err;
  // Whether the signal of the conditions was sent.
  bool Signalled = false;

  // Err split into lines.
  std::vector<std::string> ErrLines() const;
};

#endif
