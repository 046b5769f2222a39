// Writes a zip archive front to back onto a stream, without seeking: each entry's local header,
// its data, and for an entry written in pieces a data descriptor with its CRC-32 and sizes; then
// the central directory. An archive or an entry past the classic format's 4 GiB and 65535
// entries is written in the zip64 form (an entry must say so when it begins).
#ifndef LATTICETHREEMF_ZIPWRITER_H
#define LATTICETHREEMF_ZIPWRITER_H

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace LatticeThreeMf {

class ZipWriter {
public:
  // Writes onto out, which must outlive the writer.
  explicit ZipWriter(std::ostream& out);

  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // A whole entry named name holding contents, deflated. Throws ThreeMfError on a failed write.
  void AddEntry(const std::string& name, const std::string& contents);

  // Begins an entry written in pieces. deflated: the pieces are raw deflate data that end on a
  // byte boundary without a final block (EndEntry adds one); else they are stored. large: the
  // entry may pass 4 GiB and is written in the zip64 form.
  void BeginEntry(const std::string& name, bool deflated, bool large);
  // Appends one piece of the entry begun: size bytes at data, which hold rawSize bytes of the
  // entry's contents whose CRC-32 is rawCrc.
  void AppendPiece(const std::uint8_t* data, std::size_t size, std::uint64_t rawSize,
                   std::uint32_t rawCrc);
  // Ends the entry begun with its data descriptor.
  void EndEntry();

  // Writes the central directory. Returns the archive's size in bytes.
  std::uint64_t Finish();

private:
  struct Entry {
    std::string Name;
    std::uint16_t Method = 0;
    std::uint16_t Flags = 0;
    std::uint32_t Crc = 0;
    std::uint64_t Compressed = 0;
    std::uint64_t Size = 0;
    std::uint64_t Offset = 0;
    bool Large = false;
  };

  // Throws ThreeMfError for a failed write, with the system's reason.
  [[noreturn]] void Fail() const;
  void Put(const void* data, std::size_t size);
  void PutLocalHeader(const Entry& entry);

  std::ostream& Out;
  std::uint64_t Written = 0;
  std::vector<Entry> Entries;
  bool Open = false;
};

} // namespace LatticeThreeMf

#endif
