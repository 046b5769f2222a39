// ZURMathStream: a typed stream of values, held in memory and saved to and loaded from bytes and
// files in a platform-independent encoding.
//
// Every value keeps its type (16-bit unsigned, 32-bit unsigned or double) and the label it was
// written with, if any. Reads return the values from the start of the stream in the order and
// with the types written. A read of another type than the value there, or past the end, throws
// ZURMathStreamError naming the operation, the type expected, what was found and the value's
// index; the read position and the variable are left as they were.
//
// Labels. A value written with a non-empty label keeps it (up to its first 65535 bytes), in
// memory and in the encoding, so that a stream can be inspected with PeekLabel; a value written
// with "" or a null label keeps none and costs nothing for it. A Read's label only names the value
// in an error message: it is never compared with the label written.
//
// Encoding, format version 1 (ToBytes, FromBytes, SaveToFile, LoadFromFile). Every integer is
// little-endian whatever the platform; a double is its IEEE-754 binary64 bit pattern.
//
//   offset  size  field
//        0     8  magic number 89 5A 4D 53 0D 0A 1A 0A ("\x89ZMS\r\n\x1A\n")
//        8     4  format version, 1
//       12     4  CRC-32 (IEEE 802.3, as zlib computes it) of the value section
//       16     8  number of values, V
//       24        the value section: V values, each
//                   1  type byte: the type code in bits 0-6 (1 = 16-bit unsigned,
//                      2 = 32-bit unsigned, 3 = double), bit 7 set if a label follows
//                 2/4/8  the value
//                   2  if labelled: the label's length L, 1 to 65535
//                   L  if labelled: the label's bytes, none of them 0
//
// The data ends with the last value. Loading accepts exactly these bytes and refuses anything else:
// a wrong magic number (NotAStream), another version (UnsupportedVersion), data ending before the
// V values (Truncated), an unknown type code, an empty label, a label holding a 0 byte, bytes
// after the last value or a checksum that does not match (Corrupt). The count V is checked against
// the bytes present before anything is built, so a damaged header allocates nothing. The read
// position is not saved: a loaded stream reads from its start.
//
// Not thread-safe: calls on one stream must not overlap; distinct streams are independent.
#ifndef ZURMATHSTREAM_ZURMATHSTREAM_H
#define ZURMATHSTREAM_ZURMATHSTREAM_H

#include "ZURMathStreamError.h"
#include "ZURMathStreamExport.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// On a little-endian host the encoding is the value's own byte order, so a plain copy does it
// (one load or store, where GCC leaves a byte loop as a loop at -O2); elsewhere bytes are placed
// one by one.
#if defined(__BYTE_ORDER__) && defined(__ORDER_LITTLE_ENDIAN__) &&                                 \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define ZURMATHSTREAM_LITTLE_ENDIAN_HOST 1
#elif defined(_WIN32)
#define ZURMATHSTREAM_LITTLE_ENDIAN_HOST 1
#else
#define ZURMATHSTREAM_LITTLE_ENDIAN_HOST 0
#endif

class ZURMATHSTREAM_API ZURMathStream {
public:
  // The type of a value; the numbers are the type codes of the encoding.
  enum class ValueType : std::uint8_t { UShort = 1, ULong = 2, Double = 3 };

  // An empty stream in memory, read position at its start.
  ZURMathStream();
  // Copies the values and the read position; the two streams are independent afterwards.
  ZURMathStream(const ZURMathStream& other);
  ZURMathStream& operator=(const ZURMathStream& other);
  // Takes the values and the read position over, leaving other empty and at its start.
  ZURMathStream(ZURMathStream&& other) noexcept;
  ZURMathStream& operator=(ZURMathStream&& other) noexcept;
  ~ZURMathStream();

  // Append a value of the named type, with its label (null or "" for none), at the end of the
  // stream. The read position does not move.
  void WriteUShort(std::uint16_t value, const char* label);
  void WriteULong(std::uint32_t value, const char* label);
  void WriteDouble(double value, const char* label);

  // Read the value at the read position into value and move past it. The value there must be of
  // the named type: otherwise, or at the end of the stream, ZURMathStreamError (TypeMismatch or
  // EndOfData) is thrown and neither value nor the read position changes.
  // Defined below, so that reading a value of the expected type costs a caller no call.
  ZURMATHSTREAM_INLINE_API inline void ReadUShort(std::uint16_t& value, const char* label);
  ZURMATHSTREAM_INLINE_API inline void ReadULong(std::uint32_t& value, const char* label);
  ZURMATHSTREAM_INLINE_API inline void ReadDouble(double& value, const char* label);

  // The number of values held.
  std::size_t Size() const;
  // The index of the next value to read: 0 at the start, Size() at the end.
  std::size_t ReadPosition() const;
  // Moves the read position back to the start.
  void Rewind();
  // True when the read position is at the end, that is, every value has been read.
  bool AtEnd() const;
  // The type of the next value to read; ZURMathStreamError (EndOfData) at the end.
  ValueType PeekType() const;
  // The label of the next value to read, "" if it was written without one; ZURMathStreamError
  // (EndOfData) at the end.
  std::string PeekLabel() const;
  // The name used in messages: "16-bit unsigned", "32-bit unsigned" or "double".
  static const char* TypeName(ValueType type);

