// The byte encoding: a stored fixture that pins the format down, round trips, and the refusal of
// every buffer that is not exactly one valid stream.
#include "ZURMathStream.h"
#include "ZURMathStreamChecksum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Reason = ZURMathStreamError::Reason;

// UShort 4202, ULong 0xDEADBEEF, Double -1.5, UShort 7 labelled "id"; checksum from zlib.crc32.
const Bytes Fixture = {
    0x89, 0x5A, 0x4D, 0x53, 0x0D, 0x0A, 0x1A, 0x0A,       // magic number
    0x01, 0x00, 0x00, 0x00,                               // version 1
    0x98, 0x01, 0x93, 0x5B,                               // CRC-32 of the 24 value bytes
    0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,       // 4 values
    0x01, 0x6A, 0x10,                                     // 16-bit 4202
    0x02, 0xEF, 0xBE, 0xAD, 0xDE,                         // 32-bit 0xDEADBEEF
    0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0xBF, // double -1.5
    0x81, 0x07, 0x00, 0x02, 0x00, 0x69, 0x64,             // 16-bit 7, label "id"
};

// The four writes mirror Fixture's value section entry by entry, so the two must change together.
// A value written with label "" has a plain type byte, 0x01 for the first, while "id" sets the top
// bit, 0x81 for the last, and adds a two-byte length and the text.
ZURMathStream FixtureStream() {
  ZURMathStream stream;
  stream.WriteUShort(4202, "");
  stream.WriteULong(0xDEADBEEFu, "");
  stream.WriteDouble(-1.5, "");
  stream.WriteUShort(7, "id");
  return stream;
}

