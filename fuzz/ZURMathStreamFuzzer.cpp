// libFuzzer target: arbitrary bytes decoded by ZURMathStream, from memory (FromBytes) and from a
// file (LoadFromFile).
//
// Clean outcome: ZURMathStreamError for bytes that are not a stream. Anything else is a finding:
// a crash, a sanitizer report, a leak, a hang, another exception, or one of these properties
// failing:
//  - FromBytes and LoadFromFile agree: the same stream, or a refusal for the same reason;
//  - bytes that load are exactly what ToBytes gives back (the encoding is canonical);
//  - every value reads back under the type and label that PeekType and PeekLabel report, a read
//    of another type is refused without moving the read position, and a read at the end is
//    refused as the end of the data;
//  - writing the values read, with their labels, gives an equal stream.
#include "ZURMathStream.h"
#include "ZURMathStreamError.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Where each input is written for LoadFromFile: one file per process, removed after loading, in
// memory-backed /dev/shm where there is one (a disk would make the file the slowest part of a run).
std::string InputPath() {
  static const std::string path = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") +
                                  "/zurmathstream-fuzz-" + std::to_string(getpid()) + ".zms";
  return path;
}

bool WriteInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(InputPath().c_str(), "wb");
  if (file == nullptr) {
    return false;
  }
  const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

// Loads the bytes one way; the reason of a refusal goes to reason.
template <class Load>
bool Loaded(Load load, ZURMathStream& stream, ZURMathStreamError::Reason& reason) {
  try {
    stream = load();
    return true;
  } catch (const ZURMathStreamError& error) {
    reason = error.GetReason();
    return false;
  }
}

// A read of the wrong type must be refused as such and leave the position where it was.
template <class Read>
void ExpectTypeMismatch(ZURMathStream& stream, Read read) {
  const std::size_t before = stream.ReadPosition();
  try {
    read();
  } catch (const ZURMathStreamError& error) {
    if (error.GetReason() == ZURMathStreamError::Reason::TypeMismatch &&
        stream.ReadPosition() == before) {
      return;
    }
  }
  __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Reason = ZURMathStreamError::Reason;
  ZURMathStream fromBytes;
  Reason bytesReason = Reason::FileAccess;
  const bool bytesLoaded =
      Loaded([&] { return ZURMathStream::FromBytes(data, size); }, fromBytes, bytesReason);

  if (!WriteInput(data, size)) {
    __builtin_trap();
  }
  ZURMathStream fromFile;
  Reason fileReason = Reason::FileAccess;
  const bool fileLoaded =
      Loaded([&] { return ZURMathStream::LoadFromFile(InputPath()); }, fromFile, fileReason);
  // Removed at once: libFuzzer may end the process without running exit handlers.
  std::remove(InputPath().c_str());
  if (bytesLoaded != fileLoaded ||
      (bytesLoaded ? fromBytes != fromFile : bytesReason != fileReason)) {
    __builtin_trap();
  }
  if (!bytesLoaded) {
    return 0;
  }

  const std::vector<std::uint8_t> again = fromBytes.ToBytes();
  if (again.size() != size || (size != 0 && std::memcmp(again.data(), data, size) != 0)) {
    __builtin_trap();
  }

  ZURMathStream rewritten;
  for (std::size_t i = 0; i < fromBytes.Size(); ++i) {
    const ZURMathStream::ValueType type = fromBytes.PeekType();
    const std::string label = fromBytes.PeekLabel();
    switch (type) {
    case ZURMathStream::ValueType::UShort: {
      ExpectTypeMismatch(fromBytes, [&] {
        double other = 0;
        fromBytes.ReadDouble(other, label.c_str());
      });
      std::uint16_t value = 0;
      fromBytes.ReadUShort(value, label.c_str());
      rewritten.WriteUShort(value, label.c_str());
      break;
    }
    case ZURMathStream::ValueType::ULong: {
      ExpectTypeMismatch(fromBytes, [&] {
        std::uint16_t other = 0;
        fromBytes.ReadUShort(other, label.c_str());
      });
      std::uint32_t value = 0;
      fromBytes.ReadULong(value, label.c_str());
      rewritten.WriteULong(value, label.c_str());
      break;
    }
    case ZURMathStream::ValueType::Double: {
      ExpectTypeMismatch(fromBytes, [&] {
        std::uint32_t other = 0;
        fromBytes.ReadULong(other, label.c_str());
      });
      double value = 0;
      fromBytes.ReadDouble(value, label.c_str());
      rewritten.WriteDouble(value, label.c_str());
      break;
    }
    default:
      __builtin_trap();
    }
  }
  if (!fromBytes.AtEnd() || rewritten != fromBytes) {
    __builtin_trap();
  }
  try {
    std::uint32_t beyond = 0;
    fromBytes.ReadULong(beyond, "");
    __builtin_trap();
  } catch (const ZURMathStreamError& error) {
    if (error.GetReason() != Reason::EndOfData) {
      __builtin_trap();
    }
  }
  return 0;
}
