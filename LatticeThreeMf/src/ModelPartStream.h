// The model part of a package, streamed into its zip entry as it is formatted: long runs of
// elements (vertices, triangles, beams) are cut into chunks that several threads format (and
// deflate) at once, written in order as they come, so that only a few chunks are ever held.
#ifndef LATTICETHREEMF_MODELPARTSTREAM_H
#define LATTICETHREEMF_MODELPARTSTREAM_H

#include "Interrupter.h"
#include "ZipWriter.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace LatticeThreeMf {

class ModelPartStream {
public:
  // Formats elements into the zip entry begun on zip (deflated or stored, as it was begun), on
  // threads threads (at least 1), reporting to progress per chunk against totalElements.
  ModelPartStream(ZipWriter& zip, bool deflated, unsigned threads,
                  LatticeProgress::Interrupter& progress, std::uint64_t totalElements);

  // Appends text as it is (the markup between the runs of elements).
  void Text(const std::string& text);

  // Appends count elements, element i formatted by format(first, last, out) for the chunk
  // [first, last) it falls in, appending to out. format is called on several threads at once
  // with different chunks, so it must only read shared state. Exceptions it throws reach the
  // caller once the threads are stopped.
  using Formatter = std::function<void(std::size_t, std::size_t, std::string&)>;
  void Elements(std::size_t count, const Formatter& format);

  // Writes any text still held.
  void Flush();

private:
  void Append(std::string& raw);

  ZipWriter& Zip;
  bool Deflated;
  unsigned Threads;
  LatticeProgress::Interrupter& Progress;
  std::uint64_t Total;
  std::uint64_t Done = 0;
  std::string Held;
};

} // namespace LatticeThreeMf

#endif
