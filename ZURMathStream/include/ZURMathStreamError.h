// The one exception class of the ZURMathStream library.
#ifndef ZURMATHSTREAM_ZURMATHSTREAMERROR_H
#define ZURMATHSTREAM_ZURMATHSTREAMERROR_H

#include "ZURMathStreamExport.h"

#include <stdexcept>
#include <string>

// Thrown by ZURMathStream for a read that finds no value of the type asked for, for bytes or a
// file that do not hold a valid stream, and for a file that cannot be read or written. The
// message names the operation, what was expected, what was found and where. Whatever throws it
// leaves every stream as it was before the call.
class ZURMATHSTREAM_API ZURMathStreamError : public std::runtime_error {
public:
  // What went wrong, for callers that react to some failures and not to others.
  enum class Reason {
    EndOfData,          // a read found no value left
    TypeMismatch,       // a read found a value of another type
    NotAStream,         // loaded bytes do not begin with the stream's magic number
    UnsupportedVersion, // loaded bytes are a stream of a format version this library cannot read
    Truncated,          // loaded bytes end before the values that their header announces
    Corrupt,            // loaded bytes are malformed or fail their checksum
    FileAccess          // a file could not be opened, read, written or renamed
  };

  // An error of the given reason with the given message (what() returns it).
  ZURMathStreamError(Reason reason, const std::string& message);
  ZURMathStreamError(const ZURMathStreamError& other) noexcept;
  ZURMathStreamError& operator=(const ZURMathStreamError& other) noexcept;
  ~ZURMathStreamError() override;

  // The reason given on construction.
  Reason GetReason() const noexcept;

private:
  Reason Cause;
};

#endif
