// How the library's long calls report how far they have got.
#ifndef LATTICEDESIGN_DESIGNPROGRESS_H
#define LATTICEDESIGN_DESIGNPROGRESS_H

#include <cstdint>
#include <functional>

namespace LatticeDesign {

// Called now and then with the steps done so far and the steps in all (done <= total); an empty
// function is never called. It may throw to abandon the work, which then leaves nothing behind.
using ProgressCallback = std::function<void(std::uint64_t done, std::uint64_t total)>;

} // namespace LatticeDesign

#endif
