// The package relationships of a 3MF file, checked against the parts the package holds. Some
// writers name a part they never store (a thumbnail), which lib3mf refuses whole ("Could not
// create OPC Part"); the model itself is intact, so the dangling relationships are dropped and
// the rest is read. The readers (ThreeMfReader.h) do this themselves.
#ifndef LATTICETHREEMF_THREEMFRELATIONSHIPS_H
#define LATTICETHREEMF_THREEMFRELATIONSHIPS_H

#include "LatticeThreeMfExport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace LatticeThreeMf {

// A package with its relationships checked: the package to read, and the targets of the
// relationships dropped ("/Metadata/thumbnail.png").
struct LATTICETHREEMF_API RepairedPackage {
  std::vector<std::uint8_t> Package;
  std::vector<std::string> MissingTargets;
};

// The package without the relationships of _rels/.rels whose target part it does not hold,
// and those targets. Where every target is there (or the package is not a zip archive this
// reader rewrites: zip64, or no _rels/.rels), the package comes back unchanged and no target is
// named; the 3MF reader then says what is wrong with it.
LATTICETHREEMF_API RepairedPackage WithoutMissingTargets(std::vector<std::uint8_t> package);

} // namespace LatticeThreeMf

#endif
