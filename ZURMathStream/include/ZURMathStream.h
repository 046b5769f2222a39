// ZURMathStream: a typed stream of values kept in memory. (Interface sketch: the stream
// library's own implementation, file and byte encodings and error class come with it.)
#ifndef ZURMATHSTREAM_ZURMATHSTREAM_H
#define ZURMATHSTREAM_ZURMATHSTREAM_H

#include "ZURMathStreamExport.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ZURMATHSTREAM_API ZURMathStream {
public:
  // An empty stream in memory, read position at its start.
  ZURMathStream();

  // Appends a value of the named type at the end of the stream.
  void WriteUShort(std::uint16_t value, const char* label);
  void WriteULong(std::uint32_t value, const char* label);
  void WriteDouble(double value, const char* label);

  // Reads the next value, which must be of the named type.
  void ReadUShort(std::uint16_t& value, const char* label);
  void ReadULong(std::uint32_t& value, const char* label);
  void ReadDouble(double& value, const char* label);
};

#endif
