#include "BlasThreads.h"

#include <tbb/global_control.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace LatticeMechanics {

namespace {

// Beyond four, a shared machine's cores spin more than they factorise (a 20^3 bcc block's
// solve: 6.4 s on one thread, 3.6 on two, 3.0 on four, 12.2 on eight).
constexpr int MostThreads = 4;

using SetThreads = void (*)(int);
using GetThreads = int (*)();

// OpenBLAS's calls, where the BLAS loaded is OpenBLAS.
SetThreads SetCall() {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym's documented use
  return reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads"));
}

GetThreads GetCall() {
  // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym's documented use
  return reinterpret_cast<GetThreads>(dlsym(RTLD_DEFAULT, "openblas_get_num_threads"));
}

} // namespace

BlasThreads::BlasThreads(double flops) {
  const SetThreads set = SetCall();
  const GetThreads get = GetCall();
  if (set == nullptr || get == nullptr || std::getenv("OPENBLAS_NUM_THREADS") != nullptr ||
      std::getenv("OMP_NUM_THREADS") != nullptr) {
    return;
  }
  const auto most = static_cast<double>(
      tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
  const double wanted =
      std::clamp(std::floor(flops / 4e9), 1.0, std::clamp(most, 1.0, double{MostThreads}));
  Previous = get();
  set(static_cast<int>(wanted));
}

BlasThreads::~BlasThreads() {
  if (Previous > 0) {
    SetCall()(Previous);
  }
}

} // namespace LatticeMechanics
