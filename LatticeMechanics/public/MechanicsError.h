// MechanicsError: what every LatticeMechanics call throws when it refuses its input or cannot
// solve the problem it was given.
#ifndef LATTICEMECHANICS_MECHANICSERROR_H
#define LATTICEMECHANICS_MECHANICSERROR_H

#include "LatticeMechanicsExport.h"

#include <stdexcept>
#include <string>

namespace LatticeMechanics {

class LATTICEMECHANICS_API MechanicsError : public std::runtime_error {
public:
  // An error whose what() is message, one line that names the problem and what to do.
  explicit MechanicsError(const std::string& message);
  ~MechanicsError() override;
  MechanicsError(const MechanicsError&) = default;
  MechanicsError& operator=(const MechanicsError&) = default;
};

} // namespace LatticeMechanics

#endif
