// Reading a zip archive's directory in memory, and building it again with some entries' contents
// replaced: for repairing a package before lib3mf reads it.
#ifndef LATTICETHREEMF_ZIPARCHIVE_H
#define LATTICETHREEMF_ZIPARCHIVE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace LatticeThreeMf {

struct ZipEntry {
  std::string Name;
  std::uint16_t Method = 0;
  std::uint32_t Crc = 0;
  std::uint64_t Compressed = 0;
  std::uint64_t Size = 0;
  // Where the entry's data starts in the archive.
  std::uint64_t Data = 0;
};

// The entries of the archive; empty when it is not one these functions walk (zip64, a damaged
// directory or an entry outside the data): the 3MF reader then says what is wrong with it.
std::vector<ZipEntry> ZipEntriesOf(const std::vector<std::uint8_t>& archive);

// The entry's contents, inflated; empty for a method other than stored or deflated, bad data, or
// contents larger than largest bytes.
std::string ZipContents(const std::vector<std::uint8_t>& archive, const ZipEntry& entry,
                        std::uint64_t largest);

// The archive again, every entry as it was stored but those named in replaced (by their name as
// written), which are stored anew with the contents given.
std::vector<std::uint8_t> ZipRebuilt(const std::vector<std::uint8_t>& archive,
                                     const std::vector<ZipEntry>& entries,
                                     const std::map<std::string, std::string>& replaced);

} // namespace LatticeThreeMf

#endif
