// The stream encoding's constants and byte-level helpers, in one place.
//
// Format versions:
//   1  the first: magic number, version, CRC-32 of the value section, value count, then per value
//      a type byte, a little-endian payload and an optional label.
#ifndef ZURMATHSTREAM_ZURMATHSTREAMFORMAT_H
#define ZURMATHSTREAM_ZURMATHSTREAMFORMAT_H

#include "ZURMathStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ZURMathStreamFormat {

// "\x89ZMS\r\n\x1a\n": the high first byte catches 7-bit transfers, the CR LF pair catches
// line-ending conversion, and 0x1A stops a DOS-style text listing of the file.
constexpr std::uint8_t Magic[8] = {0x89, 'Z', 'M', 'S', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint32_t Version = 1;

constexpr std::size_t MagicOffset = 0;
constexpr std::size_t VersionOffset = 8;
constexpr std::size_t ChecksumOffset = 12;
constexpr std::size_t CountOffset = 16;
constexpr std::size_t HeaderSize = 24;

// The type byte: the type code in its low seven bits, the label flag in the high bit.
constexpr std::uint8_t TypeCodeMask = 0x7F;
constexpr std::uint8_t LabelFlag = 0x80;
constexpr std::uint8_t UShortCode = 1;
constexpr std::uint8_t ULongCode = 2;
constexpr std::uint8_t DoubleCode = 3;

// A label is kept up to this many bytes, its length being a 16-bit field.
constexpr std::size_t MaxLabelSize = 0xFFFF;
constexpr std::size_t LabelLengthSize = 2;

// The fewest bytes a value takes: type byte and a 16-bit payload.
constexpr std::size_t SmallestValueSize = 3;

// The payload width of a type code; 0 for a code that names no type.
constexpr std::size_t PayloadSize(std::uint8_t code) {
  return code == UShortCode ? 2 : code == ULongCode ? 4 : code == DoubleCode ? 8 : 0;
}

// Payloads in the encoding's byte order; ZURMATHSTREAM_LITTLE_ENDIAN_HOST (ZURMathStream.h) picks a
// plain copy where the host agrees with it.
template <std::size_t Width>
inline void StoreLittleEndian(std::uint8_t* out, std::uint64_t value) {
  static_assert(Width <= sizeof value, "payloads are at most 8 bytes");
#if ZURMATHSTREAM_LITTLE_ENDIAN_HOST
  std::memcpy(out, &value, Width);
#else
  for (std::size_t i = 0; i < Width; ++i) {
    out[i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
#endif
}

template <std::size_t Width>
inline std::uint64_t LoadLittleEndian(const std::uint8_t* in) {
  static_assert(Width <= sizeof(std::uint64_t), "payloads are at most 8 bytes");
  std::uint64_t value = 0;
#if ZURMATHSTREAM_LITTLE_ENDIAN_HOST
  std::memcpy(&value, in, Width);
#else
  for (std::size_t i = 0; i < Width; ++i) {
    value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  }
#endif
  return value;
}

} // namespace ZURMathStreamFormat

#endif