// A buffer with a valid header (and checksum) for the given value section and count.
Bytes Encode(const Bytes& values, std::uint64_t count) {
  // The first 24 bytes are the header: magic number, version, checksum and count. The magic number
  // and version are kept as stored, and the checksum and count are overwritten below.
  Bytes bytes(Fixture.begin(), Fixture.begin() + 24);
  // The checksum covers the value section alone and not the count. A test can therefore announce a
  // count that does not fit and still carry a matching checksum.
  const std::uint32_t crc = ZURMathStreamChecksum::Crc32(values.data(), values.size());
  for (int i = 0; i < 4; ++i) {
    // Lowest byte first: the fixture's checksum 0x5B930198 is stored as 98 01 93 5B in bytes 12 to
    // 15.
    bytes[12 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  }
  // The count takes bytes 16 to 23, also lowest byte first. It has to be a 64-bit type, since the
  // last shift is by 56.
  for (int i = 0; i < 8; ++i) {
    bytes[16 + i] = static_cast<std::uint8_t>(count >> (8 * i));
  }
  bytes.insert(bytes.end(), values.begin(), values.end());
  return bytes;
}

// Turns the refusal into a value that tests can compare. If the buffer is accepted, the test is
// marked failed and FileAccess is returned, a reason none of the callers expects. ADD_FAILURE is
// used because the fatal FAIL cannot be used in a function that returns a value.
Reason RefusalReason(const Bytes& bytes) {
  try {
    ZURMathStream::FromBytes(bytes.data(), bytes.size());
  } catch (const ZURMathStreamError& error) {
    return error.GetReason();
  }
  ADD_FAILURE() << "accepted a buffer of " << bytes.size() << " bytes";
  return Reason::FileAccess;
}

TEST(ZURMathStreamEncoding, ChecksumIsStandardCrc32) {
  const char* check = "123456789";
  // 0xCBF43926 is the published check value of CRC-32 for these nine digits, so the test does not
  // depend on the library's own output.
  EXPECT_EQ(ZURMathStreamChecksum::Crc32(reinterpret_cast<const std::uint8_t*>(check), 9),
            0xCBF43926u);
  // A null pointer with length 0 has to work: Encode({}, 0) passes data() of an empty vector,
  // which may be null.
  EXPECT_EQ(ZURMathStreamChecksum::Crc32(nullptr, 0), 0u);
}

// Pins the writer to the stored bytes. A change of format made alike in writer and reader would
// still pass a round trip, but not this comparison.
TEST(ZURMathStreamEncoding, StreamEncodesToTheStoredFixture) {
  EXPECT_EQ(FixtureStream().ToBytes(), Fixture);
}

TEST(ZURMathStreamEncoding, EmptyStreamIsTheHeaderAlone) {
  // With no values the checksum is that of zero bytes, 0, and the count is 0, so the expected
  // buffer is 24 bytes long.
  const Bytes expected = Encode({}, 0);
  EXPECT_EQ(ZURMathStream().ToBytes(), expected);
  const ZURMathStream loaded = ZURMathStream::FromBytes(expected.data(), expected.size());
  EXPECT_EQ(loaded.Size(), 0u);
}

TEST(ZURMathStreamEncoding, FixtureLoadsIntoTheSameValuesReadFromTheStart) {
  ZURMathStream stream = ZURMathStream::FromBytes(Fixture.data(), Fixture.size());
  EXPECT_TRUE(stream == FixtureStream());
  EXPECT_EQ(stream.Size(), 4u);
  // Loading leaves the read position at the first value, so the reads below need no Rewind.
  EXPECT_EQ(stream.ReadPosition(), 0u);
  std::uint16_t u16 = 0;
  std::uint32_t u32 = 0;
  double d = 0.0;
  stream.ReadUShort(u16, "");
  EXPECT_EQ(u16, 4202);
  stream.ReadULong(u32, "");
  EXPECT_EQ(u32, 0xDEADBEEFu);
  stream.ReadDouble(d, "");
  EXPECT_EQ(d, -1.5);
  // The label has to be looked at before the read, which moves on past the value that carries it.
  EXPECT_EQ(stream.PeekLabel(), "id");
  stream.ReadUShort(u16, "");
  EXPECT_EQ(u16, 7);
  EXPECT_TRUE(stream.AtEnd());
}

TEST(ZURMathStreamEncoding, ReadPositionIsNotSaved) {
  ZURMathStream stream = FixtureStream();
  std::uint16_t u16 = 0;
  stream.ReadUShort(u16, "");
  // One value has been read by now, yet the encoding still holds four values and not the three
  // that remain.
  EXPECT_EQ(stream.ToBytes(), Fixture);
}

TEST(ZURMathStreamEncoding, EveryProperPrefixIsRefusedAsTruncated) {
  for (std::size_t size = 0; size < Fixture.size(); ++size) {
    const Bytes prefix(Fixture.begin(), Fixture.begin() + static_cast<std::ptrdiff_t>(size));
    // No bytes at all counts as NotAStream, while one to seven bytes that agree with the magic
    // number count as Truncated. From 24 bytes on, the stored checksum no longer fits the
    // shortened values either, so the shortage has to be reported ahead of the checksum.
    const Reason expected = size == 0 ? Reason::NotAStream : Reason::Truncated;
    EXPECT_EQ(RefusalReason(prefix), expected) << "prefix of " << size << " bytes";
  }
  EXPECT_THROW(ZURMathStream::FromBytes(nullptr, 0), ZURMathStreamError);
}

// Any single flipped bit is refused: the header fields by their own checks, the values by the
// checksum if not by their structure.
TEST(ZURMathStreamEncoding, EverySingleBitFlipIsRefused) {
  for (std::size_t byte = 0; byte < Fixture.size(); ++byte) {
    for (int bit = 0; bit < 8; ++bit) {
      Bytes damaged = Fixture;
      // The exclusive or is computed as an int, hence the cast back to a byte. The loops try 48
      // bytes times 8 bits, 384 damaged buffers.
      damaged[byte] = static_cast<std::uint8_t>(damaged[byte] ^ (1u << bit));
      const Reason reason = RefusalReason(damaged);
      if (byte < 8) {
        EXPECT_EQ(reason, Reason::NotAStream) << byte << ":" << bit;
      } else if (byte < 12) {
        // The version is 1, and flipping one bit of it cannot give 1 again.
        EXPECT_EQ(reason, Reason::UnsupportedVersion) << byte << ":" << bit;
      } else if (byte < 16 || byte >= 24) {
        // Both reasons are possible here. Flipping the lowest bit of byte 44 turns the label
        // length 2 into 3, so the label runs past the end; a flipped bit inside the double leaves
        // the structure whole and only the checksum objects.
        EXPECT_TRUE(reason == Reason::Corrupt || reason == Reason::Truncated) << byte << ":" << bit;
      } else {
        // A changed count no longer matches the values present.
        EXPECT_TRUE(reason == Reason::Truncated || reason == Reason::Corrupt) << byte << ":" << bit;
      }
    }
  }
}

struct Malformed {
  // Also becomes the test's name, so it has to be unique and made of letters and digits.
  const char* Name;
  Bytes Buffer;
  Reason Expected;
  // Compared in full. The wording depends on how the data falls short: 6 bytes for 3 values is
  // refused on the count, as a value takes at least 3 bytes, while 9 bytes for 2 values gets as
  // far as the end of the first.
  const char* Message;
};

// The value section of each case carries a valid checksum, so only its structure refuses it.
const Malformed MalformedBuffers[] = {
    {"NotAStream", Bytes{'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}, Reason::NotAStream,
     "ZURMathStream::FromBytes: not a ZURMathStream: the magic number does not match"},
    {"VersionZero",
     [] {
       // Byte 8 is the lowest byte of the version that Encode copied from Fixture.
       Bytes b = Encode({}, 0);
       b[8] = 0;
       return b;
     }(),
     Reason::UnsupportedVersion,
     "ZURMathStream::FromBytes: format version 0, this library reads version 1"},
    {"VersionTwo",
     [] {
       Bytes b = Encode({}, 0);
       b[8] = 2;
       return b;
     }(),
     Reason::UnsupportedVersion,
     "ZURMathStream::FromBytes: format version 2, this library reads version 1"},
    {"HugeCount", Encode({0x01, 0x00, 0x00}, 0xFFFFFFFFFFFFFFFFull), Reason::Truncated,
     "ZURMathStream::FromBytes: the header announces 18446744073709551615 values, but only 3 "
     "bytes of values follow"},
    {"CountBeyondValues", Encode({0x01, 0x00, 0x00, 0x01, 0x00, 0x00}, 3), Reason::Truncated,
     "ZURMathStream::FromBytes: the header announces 3 values, but only 6 bytes of values follow"},
    {"EndsBetweenValues", Encode({0x03, 0, 0, 0, 0, 0, 0, 0, 0}, 2), Reason::Truncated,
     "ZURMathStream::FromBytes: the data ends after 1 of the 2 values announced"},
    {"EndsInsideTheLastValue", Encode({0x02, 0, 0, 0, 0, 0x01, 0, 0, 0x01}, 3), Reason::Truncated,
     "ZURMathStream::FromBytes: the data ends inside value index 2 of the 3 values announced"},
    {"EndsInsideAValue", Encode({0x03, 0, 0, 0, 0, 0, 0, 0}, 1), Reason::Truncated,
     "ZURMathStream::FromBytes: the data ends inside value index 0 of the 1 values announced"},
    {"EndsInsideALabel", Encode({0x81, 0, 0, 0x05, 0x00, 'a', 'b'}, 1), Reason::Truncated,
     "ZURMathStream::FromBytes: the data ends inside value index 0 of the 1 values announced"},
    {"EndsInsideALabelLength", Encode({0x81, 0, 0, 0x05}, 1), Reason::Truncated,
     "ZURMathStream::FromBytes: the data ends inside value index 0 of the 1 values announced"},
    {"UnknownTypeCode", Encode({0x04, 0, 0, 0, 0, 0, 0, 0, 0}, 1), Reason::Corrupt,
     "ZURMathStream::FromBytes: unknown type byte 4 at value index 0"},
    {"TypeCodeZero", Encode({0x00, 0, 0}, 1), Reason::Corrupt,
     "ZURMathStream::FromBytes: unknown type byte 0 at value index 0"},
    {"LabelFlagAlone", Encode({0x80, 0, 0}, 1), Reason::Corrupt,
     "ZURMathStream::FromBytes: unknown type byte 128 at value index 0"},
    {"EmptyLabel", Encode({0x81, 0, 0, 0x00, 0x00}, 1), Reason::Corrupt,
     "ZURMathStream::FromBytes: empty label flagged at value index 0"},
    {"LabelHoldingZero", Encode({0x81, 0, 0, 0x02, 0x00, 'a', 0}, 1), Reason::Corrupt,
     "ZURMathStream::FromBytes: label holding a 0 byte at value index 0"},
    {"BytesAfterLastValue", Encode({0x01, 0, 0, 0x01, 0, 0}, 1), Reason::Corrupt,
     "ZURMathStream::FromBytes: 3 bytes follow the last of the 1 values announced"},
    {"ChecksumMismatch",
     [] {
       // Encoded correctly first, then the last byte goes from 0x10 to 0x11. The section is still
       // one whole 16-bit value, so the checksum in the header is what refuses it.
       Bytes b = Encode({0x01, 0x6A, 0x10}, 1);
       b.back() ^= 0x01;
       return b;
     }(),
     Reason::Corrupt,
     "ZURMathStream::FromBytes: the checksum of the values does not match the "
     "header's"},
};

// GoogleTest finds this overload through the parameter's namespace, so it has to stay beside
// Malformed. It shows the case's name instead of a dump of the struct.
void PrintTo(const Malformed& c, std::ostream* os) {
  *os << c.Name;
}

class ZURMathStreamMalformed : public testing::TestWithParam<Malformed> {};

TEST_P(ZURMathStreamMalformed, IsRefusedWithItsReason) {
  const Malformed& c = GetParam();
  try {
    ZURMathStream::FromBytes(c.Buffer.data(), c.Buffer.size());
    // FAIL records the failure and returns from the test, so a wrongly accepted buffer does not
    // reach the checks in the handler.
    FAIL() << "accepted";
  } catch (const ZURMathStreamError& error) {
    EXPECT_EQ(error.GetReason(), c.Expected);
    EXPECT_STREQ(error.what(), c.Message);
  }
}

INSTANTIATE_TEST_SUITE_P(Buffers, ZURMathStreamMalformed, testing::ValuesIn(MalformedBuffers),
                         [](const testing::TestParamInfo<Malformed>& info) {
                           return std::string(info.param.Name);
                         });

TEST(ZURMathStreamEncoding, LargeStreamRoundTripsThroughBytes) {
  ZURMathStream stream;
  for (std::uint32_t i = 0; i < 50000; ++i) {
    stream.WriteUShort(static_cast<std::uint16_t>(i), "");
    // The product wraps modulo 2^32, which is well defined for unsigned values, and gives varied
    // bit patterns. Every thousandth value is labelled, 50 in all, so labelled and unlabelled
    // entries are mixed.
    stream.WriteULong(i * 2654435761u, i % 1000 == 0 ? "mark" : "");
    stream.WriteDouble(1.0 / (i + 1), "");
  }
  const Bytes bytes = stream.ToBytes();
  const ZURMathStream loaded = ZURMathStream::FromBytes(bytes.data(), bytes.size());
  EXPECT_EQ(loaded.Size(), stream.Size());
  EXPECT_TRUE(loaded == stream);
  // Encoding the loaded stream again must give the same bytes, so a loaded stream can be saved
  // just like one that was written.
  EXPECT_EQ(loaded.ToBytes(), bytes);
}

} // namespace
