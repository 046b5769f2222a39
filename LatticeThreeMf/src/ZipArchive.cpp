/*
 * Walks a zip archive held in memory from its end record to the central directory and the local
 * headers, and can write it out again with some contents swapped. ZipEntriesOf yields entries with
 * offsets into that same buffer, which ZipContents and ZipRebuilt then use without checking them
 * again, so both need the unchanged buffer the entries came from. Failures in reading show as an
 * empty result and not as an exception thrown here.
 */
#include "ZipArchive.h"

#include "ZipSignatures.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace LatticeThreeMf {

namespace {

constexpr std::size_t EndBytes = 22;
constexpr std::size_t CentralBytes = 46;
constexpr std::size_t LocalBytes = 30;

// Builds the value from the highest byte down, so the bytes 50 4b give 0x4b50. It does no bounds
// check; the caller must know that at + bytes lies within data.
std::uint64_t Little(const std::vector<std::uint8_t>& data, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) {
    value = (value << 8) | data[at + static_cast<std::size_t>(i)];
  }
  return value;
}

void PutLittle(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
}

} // namespace

std::vector<ZipEntry> ZipEntriesOf(const std::vector<std::uint8_t>& data) {
  if (data.size() < EndBytes) {
    return {};
  }
  // Starts one past the last place a record fits, because the loop decrements before its body
  // runs: 100 bytes give 79, and the first probe is at 78. The scan runs backwards since a comment
  // of up to 65535 bytes may follow the record.
  std::size_t end = data.size() - EndBytes + 1;
  const std::size_t earliest = data.size() > EndBytes + 65535 ? data.size() - EndBytes - 65535 : 0;
  bool found = false;
  while (end-- > earliest) {
    if (Little(data, end, 4) == EndSignature) {
      found = true;
      break;
    }
  }
  const std::uint64_t count = found ? Little(data, end + 10, 2) : 0;
  const std::uint64_t offset = found ? Little(data, end + 16, 4) : 0;
  // These all-ones values mean that the real ones stand in a zip64 record, which is not followed
  // here.
  if (!found || count == 0xffff || offset == 0xffffffff) {
    return {};
  }
  std::vector<ZipEntry> entries;
  std::uint64_t at = offset;
  for (std::uint64_t i = 0; i < count; ++i) {
    // Comparing by subtraction after the size test keeps the unsigned arithmetic from wrapping. It
    // also catches an offset that the previous entry's lengths pushed past the end.
    if (at > data.size() || data.size() - at < CentralBytes ||
        Little(data, at, 4) != CentralSignature) {
      return {};
    }
    ZipEntry entry;
    entry.Method = static_cast<std::uint16_t>(Little(data, at + 10, 2));
    entry.Crc = static_cast<std::uint32_t>(Little(data, at + 16, 4));
    entry.Compressed = Little(data, at + 20, 4);
    entry.Size = Little(data, at + 24, 4);
    const std::uint64_t nameBytes = Little(data, at + 28, 2);
    const std::uint64_t extraBytes = Little(data, at + 30, 2);
    const std::uint64_t commentBytes = Little(data, at + 32, 2);
    const std::uint64_t local = Little(data, at + 42, 4);
    if (entry.Compressed == 0xffffffff || entry.Size == 0xffffffff || local == 0xffffffff ||
        data.size() - at - CentralBytes < nameBytes) {
      return {};
    }
    entry.Name.assign(reinterpret_cast<const char*>(data.data() + at + CentralBytes), nameBytes);
    if (local > data.size() || data.size() - local < LocalBytes ||
        Little(data, local, 4) != LocalSignature) {
      return {};
    }
    // The local header's own name and extra lengths are used, as its extra field may differ in
    // length from the directory's.
    entry.Data = local + LocalBytes + Little(data, local + 26, 2) + Little(data, local + 28, 2);
    if (entry.Data > data.size() || data.size() - entry.Data < entry.Compressed) {
      return {};
    }
    entries.push_back(entry);
    at += CentralBytes + nameBytes + extraBytes + commentBytes;
  }
  return entries;
}

