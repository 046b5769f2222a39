/*
 * Keeps a sequence of typed numbers, each with an optional label, in one packed buffer that
 * already has the saved encoding. The Write methods encode through Append, which gets room from
 * Reserve; reads and peeks walk the same bytes with a cursor held as a value index and a byte
 * offset, which must move together. Saving puts a 24-byte header with count and checksum in front
 * of the buffer. Loading checks header, value structure and checksum in that order before it
 * copies anything, and the read methods here rely on that: they test for the end of the data, not
 * for a value cut short.
 */
#include "ZURMathStream.h"

#include "ZURMathStreamChecksum.h"
#include "ZURMathStreamFile.h"
#include "ZURMathStreamFormat.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace Format = ZURMathStreamFormat;

namespace {

using Reason = ZURMathStreamError::Reason;

// A code that matches no enumerator comes back as "unknown", so error messages can pass a type
// byte's code without checking it first.
const char* CodeName(std::uint8_t code) {
  return ZURMathStream::TypeName(static_cast<ZURMathStream::ValueType>(code));
}

// "ReadULong" or, when the caller named the value, "ReadULong("count")".
std::string Operation(const char* operation, const char* label) {
  std::string text = "ZURMathStream::";
  text += operation;
  if (label != nullptr && label[0] != '\0') {
    text += "(\"";
    text += label;
    text += "\")";
  }
  return text;
}

// The number of label bytes kept from label: up to the first 0 or MaxLabelSize.
std::size_t KeptLabelSize(const char* label) {
  // The size limit is tested before the byte is read, so at most 65535 bytes are looked at and the
  // result fits the two-byte length field. The rest of a longer label is dropped without an error;
  // a null label counts as 0.
  std::size_t size = 0;
  if (label != nullptr) {
    while (size < Format::MaxLabelSize && label[size] != '\0') {
      ++size;
    }
  }
  return size;
}

// The bytes taken by the value at values (its type byte checked, the value complete).
std::size_t ValueSize(const std::uint8_t* values) {
  // For example, a 32-bit value labelled "count" takes 1 type byte and 4 payload bytes, has its
  // label length at offset 5, and so comes to 5 + 2 + 5 = 12 bytes.
  const std::uint8_t type = values[0];
  std::size_t size = 1 + Format::PayloadSize(type & Format::TypeCodeMask);
  if ((type & Format::LabelFlag) != 0) {
    const std::uint64_t labelSize =
        Format::LoadLittleEndian<Format::LabelLengthSize>(values + size);
    size += Format::LabelLengthSize + static_cast<std::size_t>(labelSize);
  }
  return size;
}

[[noreturn]] void ThrowMalformed(Reason reason, const std::string& text) {
  throw ZURMathStreamError(reason, "ZURMathStream::FromBytes: " + text);
}

// Checks that the value section holds exactly count well-formed values; throws otherwise.
void CheckValueSection(const std::uint8_t* values, std::size_t size, std::uint64_t count) {
  // At the top of each round offset is at most size, because a value that overruns is rejected
  // before offset moves. The subtraction size - offset therefore cannot wrap.
  std::size_t offset = 0;
  for (std::uint64_t index = 0; index < count; ++index) {
    // The data stops exactly between two values. This has to be tested before the type byte is
    // read, since no byte is left there.
    if (offset == size) {
      ThrowMalformed(Reason::Truncated, "the data ends after " + std::to_string(index) +
                                            " of the " + std::to_string(count) +
                                            " values announced");
    }
    const std::uint8_t type = values[offset];
    const std::size_t payloadSize = Format::PayloadSize(type & Format::TypeCodeMask);
    // A width of 0 marks a code that names no type. Without a width the start of the following
    // value cannot be found, so the walk stops here.
    if (payloadSize == 0) {
      ThrowMalformed(Reason::Corrupt, "unknown type byte " + std::to_string(type) +
                                          " at value index " + std::to_string(index));
    }
    // This may lie past the end: a double with 5 bytes left gives offset + 9. It is only compared
    // with size until the test below has passed.
    std::size_t next = offset + 1 + payloadSize;
    if ((type & Format::LabelFlag) != 0) {
      if (size - offset < 1 + payloadSize + Format::LabelLengthSize) {
        // The length field itself is cut off and must not be read. Any value above size leads to
        // the shared Truncated error below.
        next = size + 1;
      } else {
        const std::size_t labelSize = static_cast<std::size_t>(
            Format::LoadLittleEndian<Format::LabelLengthSize>(values + offset + 1 + payloadSize));
        // Append sets no flag for an empty label. Accepting one here would give the same value two
        // encodings and break the byte comparison in operator==.
        if (labelSize == 0) {
          ThrowMalformed(Reason::Corrupt,
                         "empty label flagged at value index " + std::to_string(index));
        }
        next += Format::LabelLengthSize + labelSize;
        // The bounds test comes first so that memchr stays inside the data. The label is the last
        // labelSize bytes before next; Append cuts labels at their first 0 byte, so it never
        // stores one.
        if (next <= size && std::memchr(values + next - labelSize, 0, labelSize) != nullptr) {
          ThrowMalformed(Reason::Corrupt,
                         "label holding a 0 byte at value index " + std::to_string(index));
        }
      }
    }
    if (next > size) {
      ThrowMalformed(Reason::Truncated, "the data ends inside value index " +
                                            std::to_string(index) + " of the " +
                                            std::to_string(count) + " values announced");
    }
    offset = next;
  }
  if (offset != size) {
    ThrowMalformed(Reason::Corrupt, std::to_string(size - offset) +
                                        " bytes follow the last of the " + std::to_string(count) +
                                        " values announced");
  }
}

} // namespace

