// Writing and reading typed values in memory: order, types, exact bits, failed reads, inspection,
// copies and moves.
#include "ZURMathStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

namespace {

using ValueType = ZURMathStream::ValueType;
using Reason = ZURMathStreamError::Reason;

// Comparing bits is stricter than ==, which takes -0.0 and 0.0 as equal and finds a NaN unequal
// even to itself. memcpy gives the bits without breaking the aliasing rules.
std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// The inverse of Bits, needed for a NaN whose exact payload is chosen by the test.
double FromBits(std::uint64_t bits) {
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// One value of each type at its extremes, and doubles whose bits a careless copy would change.
void WriteSample(ZURMathStream& stream) {
  stream.WriteUShort(0, "");
  stream.WriteUShort(65535, "");
  stream.WriteULong(0, "");
  stream.WriteULong(4294967295u, "");
  stream.WriteDouble(-0.0, "");
  stream.WriteDouble(std::numeric_limits<double>::denorm_min(), "");
  stream.WriteDouble(-std::numeric_limits<double>::infinity(), "");
  stream.WriteDouble(FromBits(0x7FF4000000000123ull), ""); // a signalling NaN with a payload
  // A small number that would fit 16 bits but is written as 32. Being last, it also shows that the
  // values before it were read at their right lengths.
  stream.WriteULong(4202, "");
}

// Reads the nine values of WriteSample in the same order, so the two must change together. It
// starts at the current read position, so a stream that has been read from needs a Rewind first.
// The variables start at 1, which differs from the first value expected of each type, so a read
// that stores nothing is noticed.
void ExpectSample(ZURMathStream& stream) {
  std::uint16_t u16 = 1;
  std::uint32_t u32 = 1;
  double d = 1.0;
  stream.ReadUShort(u16, "");
  EXPECT_EQ(u16, 0);
  stream.ReadUShort(u16, "");
  EXPECT_EQ(u16, 65535);
  stream.ReadULong(u32, "");
  EXPECT_EQ(u32, 0u);
  stream.ReadULong(u32, "");
  EXPECT_EQ(u32, 4294967295u);
  stream.ReadDouble(d, "");
  // Compared by bits, as == would also accept a zero that had lost its sign.
  EXPECT_EQ(Bits(d), Bits(-0.0));
  stream.ReadDouble(d, "");
  EXPECT_EQ(d, std::numeric_limits<double>::denorm_min());
  stream.ReadDouble(d, "");
  EXPECT_EQ(d, -std::numeric_limits<double>::infinity());
  stream.ReadDouble(d, "");
  // Loading a signalling NaN through arithmetic could set its quiet bit and give
  // 0x7FFC000000000123, and == could not match any NaN.
  EXPECT_EQ(Bits(d), 0x7FF4000000000123ull);
  stream.ReadULong(u32, "");
  EXPECT_EQ(u32, 4202u);
}

TEST(ZURMathStreamValues, NewStreamIsEmptyAndAtItsEnd) {
  ZURMathStream stream;
  EXPECT_EQ(stream.Size(), 0u);
  EXPECT_EQ(stream.ReadPosition(), 0u);
  // With nothing written, the start is also the end, so position 0 and AtEnd hold together.
  EXPECT_TRUE(stream.AtEnd());
}

TEST(ZURMathStreamValues, ReadsGiveBackEveryValueInOrderWithItsBits) {
  ZURMathStream stream;
  WriteSample(stream);
  EXPECT_EQ(stream.Size(), 9u);
  // Writing nine values has not moved the read position, so reading starts at the first without a
  // Rewind.
  EXPECT_EQ(stream.ReadPosition(), 0u);
  ExpectSample(stream);
  EXPECT_EQ(stream.ReadPosition(), 9u);
  EXPECT_TRUE(stream.AtEnd());

  stream.Rewind();
  EXPECT_EQ(stream.ReadPosition(), 0u);
  // The second pass shows that reading does not use values up.
  ExpectSample(stream);
}

TEST(ZURMathStreamValues, WritingAfterReadingAppendsAndKeepsTheReadPosition) {
  ZURMathStream stream;
  stream.WriteULong(1, "");
  std::uint32_t value = 0;
  stream.ReadULong(value, "");
  // The stream was at its end before this write. The new value goes after the old one and becomes
  // the next to be read, with the position still at 1.
  stream.WriteULong(2, "");
  EXPECT_EQ(stream.ReadPosition(), 1u);
  EXPECT_EQ(stream.Size(), 2u);
  stream.ReadULong(value, "");
  EXPECT_EQ(value, 2u);
}

TEST(ZURMathStreamValues, ManyValuesSurviveTheBufferGrowing) {
  ZURMathStream stream;
  for (std::uint32_t i = 0; i < 100000; ++i) {
    stream.WriteULong(i, "");
    // Multiples of 0.25 in this range are exact in a double, so the reads below can be compared
    // with plain equality.
    stream.WriteDouble(i * 0.25, "");
  }
  for (std::uint32_t i = 0; i < 100000; ++i) {
    std::uint32_t id = 0;
    double x = 0.0;
    stream.ReadULong(id, "");
    stream.ReadDouble(x, "");
    // Fatal assertions stop at the first wrong value, where nonfatal ones could report up to
    // 200000 failures.
    ASSERT_EQ(id, i);
    ASSERT_EQ(x, i * 0.25);
  }
  EXPECT_TRUE(stream.AtEnd());
}

// A read of each type at a value of each other type, and at the end of the data.
struct FailedRead {
  const char* Name;
  ValueType Written; // the value in the way, or none when the stream is read to its end
  // When true, Written is not used: the stream then holds just the leading value that the test
  // writes and reads first.
  bool AtEnd;
  ValueType Asked;
  Reason Expected;
  // The index in the message is 1 because that leading value takes index 0.
  const char* Message;
};

const FailedRead FailedReads[] = {
    {"UShortAtULong", ValueType::ULong, false, ValueType::UShort, Reason::TypeMismatch,
     "ZURMathStream::ReadUShort: expected a 16-bit unsigned value at index 1, found a 32-bit "
     "unsigned value"},
    {"UShortAtDouble", ValueType::Double, false, ValueType::UShort, Reason::TypeMismatch,
     "ZURMathStream::ReadUShort: expected a 16-bit unsigned value at index 1, found a double "
     "value"},
    {"ULongAtUShort", ValueType::UShort, false, ValueType::ULong, Reason::TypeMismatch,
     "ZURMathStream::ReadULong: expected a 32-bit unsigned value at index 1, found a 16-bit "
     "unsigned value"},
    {"ULongAtDouble", ValueType::Double, false, ValueType::ULong, Reason::TypeMismatch,
     "ZURMathStream::ReadULong: expected a 32-bit unsigned value at index 1, found a double value"},
    {"DoubleAtUShort", ValueType::UShort, false, ValueType::Double, Reason::TypeMismatch,
     "ZURMathStream::ReadDouble: expected a double value at index 1, found a 16-bit unsigned "
     "value"},
    {"DoubleAtULong", ValueType::ULong, false, ValueType::Double, Reason::TypeMismatch,
     "ZURMathStream::ReadDouble: expected a double value at index 1, found a 32-bit unsigned "
     "value"},
    {"UShortAtEnd", ValueType::UShort, true, ValueType::UShort, Reason::EndOfData,
     "ZURMathStream::ReadUShort: expected a 16-bit unsigned value at index 1, found the end of "
     "the data (the stream holds 1 values)"},
    {"ULongAtEnd", ValueType::UShort, true, ValueType::ULong, Reason::EndOfData,
     "ZURMathStream::ReadULong: expected a 32-bit unsigned value at index 1, found the end of the "
     "data (the stream holds 1 values)"},
    {"DoubleAtEnd", ValueType::UShort, true, ValueType::Double, Reason::EndOfData,
     "ZURMathStream::ReadDouble: expected a double value at index 1, found the end of the data "
     "(the stream holds 1 values)"},
};

void PrintTo(const FailedRead& c, std::ostream* os) {
  *os << c.Name;
}

class ZURMathStreamFailedRead : public testing::TestWithParam<FailedRead> {};

// 77 fits each of the three types without loss, so a refused read can be due to the type alone and
// not to the number.
void Write(ZURMathStream& stream, ValueType type) {
  switch (type) {
  case ValueType::UShort:
    stream.WriteUShort(77, "");
    break;
  case ValueType::ULong:
    stream.WriteULong(77, "");
    break;
  case ValueType::Double:
    stream.WriteDouble(77.0, "");
    break;
  }
}

TEST_P(ZURMathStreamFailedRead, ThrowsNamingBothTypesAndChangesNothing) {
  const FailedRead& c = GetParam();
  ZURMathStream stream;
  // Written and read before the failing read, so the index in the message and the position
  // afterwards are 1. With 0, a position that had been reset by the failure would go unnoticed.
  stream.WriteUShort(1, "");
  if (!c.AtEnd) {
    Write(stream, c.Written);
  }
  std::uint16_t first = 0;
  stream.ReadUShort(first, "");

  // Three different starting values, none of them equal to the 1 or 77 in the stream, so an output
  // changed by a failed read shows up below.
  std::uint16_t u16 = 11;
  std::uint32_t u32 = 12;
  double d = 13.0;
  try {
    switch (c.Asked) {
    case ValueType::UShort:
      stream.ReadUShort(u16, "");
      break;
    case ValueType::ULong:
      stream.ReadULong(u32, "");
      break;
    case ValueType::Double:
      stream.ReadDouble(d, "");
      break;
    }
    FAIL() << "the read did not throw";
  } catch (const ZURMathStreamError& error) {
    EXPECT_EQ(error.GetReason(), c.Expected);
    EXPECT_STREQ(error.what(), c.Message);
  }
  EXPECT_EQ(u16, 11);
  EXPECT_EQ(u32, 12u);
  EXPECT_EQ(d, 13.0);
  // The failed read must not step over the value, so a caller can still read it with the right
  // type.
  EXPECT_EQ(stream.ReadPosition(), 1u);

  // The value in the way is still there for the right read.
  if (!c.AtEnd) {
    EXPECT_EQ(stream.PeekType(), c.Written);
  }
}

// The case names become test names, so they have to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(AllPairs, ZURMathStreamFailedRead, testing::ValuesIn(FailedReads),
                         [](const testing::TestParamInfo<FailedRead>& info) {
                           return std::string(info.param.Name);
                         });

TEST(ZURMathStreamValues, ErrorIsARuntimeErrorAndNamesTheReadersLabel) {
  ZURMathStream stream;
  std::uint32_t count = 5;
  try {
    // The reader's label appears in quotes and parentheses after the method's name. With an empty
    // label, as in the table above, the message has no parentheses.
    stream.ReadULong(count, "node count");
    FAIL() << "the read did not throw";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "ZURMathStream::ReadULong(\"node count\"): expected a 32-bit "
                               "unsigned value at index 0, found the end of the data (the stream "
                               "holds 0 values)");
  }
  EXPECT_EQ(count, 5u);
}

