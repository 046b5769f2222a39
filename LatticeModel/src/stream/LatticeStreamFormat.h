// The lattice stream's constants, in one place. The format has had one version since it began:
// tag, kind, then one block (plain lattice) or two (pattern, then own part).
#ifndef LATTICEMODEL_LATTICESTREAMFORMAT_H
#define LATTICEMODEL_LATTICESTREAMFORMAT_H

#include <cstdint>

// The first value of every lattice stream.
constexpr std::uint16_t LatticeStreamTag = 4202;

// The label passed with every value, on writing and on reading.
constexpr const char* LatticeStreamLabel = "";

#endif
