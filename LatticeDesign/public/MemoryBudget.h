// MemoryBudget: what a lattice will take in memory, and whether the machine has it, checked
// before the work starts so that a job too large is refused at once with the figure.
#ifndef LATTICEDESIGN_MEMORYBUDGET_H
#define LATTICEDESIGN_MEMORYBUDGET_H

#include "LatticeDesignExport.h"

#include <cstdint>
#include <optional>
#include <string>

namespace LatticeDesign {

class LATTICEDESIGN_API MemoryBudget {
public:
  // Heap bytes a LatticeNBModel holds per node and per beam, measured with mallinfo2 on joined
  // blocks of 40 x 40 x 40 cubic, bcc, octet and kelvin cells (glibc, 64-bit): 96 per node
  // (its vertex record, out-edge set header and part entry) and 178 to 193 per beam (its edge
  // record and one entry in each end's out-edge set), rounded up here.
  static constexpr std::uint64_t BytesPerNode = 96;
  static constexpr std::uint64_t BytesPerBeam = 200;

  // The bytes a model of that many nodes and beams holds.
  static std::uint64_t ModelBytes(std::uint64_t nodes, std::uint64_t beams);
  // The bytes this process can still take: MemAvailable from /proc/meminfo (or the available
  // physical pages), lowered to the address-space and data limits where those are set. Empty
  // where none of these can be read.
  static std::optional<std::uint64_t> AvailableBytes();
  // Throws DesignError "<what> needs about N GB, more than the M GB available" when bytes
  // exceed AvailableBytes(); does nothing where that is unknown.
  static void Require(std::uint64_t bytes, const std::string& what);
  // Bytes as text in the largest unit that keeps a leading digit: "512 bytes", "3.4 MB", "46.2 GB".
  static std::string BytesText(std::uint64_t bytes);
};

} // namespace LatticeDesign

#endif
