#include "LatticeFile.h"

#include "AtomicOutputFile.h"
#include "InputFile.h"
#include "LatticeNBModel.h"
#include "LatticeStreamServices.h"
#include "ProgressReporter.h"
#include "ToolError.h"
#include "ZURMathStream.h"
#include "ZURMathStreamError.h"

#include <iostream>
#include <streambuf>

namespace {

// Above this many beams, saving and loading take long enough to be announced.
constexpr std::uint32_t LargeBeamCount = 1000000;
constexpr std::uint64_t LargeFileBytes = std::uint64_t{64} * 1024 * 1024;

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
  try {
    return ZURMathStream::LoadFromFile(path);
  } catch (const ZURMathStreamError& error) {
    switch (error.GetReason()) {
    case Reason::NotAStream:
      throw ToolError(path + ": not a lattice file (it does not start as a ZURMathStream file)");
    case Reason::UnsupportedVersion:
      throw ToolError(path + ": a stream format this tool cannot read (" + Detail(error, path) +
                      ")");
    case Reason::FileAccess:
      throw ToolError("cannot open " + path + ": " + Detail(error, path));
    default:
      throw ToolError(path + ": damaged lattice file (" + Detail(error, path) + ")");
    }
  }
}

} // namespace

std::unique_ptr<LatticeNBModel> LatticeFile::Load(const std::string& path) {
  const std::uint64_t size = InputFile::CheckReadable(path);
  ProgressReporter progress("loading " + path, 0, size >= LargeFileBytes);

  ZURMathStream stream = ReadStream(path);

  LatticeNBModel* loaded = nullptr;
  HRESULT result = S_OK;
  std::size_t refusedBeams = 0;
  try {
    CapturedStandardOutput libraryMessages;
    result = LatticeStreamServices::UnStream(stream, loaded);
    refusedBeams = libraryMessages.LineCount();
  } catch (const ZURMathStreamError& error) {
    // UnStream hands over the model before it reads the blocks; a partly read one is ours.
    delete loaded;
    throw ToolError(path + ": damaged lattice file (the lattice stream is cut short: " +
                    Detail(error, path) + ")");
  } catch (...) {
    delete loaded;
    throw;
  }
  std::unique_ptr<LatticeNBModel> lattice(loaded);
  if (result < 0 || !lattice) {
    throw ToolError(path + ": not a lattice file (the stream does not start with a lattice)");
  }
  if (stream.ReadPosition() != stream.Size()) {
    const std::size_t extra = stream.Size() - stream.ReadPosition();
    throw ToolError(path + ": damaged lattice file (" + std::to_string(extra) +
                    (extra == 1 ? " value follows" : " values follow") +
                    " the end of the lattice)");
  }
  if (refusedBeams > 0) {
    std::cerr << "lattice: warning: " << path << ": " << refusedBeams
              << " beam entries name nodes the file does not hold and were dropped\n";
  }
  progress.Finish();
  return lattice;
}

void LatticeFile::Save(const LatticeNBModel& lattice, const std::string& path) {
  ProgressReporter progress("saving " + path, 0, lattice.NumBeams() >= LargeBeamCount);
  ZURMathStream stream;
  if (LatticeStreamServices::Stream(stream, lattice) < 0) {
    throw ToolError("cannot write " + path + ": the lattice could not be streamed");
  }
  AtomicOutputFile output(path);
  try {
    stream.SaveToFile(output.TemporaryPath());
  } catch (const ZURMathStreamError& error) {
    throw ToolError("cannot write " + path + ": " + error.what());
  }
  output.Commit();
  progress.Finish();
}