ZURMathStream::ZURMathStream() = default;

// The copy gets a buffer of exactly the used size, so the first write to a non-empty copy has to
// regrow it. The read position is copied too, and reading goes on from the same value in both
// streams.
ZURMathStream::ZURMathStream(const ZURMathStream& other)
    : Values(other.Used == 0 ? nullptr : new std::uint8_t[other.Used]), Used(other.Used),
      Capacity(other.Used), Count(other.Count), ReadIndex(other.ReadIndex),
      ReadOffset(other.ReadOffset) {
  if (Used != 0) {
    std::memcpy(Values.get(), other.Values.get(), Used);
  }
}

ZURMathStream& ZURMathStream::operator=(const ZURMathStream& other) {
  if (this != &other) {
    // The copy is made in full before this stream changes, so a failed allocation leaves it as it
    // was.
    ZURMathStream copy(other);
    *this = std::move(copy);
  }
  return *this;
}

// The counters of the source are zeroed along with its buffer. It becomes an empty stream that can
// be written again; a leftover Used would let reads follow a null pointer.
ZURMathStream::ZURMathStream(ZURMathStream&& other) noexcept
    : Values(std::move(other.Values)), Used(std::exchange(other.Used, 0)),
      Capacity(std::exchange(other.Capacity, 0)), Count(std::exchange(other.Count, 0)),
      ReadIndex(std::exchange(other.ReadIndex, 0)), ReadOffset(std::exchange(other.ReadOffset, 0)) {
}

ZURMathStream& ZURMathStream::operator=(ZURMathStream&& other) noexcept {
  if (this != &other) {
    Values = std::move(other.Values);
    Used = std::exchange(other.Used, 0);
    Capacity = std::exchange(other.Capacity, 0);
    Count = std::exchange(other.Count, 0);
    ReadIndex = std::exchange(other.ReadIndex, 0);
    ReadOffset = std::exchange(other.ReadOffset, 0);
  }
  return *this;
}

ZURMathStream::~ZURMathStream() = default;

// Ensures room for extra more bytes after Used. Used never exceeds Capacity, so the subtraction
// cannot wrap. A regrowth moves the buffer, which makes earlier pointers into it invalid.
void ZURMathStream::Reserve(std::size_t extra) {
  if (Capacity - Used >= extra) {
    return;
  }
  // Written as a subtraction so that the test itself cannot overflow; past it, Used + extra is
  // known to fit.
  if (extra > SIZE_MAX - Used) {
    throw std::length_error("ZURMathStream: the stream would outgrow the address space");
  }
  // Doubling keeps appends amortised constant; 4 KiB spares small streams many regrowths.
  std::size_t grown = Capacity < SIZE_MAX / 2 ? Capacity * 2 : SIZE_MAX;
  // Doubling can fall short when a long label arrives: with 4096 bytes of capacity, 4090 used and
  // 20000 wanted, 8192 is too small and 24090 is taken.
  if (grown < Used + extra) {
    grown = Used + extra;
  }
  if (grown < 4096) {
    grown = 4096;
  }
  // Allocated before any member changes, so the stream stays intact if this throws.
  std::unique_ptr<std::uint8_t[]> bigger(new std::uint8_t[grown]);
  if (Used != 0) {
    std::memcpy(bigger.get(), Values.get(), Used);
  }
  Values = std::move(bigger);
  Capacity = grown;
}

