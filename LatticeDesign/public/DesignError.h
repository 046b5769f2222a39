// DesignError: what every LatticeDesign call throws when it refuses its input.
#ifndef LATTICEDESIGN_DESIGNERROR_H
#define LATTICEDESIGN_DESIGNERROR_H

#include "LatticeDesignExport.h"

#include <stdexcept>
#include <string>

namespace LatticeDesign {

class LATTICEDESIGN_API DesignError : public std::runtime_error {
public:
  // An error whose what() is message, one line that names the problem.
  explicit DesignError(const std::string& message);
  ~DesignError() override;
  DesignError(const DesignError&) = default;
  DesignError& operator=(const DesignError&) = default;
};

} // namespace LatticeDesign

#endif
