#include "StandardOutputCapture.h"

#include <iostream>
#include <mutex>
#include <streambuf>

namespace {

// Lines written to the discarding buffer by each thread: a count per thread needs no lock, and
// the calls that read it run on the thread that wrote the lines.
thread_local std::size_t LinesOfThisThread = 0;

// Keeps no text and counts the line ends. It has no put area, so every write reaches overflow or
// xsputn, which touch nothing shared: threads may write into it at once.
class DiscardingBuffer : public std::streambuf {
protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::to_int_type('\n'))) {
      ++LinesOfThisThread;
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char_type* text, std::streamsize count) override {
    for (std::streamsize i = 0; i < count; ++i) {
      if (text[i] == '\n') {
        ++LinesOfThisThread;
      }
    }
    return count;
  }
};

std::mutex CaptureMutex;
std::size_t LiveCaptures = 0;
std::streambuf* RealBuffer = nullptr;
DiscardingBuffer Discarding;

} // namespace

namespace LatticeJobs {

StandardOutputCapture::StandardOutputCapture() : LinesAtStart(LinesOfThisThread) {
  const std::lock_guard<std::mutex> lock(CaptureMutex);
  if (LiveCaptures++ == 0) {
    std::cout.flush();
    RealBuffer = std::cout.rdbuf(&Discarding);
  }
}

StandardOutputCapture::~StandardOutputCapture() {
  const std::lock_guard<std::mutex> lock(CaptureMutex);
  if (--LiveCaptures == 0) {
    std::cout.rdbuf(RealBuffer);
    RealBuffer = nullptr;
  }
}

std::size_t StandardOutputCapture::LinesWritten() const {
  return LinesOfThisThread - LinesAtStart;
}

} // namespace LatticeJobs
