#include "LatticeFileJob.h"

#include "AvailableMemory.h"
#include "ImportJob.h"
#include "InputFiles.h"
#include "JobError.h"
#include "JobStage.h"
#include "LatticeFileBytes.h"
#include "LatticeNBModelTypeVisitor.h"
#include "LatticePatternNBModel.h"
#include "LatticeStreamServices.h"
#include "OutputFile.h"
#include "PathNames.h"
#include "ZURMathStream.h"
#include "ZURMathStreamError.h"

#include <iostream>
#include <streambuf>
#include <vector>

using LatticeJobs::JobError;

namespace {

// Takes what the library writes to standard output (its refused-beam lines) for the life of the
// object, so that `info --json` output stays JSON; the lines are counted, not kept.
class CapturedStandardOutput : private std::streambuf {
public:
  CapturedStandardOutput() : Previous(std::cout.rdbuf(this)) {}
  ~CapturedStandardOutput() override { std::cout.rdbuf(Previous); }
  CapturedStandardOutput(const CapturedStandardOutput&) = delete;
  CapturedStandardOutput& operator=(const CapturedStandardOutput&) = delete;

  std::size_t LineCount() const { return Lines; }

private:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::to_int_type('\n'))) {
      ++Lines;
    }
    return traits_type::not_eof(c);
  }

  std::streambuf* Previous;
  std::size_t Lines = 0;
};

// The stream library's message without the path it starts with, which ours names already.
std::string Detail(const ZURMathStreamError& error, const std::string& path) {
  const std::string text = error.what();
  const std::string prefix = "'" + path + "': ";
  return text.compare(0, prefix.size(), prefix) == 0 ? text.substr(prefix.size()) : text;
}

ZURMathStream ReadStream(const std::string& path) {
  using Reason = ZURMathStreamError::Reason;
  const std::vector<std::uint8_t> bytes = LatticeJobs::ReadLatticeFileBytes(path);
  try {
    return ZURMathStream::FromBytes(bytes.data(), bytes.size());
  } catch (const ZURMathStreamError& error) {
    switch (error.GetReason()) {
    case Reason::NotAStream:
      throw JobError(path + ": not a lattice file (it does not start as a ZURMathStream file)");
    case Reason::UnsupportedVersion:
      throw JobError(path + ": a stream format this tool cannot read (" + Detail(error, path) +
                     ")");
    default:
      throw JobError(path + ": damaged lattice file (" + Detail(error, path) + ")");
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

namespace LatticeJobs {

LoadedLattice LoadLattice(const std::string& path, LatticeProgress::Interrupter& progress) {
  const std::uint64_t size = InputFiles::CheckReadable(path);
  if (PathNames::LoweredExtension(path) == "3mf") {
    ImportedLattice imported = ReadThreeMfLattice(path, progress);
    LoadedLattice read;
    read.Lattice = std::move(imported.Lattice);
    read.Warnings = std::move(imported.Report.Warnings);
    return read;
  }
  JobStage stage(progress, "loading " + path);

  ZURMathStream stream = ReadStream(path);
  const AnnouncedBeams announced = BeamsAnnounced(stream);
  LatticeMemory::Require(
      LatticeJobs::LoadBytes(size, announced.Nodes, announced.Own + announced.Pattern),
      "reading " + path + " (" + std::to_string(announced.Nodes) + " nodes, " +
          std::to_string(announced.Own + announced.Pattern) + " beams)");

  LatticeNBModel* loaded = nullptr;
  HRESULT result = S_OK;
  std::size_t unknownNodeLines = 0;
  try {
    CapturedStandardOutput libraryMessages;
    result = LatticeStreamServices::UnStream(stream, loaded);
    unknownNodeLines = libraryMessages.LineCount();
  } catch (const ZURMathStreamError& error) {
    // UnStream hands over the model before it reads the blocks; a partly read one is ours.
    delete loaded;
    throw JobError(path + ": damaged lattice file (the lattice stream is cut short: " +
                   Detail(error, path) + ")");
  } catch (...) {
    delete loaded;
    throw;
  }
  LoadedLattice read;
  read.Lattice.reset(loaded);
  const std::unique_ptr<LatticeNBModel>& lattice = read.Lattice;
  if (result < 0 || !lattice) {
    throw JobError(path + ": not a lattice file (the stream does not start with a lattice)");
  }
  if (stream.ReadPosition() != stream.Size()) {
    const std::size_t extra = stream.Size() - stream.ReadPosition();
    throw JobError(path + ": damaged lattice file (" + std::to_string(extra) +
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
    read.Warnings.push_back(path + ": " + std::to_string(read.UnknownNodeBeams) +
                            " beam entries name nodes the file does not hold and were dropped");
  }
  if (read.RepeatedPairBeams > 0) {
    read.Warnings.push_back(path + ": " + std::to_string(read.RepeatedPairBeams) +
                            " beam entries join two nodes already joined and were dropped");
  }
  return read;
}

void SaveLattice(const LatticeNBModel& lattice, const std::string& path,
                 LatticeProgress::Interrupter& progress) {
  if (PathNames::LoweredExtension(path) == "3mf") {
    // A beam with both ends at one node would be left out: refused instead, before any output.
    LatticeNBModel::edge_iterator beam, beamsEnd;
    for (boost::tie(beam, beamsEnd) = lattice.GetBeams(); beam != beamsEnd; ++beam) {
      const std::pair<std::size_t, std::size_t> ends = lattice.GetNodes(*beam);
      if (ends.first == ends.second) {
        throw JobError("cannot write " + path + " as 3MF: beam " +
                       std::to_string(lattice[*beam].Id) +
                       " has both ends at one node, which 3MF cannot hold");
      }
    }
    WriteThreeMfLattice(lattice, path, progress);
    return;
  }
  JobStage stage(progress, "saving " + path);
  stage.Check();
  ZURMathStream stream;
  if (LatticeStreamServices::Stream(stream, lattice) < 0) {
    throw JobError("cannot write " + path + ": the lattice could not be streamed");
  }
  // The bytes go through the output file, so that an interrupt knows the temporary; a request
  // to stop that came while they were written is honoured before the file gets its name.
  const std::vector<std::uint8_t> bytes = stream.ToBytes();
  OutputFile output(path);
  output.Append(bytes.data(), bytes.size());
  stage.Check();
  output.Commit();
}

} // namespace LatticeJobs