TEST(ZURMathStreamValues, PeekShowsTypeAndLabelOfTheNextValueWithoutMoving) {
  ZURMathStream stream;
  stream.WriteUShort(1, "kind");
  stream.WriteULong(2, "");
  // A null label is taken as no label: PeekLabel gives an empty string for it below, just as for
  // "".
  stream.WriteDouble(3.0, nullptr);
  // Longer than 65535 bytes, the largest length that the encoding's two-byte label length can
  // hold.
  const std::string longLabel(70000, 'x');
  stream.WriteDouble(4.0, longLabel.c_str());

  EXPECT_EQ(stream.PeekType(), ValueType::UShort);
  EXPECT_EQ(stream.PeekLabel(), "kind");
  EXPECT_EQ(stream.ReadPosition(), 0u);
  std::uint16_t kind = 0;
  // The stored label is "kind", so this read shows that a reader's different label does not make
  // it fail.
  stream.ReadUShort(kind, "not compared with the label written");
  EXPECT_EQ(kind, 1);

  EXPECT_EQ(stream.PeekType(), ValueType::ULong);
  EXPECT_EQ(stream.PeekLabel(), "");
  std::uint32_t u32 = 0;
  stream.ReadULong(u32, "");

  EXPECT_EQ(stream.PeekType(), ValueType::Double);
  EXPECT_EQ(stream.PeekLabel(), "");
  double d = 0.0;
  stream.ReadDouble(d, "");

  // A label is kept up to its first 65535 bytes.
  EXPECT_EQ(stream.PeekLabel(), longLabel.substr(0, 65535));
  // The value still reads correctly, so the cut part of the label has not been left in the way of
  // the number.
  stream.ReadDouble(d, "");
  EXPECT_EQ(d, 4.0);

  // The unary plus turns each lambda into a plain function pointer. Without it the two lambdas
  // would have different types and the braced list could not be deduced.
  for (auto peek : {+[](const ZURMathStream& s) { s.PeekType(); },
                    +[](const ZURMathStream& s) { s.PeekLabel(); }}) {
    try {
      peek(stream);
      // Not FAIL, which would return from the test and skip the second peek.
      ADD_FAILURE() << "peeking at the end did not throw";
    } catch (const ZURMathStreamError& error) {
      EXPECT_EQ(error.GetReason(), Reason::EndOfData);
    }
  }
}

