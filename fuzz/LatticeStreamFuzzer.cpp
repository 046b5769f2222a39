// libFuzzer target: arbitrary bytes loaded with ZURMathStream::FromBytes, then read with
// LatticeStreamServices::UnStream.
//
// Clean outcomes: the stream refusing the bytes or running out (ZURMathStreamError), and memory
// or container limits (std::bad_alloc, std::length_error). Anything else is a finding: a crash, a
// sanitizer report, a leak, a hang, another exception, or one of the properties below failing:
//  - bytes that FromBytes accepts are exactly what ToBytes gives back (the encoding is canonical);
//  - UnStream's result and oLattice agree: S_OK with a model, a failure code without one;
//  - a model read once is written and read again to the very same values (reading rebuilds
//    everything from the entries, so a second pass changes nothing).
//
// Node ids may be anything: the model's id lookup costs memory per node, whatever the ids, so
// no input is skipped. scripts/test-fuzz.sh gives the run a memory budget instead.
#include "LatticeNBModel.h"
#include "LatticeStreamServices.h"
#include "ZURMathStream.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <memory>
#include <new>
#include <stdexcept>
#include <streambuf>
#include <vector>

namespace {

// Takes AddBeam's message lines, which would otherwise flood the fuzzer's output.
class DiscardingBuffer : public std::streambuf {
protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// Reads one lattice; the model, if any, is owned by the result whatever happened.
std::unique_ptr<LatticeNBModel> Read(ZURMathStream& stream, bool& succeeded) {
  LatticeNBModel* lattice = nullptr;
  succeeded = false;
  try {
    const HRESULT result = LatticeStreamServices::UnStream(stream, lattice);
    if ((result == S_OK) != (lattice != nullptr) || (result != S_OK && result != E_FAIL)) {
      __builtin_trap();
    }
    succeeded = result == S_OK;
  } catch (const ZURMathStreamError&) {
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  return std::unique_ptr<LatticeNBModel>(lattice);
}

ZURMathStream Written(const LatticeNBModel& lattice) {
  ZURMathStream stream;
  if (LatticeStreamServices::Stream(stream, lattice) != S_OK) {
    __builtin_trap();
  }
  return stream;
}

// The stream encoding's layout, as far as the mutator below needs it.
constexpr std::size_t HeaderSize = 24;
constexpr std::uint8_t Magic[8] = {0x89, 'Z', 'M', 'S', 0x0D, 0x0A, 0x1A, 0x0A};

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) {
      crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
  }
  return crc ^ 0xFFFFFFFFu;
}

// Gives a mutated buffer the count and checksum that its values call for, so that mutations
// reach the lattice reader instead of dying at the checksum; the value structure is left as
// mutated, and every eighth buffer is left alone so that FromBytes meets raw damage too.
void RepairHeader(std::uint8_t* data, std::size_t size, unsigned seed) {
  if (size < HeaderSize || std::memcmp(data, Magic, sizeof Magic) != 0 || seed % 8 == 0) {
    return;
  }
  const std::uint8_t* values = data + HeaderSize;
  const std::size_t valuesSize = size - HeaderSize;
  std::size_t offset = 0;
  std::uint64_t count = 0;
  while (offset < valuesSize) {
    const std::uint8_t type = values[offset];
    const std::size_t code = type & 0x7Fu;
    std::size_t next = offset + 1 + (code == 1 ? 2 : code == 2 ? 4 : code == 3 ? 8 : valuesSize);
    if ((type & 0x80u) != 0 && next + 2 <= valuesSize) {
      next += 2 + (values[next] | (static_cast<std::size_t>(values[next + 1]) << 8));
    }
    if (next > valuesSize) {
      break;
    }
    offset = next;
    ++count;
  }
  if (offset == valuesSize) {
    for (int i = 0; i < 8; ++i) {
      data[16 + i] = static_cast<std::uint8_t>(count >> (8 * i));
    }
  }
  const std::uint32_t crc = Crc32(values, valuesSize);
  for (int i = 0; i < 4; ++i) {
    data[12 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  }
}

} // namespace

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static DiscardingBuffer discard;
  std::cout.rdbuf(&discard);
  return 0;
}

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
  size = LLVMFuzzerMutate(data, size, maxSize);
  RepairHeader(data, size, seed);
  return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ZURMathStream stream;
  try {
    stream = ZURMathStream::FromBytes(data, size);
  } catch (const ZURMathStreamError&) {
    return 0;
  }
  const std::vector<std::uint8_t> again = stream.ToBytes();
  if (again.size() != size || std::memcmp(again.data(), data, size) != 0) {
    __builtin_trap();
  }
  bool succeeded = false;
  const std::unique_ptr<LatticeNBModel> first = Read(stream, succeeded);
  if (!succeeded) {
    return 0;
  }
  ZURMathStream once = Written(*first);
  const std::unique_ptr<LatticeNBModel> second = Read(once, succeeded);
  if (!succeeded || !once.AtEnd() || !(Written(*second) == once)) {
    __builtin_trap();
  }
  return 0;
}