  // True when both streams hold the same values, bit for bit, with the same types and labels.
  // Read positions are not compared.
  bool operator==(const ZURMathStream& other) const;
  bool operator!=(const ZURMathStream& other) const;

  // The stream in the encoding above.
  std::vector<std::uint8_t> ToBytes() const;
  // A new stream holding the values encoded in size bytes at data, read position at its start.
  // Throws ZURMathStreamError (NotAStream, UnsupportedVersion, Truncated or Corrupt) unless the
  // bytes are exactly one valid encoding; nothing is built then. data may be null when size is 0.
  static ZURMathStream FromBytes(const std::uint8_t* data, std::size_t size);

  // Writes the encoding to the file at path, replacing any file there only once the new one is
  // complete: the bytes go to a new file beside it (path plus a unique ".<hex>.tmp" suffix),
  // which is flushed to the device and then renamed over path. On failure that new file is
  // removed, an existing file at path is left intact, and ZURMathStreamError (FileAccess) is
  // thrown. On Windows, path is UTF-8.
  void SaveToFile(const std::string& path) const;
  // A new stream holding the values of the file at path. Throws ZURMathStreamError: FileAccess
  // when the file cannot be read, otherwise as FromBytes, with the path in the message.
  static ZURMathStream LoadFromFile(const std::string& path);

private:
  // Appends one value of Width payload bytes under the given type code.
  template <std::size_t Width>
  void Append(std::uint8_t code, std::uint64_t payload, const char* label);
  // For an unlabelled value of the expected type at the read position, the common case: its
  // Width payload bytes into payload, the position moved past it, and true. Otherwise false,
  // and nothing changes.
  template <std::size_t Width>
  bool TakeExpected(ValueType type, std::uint64_t& payload) noexcept;
  // The read for every other case: a labelled value, another type or the end of the data.
  // Returns the payload and moves past the value, or throws. Out of line, so that the inlined
  // common path stays small.
  std::uint64_t TakeOtherwise(ValueType type, const char* operation, const char* label);
  // Makes room for at least extra more bytes after the used ones.
  void Reserve(std::size_t extra);
  // The 24 bytes that precede the value section in the encoding.
  void EncodeHeader(std::uint8_t (&header)[24]) const;

  // The value section of the encoding, exactly as saved, in the first Used of Capacity bytes.
  // A buffer of its own rather than a vector: appending then neither zero-fills nor leaves the
  // inlined fast path, which keeps writing close to a plain copy of the values.
  std::unique_ptr<std::uint8_t[]> Values;
  std::size_t Used = 0;
  std::size_t Capacity = 0;
  std::size_t Count = 0;
  // The next value to read, as an index and as its byte offset in Values.
  std::size_t ReadIndex = 0;
  std::size_t ReadOffset = 0;
};

template <std::size_t Width>
bool ZURMathStream::TakeExpected(ValueType type, std::uint64_t& payload) noexcept {
  if (ReadOffset >= Used) {
    return false;
  }
  const std::uint8_t* value = Values.get() + ReadOffset;
  // A type byte equal to the code means the expected type and no label.
  if (value[0] != static_cast<std::uint8_t>(type)) {
    return false;
  }
  // Little-endian whatever the host.
  std::uint64_t bits = 0;
#if ZURMATHSTREAM_LITTLE_ENDIAN_HOST
  std::memcpy(&bits, value + 1, Width);
#else
  for (std::size_t i = 0; i < Width; ++i) {
    bits |= static_cast<std::uint64_t>(value[1 + i]) << (8 * i);
  }
#endif
  payload = bits;
  ReadOffset += 1 + Width;
  ++ReadIndex;
  return true;
}

inline void ZURMathStream::ReadUShort(std::uint16_t& value, const char* label) {
  std::uint64_t payload = 0;
  if (!TakeExpected<2>(ValueType::UShort, payload)) {
    payload = TakeOtherwise(ValueType::UShort, "ReadUShort", label);
  }
  value = static_cast<std::uint16_t>(payload);
}

inline void ZURMathStream::ReadULong(std::uint32_t& value, const char* label) {
  std::uint64_t payload = 0;
  if (!TakeExpected<4>(ValueType::ULong, payload)) {
    payload = TakeOtherwise(ValueType::ULong, "ReadULong", label);
  }
  value = static_cast<std::uint32_t>(payload);
}

inline void ZURMathStream::ReadDouble(double& value, const char* label) {
  std::uint64_t payload = 0;
  if (!TakeExpected<8>(ValueType::Double, payload)) {
    payload = TakeOtherwise(ValueType::Double, "ReadDouble", label);
  }
  std::memcpy(&value, &payload, sizeof value);
}

#endif
