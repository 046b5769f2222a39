#include "ZURMathStreamError.h"

ZURMathStreamError::ZURMathStreamError(Reason reason, const std::string& message)
    : std::runtime_error(message), Cause(reason) {}

ZURMathStreamError::ZURMathStreamError(const ZURMathStreamError& other) noexcept = default;

ZURMathStreamError&
ZURMathStreamError::operator=(const ZURMathStreamError& other) noexcept = default;

// Defined here so that the class's type information lives in this library alone and a host
// catches the very type the library throws.
ZURMathStreamError::~ZURMathStreamError() = default;

ZURMathStreamError::Reason ZURMathStreamError::GetReason() const noexcept {
  return Cause;
}
