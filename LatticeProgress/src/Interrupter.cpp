#include "Interrupter.h"

#include "Interrupted.h"

namespace LatticeProgress {

namespace {

// floor(100 * done / total) for done < total, exact for every count: done * 100 needs more than
// 64 bits near the largest ones, so the two decimal digits are found one at a time, each by
// adding the remainder ten times modulo total.
int PercentBelowWhole(unsigned long long done, unsigned long long total) {
  int percent = 0;
  unsigned long long remainder = done;
  for (int digit = 0; digit < 2; ++digit) {
    int times = 0;
    unsigned long long sum = 0;
    for (int k = 0; k < 10; ++k) {
      if (sum >= total - remainder) {
        sum -= total - remainder;
        ++times;
      } else {
        sum += remainder;
      }
    }
    percent = percent * 10 + times;
    remainder = sum;
  }
  return percent;
}

} // namespace

Interrupter::Interrupter() = default;
Interrupter::Interrupter(const Interrupter&) = default;
Interrupter& Interrupter::operator=(const Interrupter&) = default;
Interrupter::~Interrupter() = default;

void Interrupter::start(const char* /*name*/) {}

void Interrupter::end() {}

bool Interrupter::wasInterrupted(int /*percent*/) {
  return false;
}

void Interrupter::check(int percent) {
  if (wasInterrupted(percent)) {
    throw Interrupted();
  }
}

void Interrupter::checkSteps(unsigned long long done, unsigned long long total) {
  const int percent = total == 0 ? 0 : done >= total ? 100 : PercentBelowWhole(done, total);
  check(percent);
}

} // namespace LatticeProgress
