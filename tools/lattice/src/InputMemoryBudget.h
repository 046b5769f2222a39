// How much memory a command may count on, so that an input or a result too large for the machine
// is refused with the figures before anything is built, rather than ending in "out of memory"
// after minutes of work.
#ifndef LATTICE_TOOL_INPUTMEMORYBUDGET_H
#define LATTICE_TOOL_INPUTMEMORYBUDGET_H

#include <cstdint>
#include <string>

class InputMemoryBudget {
public:
  // Rough cost in memory of a lattice built by the library (a node with its id entry and edge
  // list, a beam with its two adjacency entries), used for estimates only.
  static constexpr std::uint64_t BytesPerNode = 160;
  static constexpr std::uint64_t BytesPerBeam = 128;

  // The bytes a command may use: the smallest of the machine's physical memory, the process's
  // address-space and data-size limits, and LATTICE_MEMORY_LIMIT when that is set (a number of
  // bytes, optionally followed by K, M or G).
  static std::uint64_t Available();

  // Throws ToolError "WHAT needs about N MB of memory, more than the M MB available" when needed
  // exceeds Available().
  static void Check(std::uint64_t needed, const std::string& what);

  // "12.5 MB", "3.2 GB": a byte count for messages.
  static std::string Text(std::uint64_t bytes);
};

#endif
