// ThreeMfError: what every LatticeThreeMf call throws when it refuses a package or a value.
#ifndef LATTICETHREEMF_THREEMFERROR_H
#define LATTICETHREEMF_THREEMFERROR_H

#include "DesignError.h"
#include "LatticeThreeMfExport.h"

#include <string>

namespace LatticeThreeMf {

// A 3MF file is one of the solids the design library's hosts read, so its refusals are design
// errors too: a host that reports those reports these the same way.
class LATTICETHREEMF_API ThreeMfError : public LatticeDesign::DesignError {
public:
  // An error whose what() is message, one line that names the file and the problem.
  explicit ThreeMfError(const std::string& message);
  ~ThreeMfError() override;
  ThreeMfError(const ThreeMfError&) = default;
  ThreeMfError& operator=(const ThreeMfError&) = default;
};

} // namespace LatticeThreeMf

#endif
