#include "DesignError.h"

namespace LatticeDesign {

DesignError::DesignError(const std::string& message) : std::runtime_error(message) {}

// Defined here so that the class's type information lives in the library alone.
DesignError::~DesignError() = default;

} // namespace LatticeDesign