// Encodes one value at the end of the buffer. Width is the payload size in bytes and has to match
// what Format::PayloadSize gives for code, because readers find the next value from the code
// alone.
template <std::size_t Width>
void ZURMathStream::Append(std::uint8_t code, std::uint64_t payload, const char* label) {
  if (label == nullptr || label[0] == '\0') {
    // The common case, and the one writing speed depends on.
    if (Capacity - Used < 1 + Width) {
      Reserve(1 + Width);
    }
    // Taken only after Reserve, which may have replaced the buffer.
    std::uint8_t* out = Values.get() + Used;
    out[0] = code;
    Format::StoreLittleEndian<Width>(out + 1, payload);
    Used += 1 + Width;
  } else {
    const std::size_t labelSize = KeptLabelSize(label);
    const std::size_t size = 1 + Width + Format::LabelLengthSize + labelSize;
    Reserve(size);
    std::uint8_t* out = Values.get() + Used;
    // For example, the 16-bit value 258 with label "a" becomes 81 02 01 01 00 61 in hex: flagged
    // code, payload, label length, label text.
    out[0] = static_cast<std::uint8_t>(code | Format::LabelFlag);
    Format::StoreLittleEndian<Width>(out + 1, payload);
    Format::StoreLittleEndian<Format::LabelLengthSize>(out + 1 + Width, labelSize);
    std::memcpy(out + 1 + Width + Format::LabelLengthSize, label, labelSize);
    Used += size;
  }
  ++Count;
}

void ZURMathStream::WriteUShort(std::uint16_t value, const char* label) {
  Append<2>(Format::UShortCode, value, label);
}

void ZURMathStream::WriteULong(std::uint32_t value, const char* label) {
  Append<4>(Format::ULongCode, value, label);
}

void ZURMathStream::WriteDouble(double value, const char* label) {
  // The bit pattern is stored, not a converted number, so NaN payloads and the sign of zero
  // survive. It also means that operator== tells 0.0 from -0.0.
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  Append<8>(Format::DoubleCode, bits, label);
}

// Reads the value at the cursor, labelled or not, and returns its payload widened with zeros to 64
// bits. Both checks throw before the cursor moves, so after a type mismatch the caller can read
// the same value again as another type.
std::uint64_t ZURMathStream::TakeOtherwise(ValueType type, const char* operation,
                                           const char* label) {
  const std::uint8_t code = static_cast<std::uint8_t>(type);
  if (ReadOffset >= Used) {
    throw ZURMathStreamError(Reason::EndOfData,
                             Operation(operation, label) + ": expected a " + CodeName(code) +
                                 " value at index " + std::to_string(ReadIndex) +
                                 ", found the end of the data (the stream holds " +
                                 std::to_string(Count) + " values)");
  }
  const std::uint8_t* value = Values.get() + ReadOffset;
  const std::uint8_t found = value[0] & Format::TypeCodeMask;
  if (found != code) {
    throw ZURMathStreamError(Reason::TypeMismatch, Operation(operation, label) + ": expected a " +
                                                       CodeName(code) + " value at index " +
                                                       std::to_string(ReadIndex) + ", found a " +
                                                       CodeName(found) + " value");
  }
  std::uint64_t payload = 0;
  switch (Format::PayloadSize(code)) {
  case 2:
    payload = Format::LoadLittleEndian<2>(value + 1);
    break;
  case 4:
    payload = Format::LoadLittleEndian<4>(value + 1);
    break;
  default:
    payload = Format::LoadLittleEndian<8>(value + 1);
    break;
  }
  // ValueSize counts the label as well, so the cursor lands on the next type byte. Advancing by
  // the payload alone would stop at the label length.
  ReadOffset += ValueSize(value);
  ++ReadIndex;
  return payload;
}

