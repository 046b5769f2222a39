#include "ZURMathStream.h"

ZURMathStream::ZURMathStream() = default;
void ZURMathStream::WriteUShort(std::uint16_t, const char*) {}
void ZURMathStream::WriteULong(std::uint32_t, const char*) {}
void ZURMathStream::WriteDouble(double, const char*) {}
void ZURMathStream::ReadUShort(std::uint16_t&, const char*) {}
void ZURMathStream::ReadULong(std::uint32_t&, const char*) {}
void ZURMathStream::ReadDouble(double&, const char*) {}
