// CheckError: what every LatticeCheck call throws when it refuses its input.
#ifndef LATTICECHECK_CHECKERROR_H
#define LATTICECHECK_CHECKERROR_H

#include "LatticeCheckExport.h"

#include <stdexcept>
#include <string>

namespace LatticeCheck {

class LATTICECHECK_API CheckError : public std::runtime_error {
public:
  // An error whose what() is message, one line that names the problem.
  explicit CheckError(const std::string& message);
  ~CheckError() override;
  CheckError(const CheckError&) = default;
  CheckError& operator=(const CheckError&) = default;
};

} // namespace LatticeCheck

#endif
