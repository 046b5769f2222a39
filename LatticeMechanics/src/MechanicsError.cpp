/*
 * Passes the message to std::runtime_error, so what() returns it unchanged.
 */
#include "MechanicsError.h"

namespace LatticeMechanics {

MechanicsError::MechanicsError(const std::string& message) : std::runtime_error(message) {}

MechanicsError::~MechanicsError() = default;

} // namespace LatticeMechanics