std::size_t ZURMathStream::Size() const {
  return Count;
}

std::size_t ZURMathStream::ReadPosition() const {
  return ReadIndex;
}

void ZURMathStream::Rewind() {
  ReadIndex = 0;
  ReadOffset = 0;
}

// Writing appends at Used and leaves the cursor alone, so a stream that has been read to its end
// becomes readable again after another write.
bool ZURMathStream::AtEnd() const {
  return ReadOffset >= Used;
}

ZURMathStream::ValueType ZURMathStream::PeekType() const {
  if (AtEnd()) {
    throw ZURMathStreamError(Reason::EndOfData, "ZURMathStream::PeekType: no value at index " +
                                                    std::to_string(ReadIndex) +
                                                    ", the end of the data");
  }
  // The mask removes the label flag; a labelled double has type byte 0x83 but is still reported as
  // a double.
  return static_cast<ValueType>(Values[ReadOffset] & Format::TypeCodeMask);
}

// An empty result means that the value has no label, since a flagged label is at least one byte
// long. The cursor does not move.
std::string ZURMathStream::PeekLabel() const {
  if (AtEnd()) {
    throw ZURMathStreamError(Reason::EndOfData, "ZURMathStream::PeekLabel: no value at index " +
                                                    std::to_string(ReadIndex) +
                                                    ", the end of the data");
  }
  const std::uint8_t type = Values[ReadOffset];
  if ((type & Format::LabelFlag) == 0) {
    return std::string();
  }
  // For an unread labelled double at offset 0, the length field is at 1 + 8 = 9 and the text
  // starts at 11.
  const std::size_t lengthOffset =
      ReadOffset + 1 + Format::PayloadSize(type & Format::TypeCodeMask);
  const std::size_t labelSize = static_cast<std::size_t>(
      Format::LoadLittleEndian<Format::LabelLengthSize>(Values.get() + lengthOffset));
  const char* label =
      reinterpret_cast<const char*>(Values.get() + lengthOffset + Format::LabelLengthSize);
  return std::string(label, labelSize);
}

const char* ZURMathStream::TypeName(ValueType type) {
  switch (type) {
  case ValueType::UShort:
    return "16-bit unsigned";
  case ValueType::ULong:
    return "32-bit unsigned";
  case ValueType::Double:
    return "double";
  }
  // Reached for codes cast to ValueType that match no enumerator, as CodeName may pass.
  return "unknown";
}

bool ZURMathStream::operator==(const ZURMathStream& other) const {
  // The value section is canonical: equal values, types and labels make equal bytes.
  return Count == other.Count && Used == other.Used &&
         (Used == 0 || std::memcmp(Values.get(), other.Values.get(), Used) == 0);
}

bool ZURMathStream::operator!=(const ZURMathStream& other) const {
  return !(*this == other);
}

// The four fields fill all 24 bytes without a gap. The checksum covers the values only, not the
// count or version; for an empty stream Crc32 reads nothing and gives 0.
void ZURMathStream::EncodeHeader(std::uint8_t (&header)[24]) const {
  static_assert(sizeof header == Format::HeaderSize, "header layout");
  std::memcpy(header + Format::MagicOffset, Format::Magic, sizeof Format::Magic);
  Format::StoreLittleEndian<4>(header + Format::VersionOffset, Format::Version);
  Format::StoreLittleEndian<4>(header + Format::ChecksumOffset,
                               ZURMathStreamChecksum::Crc32(Values.get(), Used));
  Format::StoreLittleEndian<8>(header + Format::CountOffset, Count);
}

// The read position is not part of the encoding.
std::vector<std::uint8_t> ZURMathStream::ToBytes() const {
  std::uint8_t header[Format::HeaderSize];
  EncodeHeader(header);
  std::vector<std::uint8_t> bytes(sizeof header + Used);
  std::memcpy(bytes.data(), header, sizeof header);
  if (Used != 0) {
    std::memcpy(bytes.data() + sizeof header, Values.get(), Used);
  }
  return bytes;
}

