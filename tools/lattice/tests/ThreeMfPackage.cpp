#include "ThreeMfPackage.h"

#include <zlib.h>

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

void PutLittle(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out += static_cast<char>((value >> (8 * i)) & 0xffu);
  }
}

std::string Deflated(const std::string& data) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  std::string out(deflateBound(&stream, data.size()), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) {
    deflateEnd(&stream);
    throw std::runtime_error("deflate failed");
  }
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string Zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::string archive;
  std::string directory;
  for (const auto& entry : entries) {
    const std::string& name = entry.first;
    const std::string& data = entry.second;
    const std::string packed = Deflated(data);
    const std::uint64_t crc =
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    const std::uint64_t offset = archive.size();
    PutLittle(archive, 0x04034b50, 4);
    PutLittle(archive, 20, 2);
    PutLittle(archive, 0, 2);
    PutLittle(archive, 8, 2);
    PutLittle(archive, 0, 2);
    PutLittle(archive, 0x21, 2);
    PutLittle(archive, crc, 4);
    PutLittle(archive, packed.size(), 4);
    PutLittle(archive, data.size(), 4);
    PutLittle(archive, name.size(), 2);
    PutLittle(archive, 0, 2);
    archive += name;
    archive += packed;

    PutLittle(directory, 0x02014b50, 4);
    PutLittle(directory, 20, 2);
    PutLittle(directory, 20, 2);
    PutLittle(directory, 0, 2);
    PutLittle(directory, 8, 2);
    PutLittle(directory, 0, 2);
    PutLittle(directory, 0x21, 2);
    PutLittle(directory, crc, 4);
    PutLittle(directory, packed.size(), 4);
    PutLittle(directory, data.size(), 4);
    PutLittle(directory, name.size(), 2);
    PutLittle(directory, 0, 2);
    PutLittle(directory, 0, 2);
    PutLittle(directory, 0, 2);
    PutLittle(directory, 0, 2);
    PutLittle(directory, 0, 4);
    PutLittle(directory, offset, 4);
    directory += name;
  }
  const std::uint64_t directoryOffset = archive.size();
  archive += directory;
  PutLittle(archive, 0x06054b50, 4);
  PutLittle(archive, 0, 2);
  PutLittle(archive, 0, 2);
  PutLittle(archive, entries.size(), 2);
  PutLittle(archive, entries.size(), 2);
  PutLittle(archive, directory.size(), 4);
  PutLittle(archive, directoryOffset, 4);
  PutLittle(archive, 0, 2);
  return archive;
}

} // namespace

std::string ThreeMfPackage::Of(const std::string& modelXml) {
  const std::string types =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"model\" "
      "ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/></Types>";
  const std::string relationships =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\" "
      "Target=\"/3D/3dmodel.model\" Id=\"rel0\"/></Relationships>";
  return Zip({{"[Content_Types].xml", types},
              {"_rels/.rels", relationships},
              {"3D/3dmodel.model", modelXml}});
}

std::string ThreeMfPackage::BeamModel(const std::string& vertices, const std::string& beams,
                                      const std::string& items) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<model xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\" "
         "unit=\"millimeter\" xml:lang=\"en-US\" "
         "xmlns:b=\"http://schemas.microsoft.com/3dmanufacturing/beamlattice/2017/02\" "
         "requiredextensions=\"b\"><resources><object id=\"1\" type=\"model\"><mesh><vertices>" +
         vertices +
         "</vertices><triangles></triangles>"
         "<b:beamlattice radius=\"0.1\" minlength=\"0.0001\" cap=\"sphere\"><b:beams>" +
         beams + "</b:beams></b:beamlattice></mesh></object></resources><build>" + items +
         "</build></model>";
}
