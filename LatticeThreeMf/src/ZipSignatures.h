// The record signatures of the ZIP format (APPNOTE 4.3), shared by the reader and the writer.
#ifndef LATTICETHREEMF_ZIPSIGNATURES_H
#define LATTICETHREEMF_ZIPSIGNATURES_H

#include <cstdint>

namespace LatticeThreeMf {

inline constexpr std::uint32_t LocalSignature = 0x04034b50;
inline constexpr std::uint32_t DescriptorSignature = 0x08074b50;
inline constexpr std::uint32_t CentralSignature = 0x02014b50;
inline constexpr std::uint32_t Zip64EndSignature = 0x06064b50;
inline constexpr std::uint32_t Zip64LocatorSignature = 0x07064b50;
inline constexpr std::uint32_t EndSignature = 0x06054b50;

} // namespace LatticeThreeMf

#endif