// These texts are built into the read errors, so changing one also changes the messages expected
// in FailedReads.
TEST(ZURMathStreamValues, TypeNamesAreTheOnesInMessages) {
  EXPECT_STREQ(ZURMathStream::TypeName(ValueType::UShort), "16-bit unsigned");
  EXPECT_STREQ(ZURMathStream::TypeName(ValueType::ULong), "32-bit unsigned");
  EXPECT_STREQ(ZURMathStream::TypeName(ValueType::Double), "double");
}

TEST(ZURMathStreamValues, EqualityComparesValuesTypesAndLabelsNotReadPositions) {
  ZURMathStream a;
  ZURMathStream b;
  EXPECT_TRUE(a == b);
  a.WriteULong(1, "");
  b.WriteULong(1, "");
  std::uint32_t value = 0;
  // Moves the position of a to 1 while b stays at 0, so the next comparison shows that positions
  // are left out.
  a.ReadULong(value, "");
  EXPECT_TRUE(a == b);

  ZURMathStream otherType;
  // The same number 1 as in a, so the type alone makes the streams differ; likewise otherLabel
  // differs in its label alone.
  otherType.WriteUShort(1, "");
  ZURMathStream otherLabel;
  otherLabel.WriteULong(1, "id");
  ZURMathStream otherValue;
  otherValue.WriteULong(2, "");
  EXPECT_TRUE(a != otherType);
  EXPECT_TRUE(a != otherLabel);
  EXPECT_TRUE(a != otherValue);
  EXPECT_TRUE(a != ZURMathStream());
}

