/*
 * Streams an archive out in one forward pass, keeping a record of each entry in memory for the
 * central directory at the end. AddEntry takes a whole part and writes its final header at once,
 * while BeginEntry, a run of AppendPiece calls and EndEntry build an entry whose totals are known
 * only afterwards. Every byte goes through Put, whose running count supplies the offsets. Pieces
 * belong to the last entry recorded, so an open entry must be ended before another is begun or
 * added. Finish comes last and closes an entry still open.
 */
#include "ZipWriter.h"

#include "ThreeMfError.h"
#include "ZipSignatures.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace LatticeThreeMf {

namespace {

constexpr std::uint64_t Classic32 = 0xffffffffu;
constexpr std::uint16_t Zip64ExtraId = 0x0001;
// Version needed to extract: 2.0 (deflate), 4.5 (zip64).
constexpr std::uint16_t ClassicVersion = 20;
constexpr std::uint16_t Zip64Version = 45;
// Bit 3: the CRC-32 and sizes follow the data; bit 11: names are UTF-8.
constexpr std::uint16_t DescriptorFlag = 0x0008;
constexpr std::uint16_t Utf8Flag = 0x0800;
// 1980-01-01 00:00, the earliest MS-DOS date: the archive does not depend on the clock.
constexpr std::uint16_t DosTime = 0;
constexpr std::uint16_t DosDate = (1 << 5) | 1;

void Little(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
  }
}

} // namespace

ZipWriter::ZipWriter(std::ostream& out) : Out(out) {}

void ZipWriter::Fail() const {
  // The stream's own failure (a full disk, the file-size limit) as the system gave it.
  const int error = errno;
  throw ThreeMfError(std::string("cannot write the 3MF package") +
                     (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
}

void ZipWriter::Put(const void* data, std::size_t size) {
  // Cleared so that Fail reports a reason from this write and not one left by an earlier call.
  errno = 0;
  Out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!Out) {
    Fail();
  }
  // Counted only after success, so Written is the offset of the next byte, relative to the
  // writer's start and not to the stream's position.
  Written += size;
}

void ZipWriter::PutLocalHeader(const Entry& entry) {
  const bool described = (entry.Flags & DescriptorFlag) != 0;
  std::string header;
  Little(header, LocalSignature, 4);
  Little(header, entry.Large ? Zip64Version : ClassicVersion, 2);
  Little(header, entry.Flags, 2);
  Little(header, entry.Method, 2);
  Little(header, DosTime, 2);
  Little(header, DosDate, 2);
  Little(header, described ? 0 : entry.Crc, 4);
  // A zip64 entry puts all ones here whatever its size, which sends the reader to the extra field;
  // a described one puts zero, as its totals are not known yet.
  Little(header, entry.Large ? Classic32 : (described ? 0 : entry.Compressed), 4);
  Little(header, entry.Large ? Classic32 : (described ? 0 : entry.Size), 4);
  Little(header, entry.Name.size(), 2);
  Little(header, entry.Large ? 20 : 0, 2);
  header += entry.Name;
  if (entry.Large) {
    // The sizes follow in the descriptor; here they are zero.
    Little(header, Zip64ExtraId, 2);
    Little(header, 16, 2);
    Little(header, 0, 8);
    Little(header, 0, 8);
  }
  Put(header.data(), header.size());
}

void ZipWriter::AddEntry(const std::string& name, const std::string& contents) {
  Entry entry;
  entry.Name = name;
  entry.Method = 8;
  entry.Flags = Utf8Flag;
  entry.Offset = Written;
  entry.Size = contents.size();
  entry.Crc = static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(contents.data()),
                                               static_cast<uInt>(contents.size())));
  std::vector<std::uint8_t> packed(compressBound(static_cast<uLong>(contents.size())) + 16);
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw ThreeMfError("cannot start deflating a 3MF part");
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(contents.data()));
  stream.avail_in = static_cast<uInt>(contents.size());
  stream.next_out = packed.data();
  stream.avail_out = static_cast<uInt>(packed.size());
  // One call must consume everything, which the bound sized above allows for; any result but
  // Z_STREAM_END is therefore treated as a failure.
  const int result = deflate(&stream, Z_FINISH);
  entry.Compressed = packed.size() - stream.avail_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END) {
    throw ThreeMfError("cannot deflate a 3MF part");
  }
  // The whole part is deflated before the header goes out, because the header carries the
  // compressed size and cannot be changed later.
  PutLocalHeader(entry);
  Put(packed.data(), static_cast<std::size_t>(entry.Compressed));
  Entries.push_back(entry);
}

void ZipWriter::BeginEntry(const std::string& name, bool deflated, bool large) {
  Entry entry;
  entry.Name = name;
  entry.Method = deflated ? 8 : 0;
  entry.Flags = Utf8Flag | DescriptorFlag;
  entry.Offset = Written;
  entry.Large = large;
  PutLocalHeader(entry);
  Entries.push_back(entry);
  Open = true;
}

