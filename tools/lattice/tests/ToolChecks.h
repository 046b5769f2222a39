// What the tool tests expect of most runs, shared by the test programs.
#ifndef LATTICE_TOOL_TESTS_TOOLCHECKS_H
#define LATTICE_TOOL_TESTS_TOOLCHECKS_H

#include "ScratchFolder.h"
#include "ToolRun.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

// The tool's exit statuses: a failed job, and a command line it refused.
inline constexpr int FailureStatus = 1;
inline constexpr int UsageStatus = 2;

// Runs the tool in folder and expects success with nothing on standard error: output that is
// not a terminal gets no progress lines.
ToolRun RunOk(const ScratchFolder& folder, const std::vector<std::string>& arguments);

// The report of `info <file> --json`, run as RunOk runs.
nlohmann::json InfoOf(const ScratchFolder& folder, const std::string& file);

#endif