TEST(ZURMathStreamValues, CopiesAreIndependentAndKeepTheReadPosition) {
  ZURMathStream original;
  WriteSample(original);
  std::uint16_t u16 = 0;
  original.ReadUShort(u16, "");

  ZURMathStream copy(original);
  EXPECT_TRUE(copy == original);
  // The copy goes on from where the original had got to and not from the start.
  EXPECT_EQ(copy.ReadPosition(), 1u);
  // Appending to the copy makes it 10 values long, and the original must keep its 9. Shared
  // storage would show here.
  copy.WriteULong(99, "");
  EXPECT_EQ(copy.Size(), 10u);
  EXPECT_EQ(original.Size(), 9u);

  ZURMathStream assigned;
  // The target already holds a value, so assignment has to replace the content and not append to
  // it.
  assigned.WriteDouble(1.0, "");
  assigned = original;
  EXPECT_TRUE(assigned == original);
  assigned.Rewind();
  ExpectSample(assigned);
  // Rewinding and reading the assigned stream must not move the original's position.
  EXPECT_EQ(original.ReadPosition(), 1u);

  ZURMathStream& self = assigned;
  // Assignment to itself has to keep the content; an operator that released its storage before
  // copying would lose it.
  assigned = self;
  EXPECT_TRUE(assigned == original);
}

TEST(ZURMathStreamValues, MovesTakeEverythingAndLeaveAnEmptyUsableStream) {
  ZURMathStream source;
  WriteSample(source);
  std::uint16_t u16 = 0;
  // Moves the position to 1, so the checks below can tell a position that was carried over from
  // one that was reset.
  source.ReadUShort(u16, "");

  ZURMathStream moved(std::move(source));
  EXPECT_EQ(moved.Size(), 9u);
  EXPECT_EQ(moved.ReadPosition(), 1u);
  // The moved-from stream is empty with its position at 0. A position left at 1 would lie beyond
  // its end and spoil the write and read that follow.
  EXPECT_EQ(source.Size(), 0u); // NOLINT(bugprone-use-after-move): the moved-from state is promised
  EXPECT_EQ(source.ReadPosition(), 0u);
  EXPECT_TRUE(source.AtEnd());
  source.WriteULong(5, "");
  std::uint32_t u32 = 0;
  source.ReadULong(u32, "");
  EXPECT_EQ(u32, 5u);

  ZURMathStream target;
  // Gives the target a value of its own, which the move has to discard: the size afterwards is 9,
  // not 10.
  target.WriteDouble(1.0, "");
  target = std::move(moved);
  EXPECT_EQ(target.Size(), 9u);
  EXPECT_EQ(moved.Size(), 0u); // NOLINT(bugprone-use-after-move)
  // The position moved along with the values, so the target stands at 1 and has to be rewound
  // before the sample is read.
  target.Rewind();
  ExpectSample(target);
}

} // namespace
