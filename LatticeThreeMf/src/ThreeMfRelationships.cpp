#include "ThreeMfRelationships.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

namespace {

constexpr std::uint32_t LocalSignature = 0x04034b50;
constexpr std::uint32_t CentralSignature = 0x02014b50;
constexpr std::uint32_t EndSignature = 0x06054b50;
constexpr std::size_t EndBytes = 22;
constexpr std::size_t CentralBytes = 46;
constexpr std::size_t LocalBytes = 30;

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

struct Entry {
  std::string Name;
  std::uint16_t Method = 0;
  std::uint32_t Crc = 0;
  std::uint64_t Compressed = 0;
  std::uint64_t Size = 0;
  // Where the entry's data starts in the package.
  std::uint64_t Data = 0;
};

std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The entries of the archive; empty when it is not one this reader walks (it leaves the verdict
// to the 3MF reader).
std::vector<Entry> EntriesOf(const std::vector<std::uint8_t>& data) {
  if (data.size() < EndBytes) {
    return {};
  }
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
  if (!found || count == 0xffff || offset == 0xffffffff) {
    return {};
  }
  std::vector<Entry> entries;
  std::uint64_t at = offset;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (at > data.size() || data.size() - at < CentralBytes ||
        Little(data, at, 4) != CentralSignature) {
      return {};
    }
    Entry entry;
    entry.Method = static_cast<std::uint16_t>(Little(data, at + 10, 2));
    entry.Crc = static_cast<std::uint32_t>(Little(data, at + 16, 4));
    entry.Compressed = Little(data, at + 20, 4);
    entry.Size = Little(data, at + 24, 4);
    const std::uint64_t nameBytes = Little(data, at + 28, 2);
    const std::uint64_t extraBytes = Little(data, at + 30, 2);
    const std::uint64_t commentBytes = Little(data, at + 32, 2);
    const std::uint64_t local = Little(data, at + 42, 4);
    if (entry.Compressed == 0xffffffff || local == 0xffffffff ||
        data.size() - at - CentralBytes < nameBytes) {
      return {};
    }
    entry.Name.assign(reinterpret_cast<const char*>(data.data() + at + CentralBytes), nameBytes);
    if (local > data.size() || data.size() - local < LocalBytes ||
        Little(data, local, 4) != LocalSignature) {
      return {};
    }
    entry.Data = local + LocalBytes + Little(data, local + 26, 2) + Little(data, local + 28, 2);
    if (entry.Data > data.size() || data.size() - entry.Data < entry.Compressed) {
      return {};
    }
    entries.push_back(entry);
    at += CentralBytes + nameBytes + extraBytes + commentBytes;
  }
  return entries;
}

// The entry's bytes, inflated; empty for a method this reader does not know or bad data.
std::string Contents(const std::vector<std::uint8_t>& data, const Entry& entry) {
  constexpr std::uint64_t LargestRelationships = std::uint64_t{1} << 24;
  if (entry.Size > LargestRelationships) {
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
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
    return {};
  }
  stream.next_in = const_cast<Bytef*>(data.data() + entry.Data);
  stream.avail_in = static_cast<uInt>(entry.Compressed);
  stream.next_out = reinterpret_cast<Bytef*>(text.data());
  stream.avail_out = static_cast<uInt>(text.size());
  const int result = inflate(&stream, Z_FINISH);
  inflateEnd(&stream);
  return result == Z_STREAM_END ? text : std::string();
}

// The value of attribute name in the element text, or "".
std::string Attribute(const std::string& element, const std::string& name) {
  for (const char quote : {'"', '\''}) {
    const std::string key = name + "=" + quote;
    std::size_t at = element.find(key);
    // The attribute name must start there, not end another's name.
    while (at != std::string::npos && at > 0 &&
           !std::isspace(static_cast<unsigned char>(element[at - 1]))) {
      at = element.find(key, at + 1);
    }
    if (at != std::string::npos) {
      const std::size_t start = at + key.size();
      const std::size_t stop = element.find(quote, start);
      return stop == std::string::npos ? std::string() : element.substr(start, stop - start);
    }
  }
  return {};
}

} // namespace

ThreeMfRelationships::Repaired
ThreeMfRelationships::WithoutMissingTargets(std::vector<std::uint8_t> package) {
  Repaired repaired;
  const std::vector<Entry> entries = EntriesOf(package);
  std::set<std::string> parts;
  const Entry* relationships = nullptr;
  for (const Entry& entry : entries) {
    parts.insert(Lowered(entry.Name));
    if (Lowered(entry.Name) == "_rels/.rels") {
      relationships = &entry;
    }
  }
  const std::string text = relationships ? Contents(package, *relationships) : std::string();
  // The relationships kept, element by element.
  std::string kept;
  std::size_t at = 0;
  while (!text.empty()) {
    const std::size_t start = text.find("<Relationship ", at);
    const std::size_t stop = start == std::string::npos ? start : text.find('>', start);
    if (stop == std::string::npos) {
      kept += text.substr(at);
      break;
    }
    const std::string element = text.substr(start, stop + 1 - start);
    std::string target = Attribute(element, "Target");
    const bool external = Lowered(Attribute(element, "TargetMode")) == "external";
    if (!target.empty() && target[0] == '/') {
      target.erase(0, 1);
    }
    kept += text.substr(at, start - at);
    if (!external && !target.empty() && parts.count(Lowered(target)) == 0) {
      repaired.MissingTargets.push_back("/" + target);
    } else {
      kept += element;
    }
    at = stop + 1;
  }
  if (repaired.MissingTargets.empty()) {
    repaired.Package = std::move(package);
    return repaired;
  }

  // The archive again: every other entry as it was stored, the relationships stored anew.
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> directory;
  for (const Entry& entry : entries) {
    const bool rewritten = &entry == relationships;
    const std::uint16_t method = rewritten ? 0 : entry.Method;
    const std::uint32_t crc =
        rewritten ? static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(kept.data()),
                                                     static_cast<uInt>(kept.size())))
                  : entry.Crc;
    const std::uint64_t compressed = rewritten ? kept.size() : entry.Compressed;
    const std::uint64_t size = rewritten ? kept.size() : entry.Size;
    const std::uint64_t offset = out.size();
    PutLittle(out, LocalSignature, 4);
    PutLittle(out, 20, 2);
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
      out.insert(out.end(), kept.begin(), kept.end());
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
  repaired.Package = std::move(out);
  return repaired;
}
