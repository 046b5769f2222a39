// The "N nodes, M beams" text of the jobs' messages.
#ifndef LATTICEJOBS_COUNTSTEXT_H
#define LATTICEJOBS_COUNTSTEXT_H

#include <cstdint>
#include <string>

namespace LatticeJobs {

// "<nodes> nodes, <beams> beams".
inline std::string CountsText(std::uint64_t nodes, std::uint64_t beams) {
  return std::to_string(nodes) + " nodes, " + std::to_string(beams) + " beams";
}

} // namespace LatticeJobs

#endif
