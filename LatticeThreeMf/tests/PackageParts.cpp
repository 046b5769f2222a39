/*
 * Adds two fixed XML parts to a package under construction, leaving the model part itself to the
 * caller.
 */
#include "PackageParts.h"

#include "ZipWriter.h"

namespace ThreeMfFixtures {

void AddPackageParts(LatticeThreeMf::ZipWriter& zip) {
  // Types are given by file extension, so one default covers the .rels part below and the other a
  // .model part.
  zip.AddEntry("[Content_Types].xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Types "
               "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"><Default "
               "Extension=\"rels\" "
               "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/><Default "
               "Extension=\"model\" "
               "ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/></Types>");
  // The target must match the name under which the caller adds the model, less the leading slash.
  zip.AddEntry(
      "_rels/.rels",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Relationships "
      "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
      "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\" "
      "Target=\"/3D/3dmodel.model\" Id=\"rel0\"/></Relationships>");
}

} // namespace ThreeMfFixtures
