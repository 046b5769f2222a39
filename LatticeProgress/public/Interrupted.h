// The exception that a long operation throws when its host asked it to stop.
#ifndef LATTICEPROGRESS_INTERRUPTED_H
#define LATTICEPROGRESS_INTERRUPTED_H

#include "LatticeProgressExport.h"

#include <stdexcept>

namespace LatticeProgress {

// Thrown by an operation whose Interrupter answered true to WasInterrupted; what() is
// "interrupted". Nothing the operation was building is left behind.
class LATTICEPROGRESS_API Interrupted : public std::runtime_error {
public:
  Interrupted();
  Interrupted(const Interrupted&);
  Interrupted& operator=(const Interrupted&);
  ~Interrupted() override;
};

} // namespace LatticeProgress

#endif
