// What a long operation tells its host about how far it has got, and how the host asks it to stop.
#ifndef LATTICEPROGRESS_INTERRUPTER_H
#define LATTICEPROGRESS_INTERRUPTER_H

#include "LatticeProgressExport.h"

namespace LatticeProgress {

// The names are those of OpenVDB's interrupter, so that one can be handed to OpenVDB's tools as it
// is. The base does nothing and never asks to stop, so a default-constructed Interrupter is the
// "no progress, no cancel" argument. A host derives from it to show progress or to cancel.
//
// An operation calls start once when it begins, wasInterrupted now and then while it works, and
// end once when it is over, whether it finished, failed or was stopped. When wasInterrupted
// answers true, the operation throws Interrupted and leaves nothing behind: its outputs are as
// they were before the call. Operations may nest (a fill that welds): each calls start and end
// around its own work, so a host sees the names of the stages as they come.
class LATTICEPROGRESS_API Interrupter {
public:
  Interrupter();
  Interrupter(const Interrupter&);
  Interrupter& operator=(const Interrupter&);
  virtual ~Interrupter();

  // An operation named `name` (a short phrase such as "filling", never null) begins.
  virtual void start(const char* name);
  // The operation that began last is over.
  virtual void end();
  // `percent` is how much of the current operation is done, from 0 to 100, or -1 where that is
  // not known. Returns true to ask the operation to stop; the base always returns false.
  virtual bool wasInterrupted(int percent = -1);

  // Calls wasInterrupted(percent) and throws Interrupted when it answers true.
  void check(int percent = -1);
  // check with the percent that `done` steps are of `total`: 0 when total is 0, 100 when done
  // is total or more, never rounded up to 100 before.
  void checkSteps(unsigned long long done, unsigned long long total);
};

} // namespace LatticeProgress

#endif
