#include "ModelPartStream.h"

#include "ThreeMfError.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace LatticeThreeMf {

namespace {

// Elements per chunk: about a megabyte of text, enough to keep a thread busy for a while and
// for deflate to find its repeats, few enough to hold a handful at once.
constexpr std::size_t ChunkElements = 1 << 15;

// One chunk as it goes into the entry: the bytes written and the text they hold.
struct Piece {
  std::vector<std::uint8_t> Bytes;
  std::uint64_t RawSize = 0;
  std::uint32_t RawCrc = 0;
};

// The chunk's text as a piece: stored as it is, or deflated on its own, ending on a byte
// boundary with no final block, so that the pieces put one after the other are one stream.
Piece Pack(std::string& raw, bool deflated) {
  Piece piece;
  piece.RawSize = raw.size();
  piece.RawCrc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uInt>(raw.size())));
  if (!deflated) {
    piece.Bytes.assign(raw.begin(), raw.end());
    return piece;
  }
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw ThreeMfError("cannot start deflating the 3MF model");
  }
  piece.Bytes.resize(deflateBound(&stream, static_cast<uLong>(raw.size())) + 16);
  stream.next_in = reinterpret_cast<Bytef*>(raw.data());
  stream.avail_in = static_cast<uInt>(raw.size());
  stream.next_out = piece.Bytes.data();
  stream.avail_out = static_cast<uInt>(piece.Bytes.size());
  const int result = deflate(&stream, Z_SYNC_FLUSH);
  const std::size_t produced = piece.Bytes.size() - stream.avail_out;
  const bool complete = stream.avail_in == 0;
  deflateEnd(&stream);
  if (result != Z_OK || !complete) {
    throw ThreeMfError("cannot deflate the 3MF model");
  }
  piece.Bytes.resize(produced);
  return piece;
}

} // namespace

ModelPartStream::ModelPartStream(ZipWriter& zip, bool deflated, unsigned threads,
                                 LatticeProgress::Interrupter& progress,
                                 std::uint64_t totalElements)
    : Zip(zip), Deflated(deflated), Threads(std::max(threads, 1u)), Progress(progress),
      Total(totalElements) {}

void ModelPartStream::Append(std::string& raw) {
  const Piece piece = Pack(raw, Deflated);
  Zip.AppendPiece(piece.Bytes.data(), piece.Bytes.size(), piece.RawSize, piece.RawCrc);
}

void ModelPartStream::Text(const std::string& text) {
  Held += text;
}

void ModelPartStream::Flush() {
  if (!Held.empty()) {
    Append(Held);
    Held.clear();
  }
}

void ModelPartStream::Elements(std::size_t count, const Formatter& format) {
  const std::size_t chunks = (count + ChunkElements - 1) / ChunkElements;
  const auto bounds = [count](std::size_t chunk) {
    return std::make_pair(chunk * ChunkElements, std::min(count, (chunk + 1) * ChunkElements));
  };
  const auto advance = [&](std::size_t first, std::size_t last) {
    Done += last - first;
    Progress.checkSteps(Done, Total);
  };
  if (Threads == 1 || chunks <= 1) {
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
      const auto [first, last] = bounds(chunk);
      format(first, last, Held);
      Flush();
      advance(first, last);
    }
    return;
  }
  Flush();

  // Chunk k is formatted into slot k % window by whichever thread claims it, once the writer
  // has taken chunk k - window out of that slot; the writer takes them in order.
  const std::size_t window = 2 * std::size_t{Threads};
  std::vector<Piece> slots(window);
  std::vector<bool> ready(window, false);
  std::mutex lock;
  std::condition_variable changed;
  std::atomic<std::size_t> claimed{0};
  std::size_t taken = 0;
  bool stopping = false;
  std::exception_ptr failure;

  const auto work = [&]() {
    std::string text;
    for (;;) {
      const std::size_t chunk = claimed.fetch_add(1);
      if (chunk >= chunks) {
        return;
      }
      {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return stopping || chunk < taken + window; });
        if (stopping) {
          return;
        }
      }
      try {
        const auto [first, last] = bounds(chunk);
        text.clear();
        format(first, last, text);
        Piece piece = Pack(text, Deflated);
        const std::lock_guard<std::mutex> hold(lock);
        slots[chunk % window] = std::move(piece);
        ready[chunk % window] = true;
      } catch (...) {
        const std::lock_guard<std::mutex> hold(lock);
        if (!failure) {
          failure = std::current_exception();
        }
        stopping = true;
      }
      changed.notify_all();
    }
  };

  std::vector<std::thread> workers;
  const auto stop = [&]() {
    {
      const std::lock_guard<std::mutex> hold(lock);
      stopping = true;
    }
    changed.notify_all();
    for (std::thread& worker : workers) {
      if (worker.joinable()) {
        worker.join();
      }
    }
  };
  try {
    for (unsigned t = 0; t < std::min<std::size_t>(Threads, chunks); ++t) {
      workers.emplace_back(work);
    }
    for (std::size_t chunk = 0; chunk < chunks; ++chunk) {
      Piece piece;
      {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return failure || ready[chunk % window]; });
        if (failure) {
          std::rethrow_exception(failure);
        }
        piece = std::move(slots[chunk % window]);
        ready[chunk % window] = false;
        taken = chunk + 1;
      }
      changed.notify_all();
      Zip.AppendPiece(piece.Bytes.data(), piece.Bytes.size(), piece.RawSize, piece.RawCrc);
      const auto [first, last] = bounds(chunk);
      advance(first, last);
    }
  } catch (...) {
    stop();
    throw;
  }
  stop();
}

} // namespace LatticeThreeMf