std::string ZipContents(const std::vector<std::uint8_t>& data, const ZipEntry& entry,
                        std::uint64_t largest) {
  if (entry.Size > largest) {
    return {};
  }
  std::string text(static_cast<std::size_t>(entry.Size), '\0');
  if (entry.Method == 0) {
    std::memcpy(text.data(), data.data() + entry.Data,
                static_cast<std::size_t>(std::min(entry.Size, entry.Compressed)));
    return text;
  }
  if (entry.Method != 8) {
    return {};
  }
  z_stream stream{};
  // Negative window bits select raw deflate, as zip entries carry no zlib header or checksum.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
    return {};
  }
  // Fed a gigabyte at a time: zlib counts in 32 bits.
  const std::uint8_t* next = data.data() + entry.Data;
  std::uint64_t inLeft = entry.Compressed;
  std::uint64_t outAt = 0;
  int result = Z_OK;
  while (result == Z_OK) {
    if (stream.avail_in == 0) {
      const std::uint64_t take = std::min<std::uint64_t>(inLeft, 1u << 30);
      stream.next_in = const_cast<Bytef*>(next);
      stream.avail_in = static_cast<uInt>(take);
      next += take;
      inLeft -= take;
    }
    const std::uint64_t room = std::min<std::uint64_t>(text.size() - outAt, 1u << 30);
    stream.next_out = reinterpret_cast<Bytef*>(text.data() + outAt);
    stream.avail_out = static_cast<uInt>(room);
    result = inflate(&stream, Z_NO_FLUSH);
    outAt += room - stream.avail_out;
    // A call that made no progress is not final while both input and room remain; with either used
    // up the loop ends and the check below rejects the result.
    if (result == Z_BUF_ERROR && (stream.avail_in > 0 || inLeft > 0) && outAt < text.size()) {
      result = Z_OK;
    }
  }
  inflateEnd(&stream);
  // The stream must end exactly when the declared size is filled; a shorter or longer one gives an
  // empty string, just like an entry of size zero.
  return result == Z_STREAM_END && outAt == text.size() ? text : std::string();
}

std::vector<std::uint8_t> ZipRebuilt(const std::vector<std::uint8_t>& package,
                                     const std::vector<ZipEntry>& entries,
                                     const std::map<std::string, std::string>& replaced) {
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> directory;
  for (const ZipEntry& entry : entries) {
    // Names in replaced that match no entry are ignored, and entries sharing a name all receive
    // the same contents.
    const auto replacement = replaced.find(entry.Name);
    const bool rewritten = replacement != replaced.end();
    const std::string* kept = rewritten ? &replacement->second : nullptr;
    const std::uint16_t method = rewritten ? 0 : entry.Method;
    const std::uint32_t crc =
        rewritten
            ? static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(kept->data()),
                                               static_cast<uInt>(kept->size())))
            : entry.Crc;
    const std::uint64_t compressed = rewritten ? kept->size() : entry.Compressed;
    const std::uint64_t size = rewritten ? kept->size() : entry.Size;
    const std::uint64_t offset = out.size();
    PutLittle(out, LocalSignature, 4);
    PutLittle(out, 20, 2);
    // Flags are zero even if the source entry had a data descriptor: the CRC and sizes are known
    // now and stand in the header.
    PutLittle(out, 0, 2);
    PutLittle(out, method, 2);
    PutLittle(out, 0, 4);
    PutLittle(out, crc, 4);
    PutLittle(out, compressed, 4);
    PutLittle(out, size, 4);
    PutLittle(out, entry.Name.size(), 2);
    PutLittle(out, 0, 2);
    out.insert(out.end(), entry.Name.begin(), entry.Name.end());
    if (rewritten) {
      out.insert(out.end(), kept->begin(), kept->end());
    } else {
      const auto first = package.begin() + static_cast<std::ptrdiff_t>(entry.Data);
      out.insert(out.end(), first, first + static_cast<std::ptrdiff_t>(entry.Compressed));
    }
    PutLittle(directory, CentralSignature, 4);
    PutLittle(directory, 20, 2);
    PutLittle(directory, 20, 2);
    PutLittle(directory, 0, 2);
    PutLittle(directory, method, 2);
    PutLittle(directory, 0, 4);
    PutLittle(directory, crc, 4);
    PutLittle(directory, compressed, 4);
    PutLittle(directory, size, 4);
    PutLittle(directory, entry.Name.size(), 2);
    PutLittle(directory, 0, 2);
    PutLittle(directory, 0, 2);
    PutLittle(directory, 0, 2);
    PutLittle(directory, 0, 2);
    PutLittle(directory, 0, 4);
    // Points at the local header: after a first entry with a one-byte name and 5 data bytes, the
    // next offset is 30 + 1 + 5 = 36.
    PutLittle(directory, offset, 4);
    directory.insert(directory.end(), entry.Name.begin(), entry.Name.end());
  }
  const std::uint64_t directoryOffset = out.size();
  out.insert(out.end(), directory.begin(), directory.end());
  PutLittle(out, EndSignature, 4);
  PutLittle(out, 0, 2);
  PutLittle(out, 0, 2);
  PutLittle(out, entries.size(), 2);
  PutLittle(out, entries.size(), 2);
  PutLittle(out, directory.size(), 4);
  PutLittle(out, directoryOffset, 4);
  PutLittle(out, 0, 2);
  return out;
}

} // namespace LatticeThreeMf
