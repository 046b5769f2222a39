/*
 * Defines the exception's constructors, assignment and destructor out of line, in the library that
 * exports them.
 */
#include "Interrupted.h"

namespace LatticeProgress {

Interrupted::Interrupted() : std::runtime_error("interrupted") {}
Interrupted::Interrupted(const Interrupted&) = default;
Interrupted& Interrupted::operator=(const Interrupted&) = default;
Interrupted::~Interrupted() = default;

} // namespace LatticeProgress
