// What the stream tests share: the values of a stream as a list, a capture of standard output,
// and the lattices the tests write.
#ifndef LATTICEMODEL_TESTS_LATTICESTREAMTESTSUPPORT_H
#define LATTICEMODEL_TESTS_LATTICESTREAMTESTSUPPORT_H

#include "LatticeNBModel.h"
#include "LatticeNBModelTypeVisitor.h"
#include "LatticePatternNBModel.h"
#include "ZURMathStream.h"

#include <cstdint>
#include <cstring>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace LatticeStreamTest {

using ValueType = ZURMathStream::ValueType;

// One value of a stream: its type, its value (an integer, or a double's bits) and its label.
struct Value {
  ValueType Type;
  std::uint64_t Bits;
  std::string Label;

  bool operator==(const Value& other) const {
    return Type == other.Type && Bits == other.Bits && Label == other.Label;
  }
};

inline Value U16(std::uint16_t value) {
  return {ValueType::UShort, value, ""};
}
inline Value U32(std::uint32_t value) {
  return {ValueType::ULong, value, ""};
}
inline Value F64(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return {ValueType::Double, bits, ""};
}

inline void PrintTo(const Value& value, std::ostream* os) {
  *os << ZURMathStream::TypeName(value.Type) << " ";
  if (value.Type == ValueType::Double) {
    double real = 0.0;
    std::memcpy(&real, &value.Bits, sizeof real);
    *os << real;
  } else {
    *os << value.Bits;
  }
  if (!value.Label.empty()) {
    *os << " labelled \"" << value.Label << "\"";
  }
}

// Every value of the stream, from its start, with its type and label; the stream itself is not
// moved.
inline std::vector<Value> ValuesOf(const ZURMathStream& stream) {
  ZURMathStream reader(stream);
  reader.Rewind();
  std::vector<Value> values;
  while (!reader.AtEnd()) {
    Value value{reader.PeekType(), 0, reader.PeekLabel()};
    switch (value.Type) {
    case ValueType::UShort: {
      std::uint16_t v = 0;
      reader.ReadUShort(v, "");
      value.Bits = v;
      break;
    }
    case ValueType::ULong: {
      std::uint32_t v = 0;
      reader.ReadULong(v, "");
      value.Bits = v;
      break;
    }
    case ValueType::Double: {
      double v = 0.0;
      reader.ReadDouble(v, "");
      std::memcpy(&value.Bits, &v, sizeof v);
      break;
    }
    }
    values.push_back(value);
  }
  return values;
}

// A stream holding exactly the given values, each without a label.
inline ZURMathStream StreamOf(const std::vector<Value>& values) {
  ZURMathStream stream;
  for (const Value& value : values) {
    switch (value.Type) {
    case ValueType::UShort:
      stream.WriteUShort(static_cast<std::uint16_t>(value.Bits), "");
      break;
    case ValueType::ULong:
      stream.WriteULong(static_cast<std::uint32_t>(value.Bits), "");
      break;
    case ValueType::Double: {
      double real = 0.0;
      std::memcpy(&real, &value.Bits, sizeof real);
      stream.WriteDouble(real, "");
      break;
    }
    }
  }
  return stream;
}

// Standard output while it lives: what was written, and how often it was flushed.
class CapturedOutput {
public:
  CapturedOutput() : Previous(std::cout.rdbuf(&Buffer)) {}
  ~CapturedOutput() { std::cout.rdbuf(Previous); }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  std::string Text() const { return Buffer.str(); }
  int Flushes() const { return Buffer.Syncs; }

private:
  struct CountingBuffer : std::stringbuf {
    int Syncs = 0;
    int sync() override {
      ++Syncs;
      return std::stringbuf::sync();
    }
  };
  CountingBuffer Buffer;
  std::streambuf* Previous;
};

// The kind a type visitor names.
inline LatticeNBModelTypeVisitor::LatticeType KindOf(const LatticeNBModel& lattice) {
  LatticeNBModelTypeVisitor visitor;
  LatticeNBModelTypeVisitor::LatticeType type = LatticeNBModelTypeVisitor::UndefinedLattice;
  visitor.GetType(lattice, type);
  return type;
}

// Node 7 at (0, 0, 0), node 9 at (1, 2, 3), beam 4 from 7 to 9 with end radii 0.5 and 0.25.
inline void BuildTwoNodeLattice(LatticeNBModel& lattice) {
  lattice.AddNode(0, 0, 0, 7);
  lattice.AddNode(1, 2, 3, 9);
  lattice.AddBeam(7, 9, 4, 0.5, 0.25);
}

// Its seventeen values.
inline std::vector<Value> TwoNodeValues() {
  return {U16(4202), U16(0), U32(2), U32(1), U32(7), F64(0), F64(0),   F64(0),   U32(9),
          F64(1),    F64(2), F64(3), U32(4), U32(7), U32(9), F64(0.5), F64(0.25)};
}

// A pattern of node 0 at (0, 0, 0), node 1 at (1, 0, 0) and beam 0 between them (radii 0.1, 0.2),
// stamped at (10, 0, 0) and then at (20, 0, 0).
inline void BuildPatternLattice(LatticePatternNBModel& lattice) {
  LatticeNBModel& pattern = lattice.GetPattern();
  pattern.AddNode(0, 0, 0, 0);
  pattern.AddNode(1, 0, 0, 1);
  pattern.AddBeam(0, 1, 0, 0.1, 0.2);
  lattice.AddPattern(10, 0, 0);
  lattice.AddPattern(20, 0, 0);
}

// Its values: the pattern's block, then the block of the own part with the two stamps.
inline std::vector<Value> PatternValues() {
  return {U16(4202), U16(1),
          // the pattern
          U32(2), U32(1), U32(0), F64(0), F64(0), F64(0), U32(1), F64(1), F64(0), F64(0), U32(0),
          U32(0), U32(1), F64(0.1), F64(0.2),
          // the own part: nodes 1 to 4 and beams 1 and 2 of the stamps
          U32(4), U32(2), U32(1), F64(10), F64(0), F64(0), U32(2), F64(11), F64(0), F64(0), U32(3),
          F64(20), F64(0), F64(0), U32(4), F64(21), F64(0), F64(0), U32(1), U32(1), U32(2),
          F64(0.1), F64(0.2), U32(2), U32(3), U32(4), F64(0.1), F64(0.2)};
}

} // namespace LatticeStreamTest

#endif
