// CRC-32 as in IEEE 802.3 and zlib (reflected polynomial 0xEDB88320, initial value and final
// xor 0xFFFFFFFF): the checksum of a stream's value section.
#ifndef ZURMATHSTREAM_ZURMATHSTREAMCHECKSUM_H
#define ZURMATHSTREAM_ZURMATHSTREAMCHECKSUM_H

#include <cstddef>
#include <cstdint>

namespace ZURMathStreamChecksum {

// The CRC-32 of size bytes at data ("123456789" gives 0xCBF43926).
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);

} // namespace ZURMathStreamChecksum

#endif
