/*
 * Gives 3MF failures their own type, passing the message to DesignError.
 */
#include "ThreeMfError.h"

namespace LatticeThreeMf {

ThreeMfError::ThreeMfError(const std::string& message) : DesignError(message) {}

ThreeMfError::~ThreeMfError() = default;

} // namespace LatticeThreeMf