void ZipWriter::AppendPiece(const std::uint8_t* data, std::size_t size, std::uint64_t rawSize,
                            std::uint32_t rawCrc) {
  Entry& entry = Entries.back();
  Put(data, size);
  entry.Compressed += size;
  // Joins the checksum so far with the piece's own without seeing the raw bytes; rawSize tells how
  // far the first must be shifted. The pieces must therefore come in order. An entry starts at
  // zero, the CRC-32 of no bytes.
  entry.Crc = static_cast<std::uint32_t>(
      crc32_combine64(entry.Crc, rawCrc, static_cast<z_off64_t>(rawSize)));
  entry.Size += rawSize;
  // The classic form was settled when the header went out, so the entry cannot switch to zip64
  // now. The piece is already on the stream when this throws.
  if (!entry.Large && (entry.Size > Classic32 || entry.Compressed > Classic32)) {
    throw ThreeMfError("a 3MF part passed 4 GiB in a package begun without zip64");
  }
}

void ZipWriter::EndEntry() {
  Entry& entry = Entries.back();
  if (entry.Method == 8) {
    // The final block: empty, fixed Huffman codes.
    const std::uint8_t last[2] = {0x03, 0x00};
    Put(last, sizeof last);
    entry.Compressed += sizeof last;
  }
  std::string descriptor;
  Little(descriptor, DescriptorSignature, 4);
  Little(descriptor, entry.Crc, 4);
  // The width must match the header: 8-byte sizes go with the zip64 extra field.
  Little(descriptor, entry.Compressed, entry.Large ? 8 : 4);
  Little(descriptor, entry.Size, entry.Large ? 8 : 4);
  Put(descriptor.data(), descriptor.size());
  Open = false;
}

std::uint64_t ZipWriter::Finish() {
  if (Open) {
    EndEntry();
  }
  const std::uint64_t directoryOffset = Written;
  std::string directory;
  for (const Entry& entry : Entries) {
    // A size equal to 0xffffffff has to move as well, since that value in the 4-byte field means
    // zip64.
    const bool bigSize = entry.Large || entry.Size >= Classic32 || entry.Compressed >= Classic32;
    const bool bigOffset = entry.Offset >= Classic32;
    std::string extra;
    // The extra field holds only the values whose 4-byte fields are set to all ones, in this fixed
    // order; a big offset alone gives 8 bytes.
    if (bigSize) {
      Little(extra, entry.Size, 8);
      Little(extra, entry.Compressed, 8);
    }
    if (bigOffset) {
      Little(extra, entry.Offset, 8);
    }
    const bool zip64 = !extra.empty();
    Little(directory, CentralSignature, 4);
    Little(directory, zip64 ? Zip64Version : ClassicVersion, 2);
    Little(directory, zip64 ? Zip64Version : ClassicVersion, 2);
    Little(directory, entry.Flags, 2);
    Little(directory, entry.Method, 2);
    Little(directory, DosTime, 2);
    Little(directory, DosDate, 2);
    Little(directory, entry.Crc, 4);
    Little(directory, bigSize ? Classic32 : entry.Compressed, 4);
    Little(directory, bigSize ? Classic32 : entry.Size, 4);
    Little(directory, entry.Name.size(), 2);
    Little(directory, zip64 ? extra.size() + 4 : 0, 2);
    Little(directory, 0, 2); // comment
    Little(directory, 0, 2); // disk
    Little(directory, 0, 2); // internal attributes
    Little(directory, 0, 4); // external attributes
    Little(directory, bigOffset ? Classic32 : entry.Offset, 4);
    directory += entry.Name;
    if (zip64) {
      Little(directory, Zip64ExtraId, 2);
      Little(directory, extra.size(), 2);
      directory += extra;
    }
  }
  const std::uint64_t count = Entries.size();
  const bool zip64End =
      count >= 0xffff || directoryOffset >= Classic32 || directory.size() >= Classic32 ||
      std::any_of(Entries.begin(), Entries.end(), [](const Entry& entry) { return entry.Large; });
  if (zip64End) {
    // The record lies straight after the entries, so its offset is taken before anything more is
    // appended to directory.
    const std::uint64_t recordOffset = directoryOffset + directory.size();
    Little(directory, Zip64EndSignature, 4);
    Little(directory, 44, 8); // the record's size after this field
    Little(directory, Zip64Version, 2);
    Little(directory, Zip64Version, 2);
    Little(directory, 0, 4); // this disk
    Little(directory, 0, 4); // the directory's disk
    Little(directory, count, 8);
    Little(directory, count, 8);
    Little(directory, recordOffset - directoryOffset, 8);
    Little(directory, directoryOffset, 8);
    Little(directory, Zip64LocatorSignature, 4);
    Little(directory, 0, 4);
    Little(directory, recordOffset, 8);
    Little(directory, 1, 4);
  }
  // The string now also holds the 56-byte zip64 record and the 20-byte locator, which do not
  // count: 176 bytes stand for 100 of entries.
  const std::uint64_t directorySize =
      zip64End ? directory.size() - 56 - 20 : static_cast<std::uint64_t>(directory.size());
  Little(directory, EndSignature, 4);
  Little(directory, 0, 2);
  Little(directory, 0, 2);
  Little(directory, zip64End ? 0xffff : count, 2);
  Little(directory, zip64End ? 0xffff : count, 2);
  Little(directory, zip64End ? Classic32 : directorySize, 4);
  Little(directory, zip64End ? Classic32 : directoryOffset, 4);
  Little(directory, 0, 2);
  Put(directory.data(), directory.size());
  // Buffered bytes may leave the stream only now, so a failed write can still show here.
  errno = 0;
  Out.flush();
  if (!Out) {
    Fail();
  }
  return Written;
}

} // namespace LatticeThreeMf
