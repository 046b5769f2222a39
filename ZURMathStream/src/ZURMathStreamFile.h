// The file operations behind SaveToFile and LoadFromFile, the library's only platform code.
#ifndef ZURMATHSTREAM_ZURMATHSTREAMFILE_H
#define ZURMATHSTREAM_ZURMATHSTREAMFILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZURMathStreamFile {

// A run of bytes to be written.
struct Span {
  const std::uint8_t* Data;
  std::size_t Size;
};

// Replaces the file at path with the given pieces, one after another, so that no crash can leave
// path destroyed or half-written: the bytes go to a new file beside it, created exclusively under
// a fresh name, which is flushed to the device and then renamed over path. On failure the new
// file is removed, path is as it was, and ZURMathStreamError (FileAccess) is thrown.
void ReplaceFile(const std::string& path, const Span* pieces, std::size_t pieceCount);

// The whole content of the file at path; ZURMathStreamError (FileAccess) if it cannot be read.
std::vector<std::uint8_t> ReadFile(const std::string& path);

} // namespace ZURMathStreamFile

#endif
