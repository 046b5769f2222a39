#include "LatticeFileBytes.h"

#include "AvailableMemory.h"
#include "JobError.h"
#include "MemoryCosts.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LatticeJobs {

namespace {

// The stream encoding's header: magic number, version, checksum, then the value count.
constexpr std::size_t HeaderBytes = 24;
constexpr std::size_t CountOffset = 16;
// The fewest and the most bytes one encoded value takes (a 16-bit value without a label; a
// double with the longest label).
constexpr std::uint64_t SmallestValueBytes = 3;
constexpr std::uint64_t LargestValueBytes = 1 + 8 + 2 + 65535;
// Memory while loading, per byte of the file, before the model: the bytes read and the decoded
// stream. The model's share is added once the stream has said how many nodes and beams it holds.
constexpr std::uint64_t LoadBytesPerFileByte = 2;
// The most a node (an id and three coordinates) and a beam (three ids and two radii) take in the
// file, and the header and block tags around them; measured files of every built-in cell, joined
// and stamped, take 31 and 33 bytes and a few hundred more.
constexpr std::uint64_t FileBytesPerNode = 34;
constexpr std::uint64_t FileBytesPerBeam = 36;
constexpr std::uint64_t FileBytesAround = 1024;

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
  explicit Descriptor(int fd) : Fd(fd) {}
  ~Descriptor() {
    if (Fd >= 0) {
      ::close(Fd);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return Fd; }

private:
  int Fd;
};

// Appends up to limit bytes from fd to bytes; stops early at the end of the data.
void ReadUpTo(int fd, std::uint64_t limit, std::vector<std::uint8_t>& bytes,
              const std::string& path) {
  constexpr std::size_t Chunk = 1 << 20;
  while (bytes.size() < limit) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(Chunk, limit - bytes.size()));
    const std::size_t used = bytes.size();
    bytes.resize(used + want);
    const ssize_t got = ::read(fd, bytes.data() + used, want);
    if (got < 0 && errno == EINTR) {
      bytes.resize(used);
      continue;
    }
    if (got < 0) {
      throw JobError("cannot read " + path + ": " + std::strerror(errno));
    }
    bytes.resize(used + static_cast<std::size_t>(got));
    if (got == 0) {
      return;
    }
  }
}

// The file's bytes, read within a bound: the header first, then no more than its value count
// allows and the memory budget holds.
std::vector<std::uint8_t> ReadBounded(const std::string& path, std::uint64_t fileSize,
                                      bool regular) {
  if (regular) {
    LatticeMemory::Require(fileSize * LoadBytesPerFileByte, "reading " + path);
  }
  const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.Get() < 0) {
    throw JobError("cannot open " + path + ": " + std::strerror(errno));
  }
  std::vector<std::uint8_t> bytes;
  if (regular) {
    // The decoder checks the header's count against the bytes present.
    bytes.reserve(static_cast<std::size_t>(fileSize) + 1);
    ReadUpTo(file.Get(), fileSize + 1, bytes, path);
    return bytes;
  }
  ReadUpTo(file.Get(), HeaderBytes, bytes, path);
  if (bytes.size() < HeaderBytes) {
    return bytes;
  }
  // A header that is not the stream's is refused by the decoder, from the bytes read so far.
  static const std::uint8_t Magic[8] = {0x89, 'Z', 'M', 'S', '\r', '\n', 0x1A, '\n'};
  if (std::memcmp(bytes.data(), Magic, sizeof(Magic)) != 0) {
    return bytes;
  }
  std::uint64_t count = 0;
  for (int i = 7; i >= 0; --i) {
    count = (count << 8) | bytes[CountOffset + static_cast<std::size_t>(i)];
  }
  const std::uint64_t budget = LatticeMemory::AvailableBytes();
  if (count > budget / SmallestValueBytes / LoadBytesPerFileByte) {
    throw JobError(path + ": the header announces " + std::to_string(count) + " values, at least " +
                   LatticeMemory::BytesText(count * SmallestValueBytes) + ", more than the " +
                   LatticeMemory::BytesText(budget) + " of memory available can load");
  }
  // One byte past the largest encoding the count allows, so that extra data shows as damage.
  const std::uint64_t most = count > (budget - HeaderBytes) / LargestValueBytes
                                 ? budget
                                 : HeaderBytes + count * LargestValueBytes + 1;
  ReadUpTo(file.Get(), most, bytes, path);
  if (bytes.size() >= budget) {
    throw JobError(path + ": more data than the " + LatticeMemory::BytesText(budget) +
                   " of memory available can load");
  }
  return bytes;
}

} // namespace

std::vector<std::uint8_t> ReadLatticeFileBytes(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    throw JobError("cannot open " + path + ": " + std::strerror(errno));
  }
  if (S_ISDIR(status.st_mode)) {
    throw JobError("cannot open " + path + ": " + std::strerror(EISDIR));
  }
  const bool regular = S_ISREG(status.st_mode);
  return ReadBounded(path, regular ? static_cast<std::uint64_t>(status.st_size) : 0, regular);
}

std::uint64_t LoadBytes(std::uint64_t fileBytes, std::uint64_t nodes, std::uint64_t beams) {
  return LatticeMemory::Plus(LatticeMemory::Times(fileBytes, LoadBytesPerFileByte),
                             LatticeMemory::ModelBytes(nodes, beams));
}

std::uint64_t SaveBytes(std::uint64_t nodes, std::uint64_t beams) {
  const std::uint64_t file =
      LatticeMemory::Plus(LatticeMemory::Plus(LatticeMemory::Times(nodes, FileBytesPerNode),
                                              LatticeMemory::Times(beams, FileBytesPerBeam)),
                          FileBytesAround);
  return LatticeMemory::Times(file, LoadBytesPerFileByte);
}

} // namespace LatticeJobs
