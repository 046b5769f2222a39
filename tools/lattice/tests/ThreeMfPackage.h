// 3MF packages written byte by byte from model XML, for inputs that lib3mf's own writer would
// not produce: bad radii, transforms, repeated elements by the million.
#ifndef LATTICE_TOOL_TESTS_THREEMFPACKAGE_H
#define LATTICE_TOOL_TESTS_THREEMFPACKAGE_H

#include <string>

class ThreeMfPackage {
public:
  // A zip archive (deflated entries) holding the content types, the package relationships and
  // modelXml as 3D/3dmodel.model.
  static std::string Of(const std::string& modelXml);
  // The same for the model head, then repeated count times, then tail, deflated as it goes.
  static std::string OfRepeated(const std::string& head, const std::string& repeated,
                                std::size_t count, const std::string& tail);

  // Model XML with one mesh object (id 1) of the given vertex elements and beam elements, a beam
  // lattice radius of 0.1, and build items (XML, e.g. `<item objectid="1"/>`).
  static std::string BeamModel(const std::string& vertices, const std::string& beams,
                               const std::string& items);
};

#endif
