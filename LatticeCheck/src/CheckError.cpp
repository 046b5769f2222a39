/*
 * Defines CheckError's constructor and destructor out of line, inside the exporting library.
 */
#include "CheckError.h"

namespace LatticeCheck {

CheckError::CheckError(const std::string& message) : std::runtime_error(message) {}

CheckError::~CheckError() = default;

} // namespace LatticeCheck