ZURMathStream ZURMathStream::FromBytes(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    ThrowMalformed(Reason::NotAStream, "no bytes, so no magic number");
  }
  // Short input is compared as far as it goes. Three bytes that match the start of the magic
  // number are thus reported as Truncated below, not as NotAStream.
  const std::size_t magicPresent = size < sizeof Format::Magic ? size : sizeof Format::Magic;
  if (std::memcmp(data, Format::Magic, magicPresent) != 0) {
    ThrowMalformed(Reason::NotAStream, "not a ZURMathStream: the magic number does not match");
  }
  // Only the first 12 bytes are required here, so a stream of another version is reported as such
  // even if it ends before byte 24.
  if (size < Format::VersionOffset + 4) {
    ThrowMalformed(Reason::Truncated, "the data ends inside the header (" + std::to_string(size) +
                                          " of " + std::to_string(Format::HeaderSize) + " bytes)");
  }
  const std::uint64_t version = Format::LoadLittleEndian<4>(data + Format::VersionOffset);
  if (version != Format::Version) {
    ThrowMalformed(Reason::UnsupportedVersion, "format version " + std::to_string(version) +
                                                   ", this library reads version " +
                                                   std::to_string(Format::Version));
  }
  if (size < Format::HeaderSize) {
    ThrowMalformed(Reason::Truncated, "the data ends inside the header (" + std::to_string(size) +
                                          " of " + std::to_string(Format::HeaderSize) + " bytes)");
  }

  const std::uint8_t* values = data + Format::HeaderSize;
  const std::size_t valuesSize = size - Format::HeaderSize;
  const std::uint64_t count = Format::LoadLittleEndian<8>(data + Format::CountOffset);
  // Checked against the bytes present before any work, so a damaged count costs nothing.
  if (count > valuesSize / Format::SmallestValueSize) {
    // With 30 bytes of values at most 30 / 3 = 10 values can be present, so an announced 11 fails
    // here.
    ThrowMalformed(Reason::Truncated, "the header announces " + std::to_string(count) +
                                          " values, but only " + std::to_string(valuesSize) +
                                          " bytes of values follow");
  }
  // Runs before the checksum so that cut-off data is reported as Truncated, with the value index,
  // instead of as a checksum mismatch.
  CheckValueSection(values, valuesSize, count);
  const std::uint64_t stored = Format::LoadLittleEndian<4>(data + Format::ChecksumOffset);
  const std::uint32_t computed = ZURMathStreamChecksum::Crc32(values, valuesSize);
  if (stored != computed) {
    ThrowMalformed(Reason::Corrupt, "the checksum of the values does not match the header's");
  }

  ZURMathStream stream;
  stream.Reserve(valuesSize);
  if (valuesSize != 0) {
    std::memcpy(stream.Values.get(), values, valuesSize);
  }
  stream.Used = valuesSize;
  // The cast loses nothing, as count was limited to a third of valuesSize above.
  stream.Count = static_cast<std::size_t>(count);
  return stream;
}

// Header and buffer go out as two pieces, which avoids the joined copy that ToBytes makes.
void ZURMathStream::SaveToFile(const std::string& path) const {
  std::uint8_t header[Format::HeaderSize];
  EncodeHeader(header);
  const ZURMathStreamFile::Span pieces[2] = {{header, sizeof header}, {Values.get(), Used}};
  ZURMathStreamFile::ReplaceFile(path, pieces, 2);
}

ZURMathStream ZURMathStream::LoadFromFile(const std::string& path) {
  // Kept outside the try block because errors from ReadFile already name the path. An empty file
  // passes this step and fails in FromBytes as NotAStream.
  const std::vector<std::uint8_t> content = ZURMathStreamFile::ReadFile(path);
  try {
    return FromBytes(content.data(), content.size());
  } catch (const ZURMathStreamError& error) {
    throw ZURMathStreamError(error.GetReason(), "'" + path + "': " + error.what());
  }
}

// TakeOtherwise, PeekType and CodeName also cast directly between ValueType and the stored code,
// so the two sets of numbers must change together.
static_assert(static_cast<std::uint8_t>(ZURMathStream::ValueType::UShort) == Format::UShortCode &&
                  static_cast<std::uint8_t>(ZURMathStream::ValueType::ULong) == Format::ULongCode &&
                  static_cast<std::uint8_t>(ZURMathStream::ValueType::Double) == Format::DoubleCode,
              "the inline reads compare type bytes with the ValueType codes");
