// The package parts besides the model that every 3MF package the tests zip by hand holds.
#ifndef LATTICETHREEMF_TESTS_PACKAGEPARTS_H
#define LATTICETHREEMF_TESTS_PACKAGEPARTS_H

namespace LatticeThreeMf {
class ZipWriter;
}

namespace ThreeMfFixtures {

// Adds the content types and the package relationship that points at 3D/3dmodel.model.
void AddPackageParts(LatticeThreeMf::ZipWriter& zip);

} // namespace ThreeMfFixtures

#endif
