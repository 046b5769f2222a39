// The package relationships of a 3MF file, checked against the parts the package holds. Some
// writers name a part they never store (a thumbnail), which lib3mf refuses whole ("Could not
// create OPC Part"); the model itself is intact, so the dangling relationships are dropped and
// the rest is read.
#ifndef LATTICE_TOOL_THREEMFRELATIONSHIPS_H
#define LATTICE_TOOL_THREEMFRELATIONSHIPS_H

#include "LatticeThreeMfExport.h"

#include <cstdint>
#include <string>
#include <vector>

class LATTICETHREEMF_API ThreeMfRelationships {
public:
  // The package without the relationships of _rels/.rels whose target part it does not hold,
  // and those targets. Where every target is there (or the package is not a zip archive this
  // reader rewrites: zip64, or no _rels/.rels), the package comes back unchanged and no target
  // is named; the 3MF reader then says what is wrong with it.
  struct Repaired {
    std::vector<std::uint8_t> Package;
    std::vector<std::string> MissingTargets;
  };
  static Repaired WithoutMissingTargets(std::vector<std::uint8_t> package);
};

#endif
