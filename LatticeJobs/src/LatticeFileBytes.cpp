#include "LatticeFileBytes.h"

#include "AvailableMemory.h"
#include "JobError.h"
#include "JobStage.h"
#include "LatticeNBModelTypeVisitor.h"
#include "LatticePatternNBModel.h"
#include "LatticeStreamServices.h"
#include "MemoryCosts.h"
#include "StandardOutputCapture.h"
#include "ZURMathStream.h"
#include "ZURMathStreamError.h"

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

// The stream library's message without the name it starts with, which ours gives already.
std::string Detail(const ZURMathStreamError& error, const std::string& source) {
  const std::string text = error.what();
  const std::string prefix = "'" + source + "': ";
  return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text;
}

ZURMathStream StreamOf(const std::uint8_t* bytes, std::size_t size, const std::string& source) {
  using Reason = ZURMathStreamError::Reason;
  try {
    return ZURMathStream::FromBytes(bytes, size);
  } catch (const ZURMathStreamError& error) {
    switch (error.GetReason()) {
    case Reason::NotAStream:
      throw JobError(source + ": not a lattice file (it does not start as a ZURMathStream file)");
    case Reason::UnsupportedVersion:
      throw JobError(source + ": a stream format this library cannot read (" +
                     Detail(error, source) + ")");
    default:
      throw JobError(source + ": damaged lattice file (" + Detail(error, source) + ")");
    }
  }
}

// The beam counts the stream's blocks announce: the lattice's own and, for a pattern lattice,
// its pattern's; zero where the stream ends early (the reader reports that damage itself).
struct AnnouncedBeams {
  std::uint64_t Own = 0;
  std::uint64_t Pattern = 0;
  // The nodes of both, for the memory the model will take.
  std::uint64_t Nodes = 0;
};

AnnouncedBeams BeamsAnnounced(ZURMathStream& stream) {
  AnnouncedBeams announced;
  try {
    std::uint16_t tag = 0;
    std::uint16_t kind = 0;
    stream.ReadUShort(tag, "");
    stream.ReadUShort(kind, "");
    std::uint32_t nodes = 0;
    std::uint32_t beams = 0;
    stream.ReadULong(nodes, "");
    stream.ReadULong(beams, "");
    announced.Nodes = nodes;
    if (kind != LatticeNBModelTypeVisitor::PatternLattice) {
      announced.Own = beams;
    } else {
      announced.Pattern = beams;
      std::uint32_t whole = 0;
      double real = 0.0;
      for (std::uint32_t i = 0; i < nodes; ++i) {
        stream.ReadULong(whole, "");
        stream.ReadDouble(real, "");
        stream.ReadDouble(real, "");
        stream.ReadDouble(real, "");
      }
      for (std::uint32_t i = 0; i < beams; ++i) {
        stream.ReadULong(whole, "");
        stream.ReadULong(whole, "");
        stream.ReadULong(whole, "");
        stream.ReadDouble(real, "");
        stream.ReadDouble(real, "");
      }
      stream.ReadULong(nodes, "");
      stream.ReadULong(beams, "");
      announced.Nodes += nodes;
      announced.Own = beams;
    }
  } catch (const ZURMathStreamError&) {
  }
  stream.Rewind();
  return announced;
}

} // namespace

LoadedLattice LoadLatticeBytes(const std::uint8_t* bytes, std::size_t size,
                               const std::string& source, LatticeProgress::Interrupter& progress) {
  JobStage stage(progress, "loading " + source);
  ZURMathStream stream = StreamOf(bytes, size, source);
  const AnnouncedBeams announced = BeamsAnnounced(stream);
  LatticeMemory::Require(LoadBytes(size, announced.Nodes, announced.Own + announced.Pattern),
                         "reading " + source + " (" + std::to_string(announced.Nodes) + " nodes, " +
                             std::to_string(announced.Own + announced.Pattern) + " beams)");

  LatticeNBModel* loaded = nullptr;
  HRESULT result = S_OK;
  std::size_t unknownNodeLines = 0;
  try {
    const StandardOutputCapture libraryMessages;
    result = LatticeStreamServices::UnStream(stream, loaded);
    unknownNodeLines = libraryMessages.LinesWritten();
  } catch (const ZURMathStreamError& error) {
    // UnStream hands over the model before it reads the blocks; a partly read one is ours.
    delete loaded;
    throw JobError(source + ": damaged lattice file (the lattice stream is cut short: " +
                   Detail(error, source) + ")");
  } catch (...) {
    delete loaded;
    throw;
  }
  LoadedLattice read;
  read.Lattice.reset(loaded);
  const std::unique_ptr<LatticeNBModel>& lattice = read.Lattice;
  if (result < 0 || !lattice) {
    throw JobError(source + ": not a lattice file (the stream does not start with a lattice)");
  }
  if (stream.ReadPosition() != stream.Size()) {
    const std::size_t extra = stream.Size() - stream.ReadPosition();
    throw JobError(source + ": damaged lattice file (" + std::to_string(extra) +
                   (extra == 1 ? " value follows" : " values follow") + " the end of the lattice)");
  }

  // Every refused entry is either one naming an unknown node (the library reports each on
  // standard output) or one repeating a joined pair (refused silently).
  std::uint64_t kept = lattice->NumBeams();
  LatticeNBModelTypeVisitor visitor;
  LatticeNBModelTypeVisitor::LatticeType type = LatticeNBModelTypeVisitor::UndefinedLattice;
  visitor.GetType(*lattice, type);
  if (type == LatticeNBModelTypeVisitor::PatternLattice) {
    kept += static_cast<const LatticePatternNBModel&>(*lattice).GetPattern().NumBeams();
  }
  const std::uint64_t refused =
      announced.Own + announced.Pattern > kept ? announced.Own + announced.Pattern - kept : 0;
  read.UnknownNodeBeams = std::min<std::uint64_t>(unknownNodeLines, refused);
  read.RepeatedPairBeams = refused - read.UnknownNodeBeams;
  if (read.UnknownNodeBeams > 0) {
    read.Warnings.push_back(source + ": " + std::to_string(read.UnknownNodeBeams) +
                            " beam entries name nodes the file does not hold and were dropped");
  }
  if (read.RepeatedPairBeams > 0) {
    read.Warnings.push_back(source + ": " + std::to_string(read.RepeatedPairBeams) +
                            " beam entries join two nodes already joined and were dropped");
  }
  return read;
}

std::vector<std::uint8_t> EncodeLattice(const LatticeNBModel& lattice, const std::string& what) {
  ZURMathStream stream;
  if (LatticeStreamServices::Stream(stream, lattice) < 0) {
    throw JobError("cannot write " + what + ": the lattice could not be streamed");
  }
  return stream.ToBytes();
}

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
