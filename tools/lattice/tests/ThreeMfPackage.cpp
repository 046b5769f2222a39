/*
 * Builds 3MF packages in memory: model XML is deflated with zlib, and the results are laid out as
 * a zip archive returned in a string. OfRepeated does the work, passing each part through Deflated
 * and the finished entries to Zip, while Of is its case without repeats. BeamModel only composes
 * XML text, which a caller can then hand to Of. Nothing here checks the XML, so malformed or
 * extreme models pass through as given.
 */
#include "ThreeMfPackage.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Appends the low bytes of value, least significant first, as zip fields need: 0x04034b50 in 4
// bytes becomes 50 4b 03 04. Higher bytes are dropped.
void PutLittle(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out += static_cast<char>((value >> (8 * i)) & 0xffu);
  }
}

// The text of an entry as pieces, each repeated a number of times.
using Pieces = std::vector<std::pair<std::string, std::size_t>>;

// Crc and Size describe the text before compression; Packed holds the compressed bytes.
struct Entry {
  std::string Name;
  std::string Packed;
  std::uint64_t Crc = 0;
  std::uint64_t Size = 0;
};

// Compresses all pieces into one deflate stream, so the entry unpacks to their concatenation. The
// negative window bits ask zlib for raw deflate data, which is what zip entries hold; a zlib
// header would make them unreadable.
Entry Deflated(const std::string& name, const Pieces& pieces) {
  Entry entry;
  entry.Name = name;
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  std::vector<unsigned char> out(1 << 16);
  const auto pump = [&](const std::string& input, int flush) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    // A full output buffer may mean that more output is pending, so deflate runs again until it
    // leaves room. By then the input is used up and its string may be reused. Only Z_STREAM_ERROR
    // counts as failure, because Z_BUF_ERROR merely says that there was nothing left to do.
    do {
      stream.next_out = out.data();
      stream.avail_out = static_cast<uInt>(out.size());
      if (deflate(&stream, flush) == Z_STREAM_ERROR) {
        throw std::runtime_error("deflate failed");
      }
      entry.Packed.append(reinterpret_cast<const char*>(out.data()), out.size() - stream.avail_out);
    } while (stream.avail_out == 0);
  };
  entry.Crc = crc32(0, nullptr, 0);
  for (const auto& piece : pieces) {
    // Repeats are fed in batches of about a megabyte.
    const std::size_t perBatch = std::max<std::size_t>(1, (1 << 20) / (piece.first.size() + 1));
    std::string batch;
    for (std::size_t done = 0; done < piece.second;) {
      const std::size_t take = std::min(perBatch, piece.second - done);
      batch.clear();
      for (std::size_t i = 0; i < take; ++i) {
        batch += piece.first;
      }
      // The checksum runs on from batch to batch and covers the uncompressed text.
      entry.Crc = crc32(entry.Crc, reinterpret_cast<const Bytef*>(batch.data()),
                        static_cast<uInt>(batch.size()));
      entry.Size += batch.size();
      pump(batch, Z_NO_FLUSH);
      done += take;
    }
  }
  // Finishing once, after the last piece, writes out what zlib still holds and ends the stream.
  pump(std::string(), Z_FINISH);
  deflateEnd(&stream);
  return entry;
}

// Writes each entry's local header, name and data to the archive while collecting a matching
// directory record, then appends the directory and the end record. Sizes and offsets have 4-byte
// fields, so they must stay below 4 GiB.
std::string Zip(const std::vector<Entry>& entries) {
  std::string archive;
  std::string directory;
  for (const Entry& entry : entries) {
    const std::string& name = entry.Name;
    const std::string& packed = entry.Packed;
    const std::uint64_t crc = entry.Crc;
    // Taken before the header is written, since the directory must point at the header's start.
    // The first entry is at 0; with its 30-byte header and 19-byte name, the second is at 49 plus
    // the first's packed size.
    const std::uint64_t offset = archive.size();
    PutLittle(archive, 0x04034b50, 4);
    PutLittle(archive, 20, 2);
    PutLittle(archive, 0, 2);
    PutLittle(archive, 8, 2);
    PutLittle(archive, 0, 2);
    PutLittle(archive, 0x21, 2);
    PutLittle(archive, crc, 4);
    PutLittle(archive, packed.size(), 4);
    PutLittle(archive, entry.Size, 4);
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
    PutLittle(directory, entry.Size, 4);
    PutLittle(directory, name.size(), 2);
    PutLittle(directory, 0, 2);
    PutLittle(directory, 0, 2);
    PutLittle(directory, 0, 2);
    PutLittle(directory, 0, 2);
    PutLittle(directory, 0, 4);
    PutLittle(directory, offset, 4);
    directory += name;
  }
  // Must be read before the directory is appended, as the end record gives the directory's start.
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
  return OfRepeated(modelXml, std::string(), 0, std::string());
}

std::string ThreeMfPackage::OfRepeated(const std::string& head, const std::string& repeated,
                                       std::size_t count, const std::string& tail) {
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
  // The model entry's name must match the Target in the relationships, apart from the leading
  // slash, or readers will not find the model.
  return Zip({Deflated("[Content_Types].xml", {{types, 1}}),
              Deflated("_rels/.rels", {{relationships, 1}}),
              Deflated("3D/3dmodel.model", {{head, 1}, {repeated, count}, {tail, 1}})});
}

std::string ThreeMfPackage::BeamModel(const std::string& vertices, const std::string& beams,
                                      const std::string& items) {
  // The arguments are inserted without escaping, so they must be XML already. The prefix in
  // requiredextensions is the one bound by xmlns:b.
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
