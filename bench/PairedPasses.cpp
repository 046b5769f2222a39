/*
 * Runs two passes side by side and reduces their times to medians. Whole wraps a plain function as
 * a timed pass, and Time alternates the two sides, collecting one time per side and one ratio per
 * pair.
 */
#include "PairedPasses.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace {

// Takes a copy because nth_element reorders it; values must not be empty. For 4, 1, 3, 2 the upper
// middle is 3, the largest value before it is 2, and the result is 2.5.
double Median(std::vector<double> values) {
  const auto half = static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), values.begin() + half, values.end());
  const double upper = values[static_cast<std::size_t>(half)];
  if (values.size() % 2 != 0) {
    return upper;
  }
  return (*std::max_element(values.begin(), values.begin() + half) + upper) / 2;
}

} // namespace

PairedPasses::TimedPass PairedPasses::Whole(std::function<void()> pass) {
  return [pass = std::move(pass)] {
    const auto start = std::chrono::steady_clock::now();
    pass();
    return NanosecondsSince(start);
  };
}

bool PairedPasses::Time(benchmark::State& state, const TimedPass& library, const TimedPass& floor,
                        const char* failure) {
  std::vector<double> libraryNs;
  std::vector<double> floorNs;
  std::vector<double> ratios;
  bool failed = false;
  const auto runPair = [&](bool libraryFirst) {
    const double first = libraryFirst ? library() : floor();
    const double second = libraryFirst ? floor() : library();
    // Stays set once a pass returns NaN, so a failure in the untimed pair is reported in the first
    // iteration.
    failed = failed || std::isnan(first) || std::isnan(second);
    return libraryFirst ? std::make_pair(first, second) : std::make_pair(second, first);
  };
  runPair(true);
  for (auto _ : state) {
    const std::pair<double, double> pair = runPair(ratios.size() % 2 == 0);
    if (failed) {
      state.SkipWithError(failure);
      break;
    }
    // The benchmark library expects seconds, hence the factor from nanoseconds.
    state.SetIterationTime(pair.first * 1e-9);
    libraryNs.push_back(pair.first);
    floorNs.push_back(pair.second);
    ratios.push_back(pair.first / pair.second);
  }
  if (failed || ratios.empty()) {
    if (!failed) {
      state.SkipWithError("no pair was timed");
    }
    return false;
  }
  state.counters["library_pass_ns"] = Median(libraryNs);
  state.counters["floor_pass_ns"] = Median(floorNs);
  state.counters["pass_ratio"] = Median(ratios);
  return true;
}
