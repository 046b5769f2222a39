/*
 * Streams a triangle mesh, a beam lattice or both as a 3MF package, a ZIP archive of two fixed
 * parts and one model part. Input is checked first, and a lattice is turned into flat float
 * records, so bad input throws before anything reaches the stream. Package then opens the archive
 * and calls a body that writes head, objects and tail into a ModelPartStream in the order of the
 * XML. Upper bounds on the text's length are worked out beforehand, because the archive entry's
 * form is chosen before its size is known.
 */
#include "ThreeMfWriter.h"

#include "LatticeNBModel.h"
#include "ModelPartStream.h"
#include "ProgressStage.h"
#include "ThreeMfError.h"
#include "ZipWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <thread>

namespace LatticeThreeMf {

namespace {

// Gives the content type for each file extension in the package; a part with another extension
// would need its own entry.
const char* const ContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
    " <Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
    " <Default Extension=\"model\" "
    "ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>\n"
    "</Types>\n";

const char* const Relationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    " <Relationship Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\" "
    "Target=\"/3D/3dmodel.model\" Id=\"rel0\"/>\n"
    "</Relationships>\n";

// The same path as the Target in Relationships, which has a leading slash. Readers find the model
// through that Target, so the two must change together.
const char* const ModelPart = "3D/3dmodel.model";

// The model part's bytes per element at most: the markup and the longest numbers (a float's
// shortest form takes at most 15 characters, an index at most 10).
constexpr std::uint64_t LongestVertex = 3 * 15 + 30;
// The 35 is the markup of one line: 5 spaces, 9 for the opening tag, 3 times 6 for an attribute
// with its space and quotes, 2 for the close and 1 for the line break. Changed markup must be
// counted anew here, as the choice of zip64 rests on it.
constexpr std::uint64_t LongestTriangle = 3 * 10 + 35;
// Here the markup is 6 + 7 + 4 * 6 + 3 = 40, which makes 90 bytes for the longest beam.
constexpr std::uint64_t LongestBeam = 2 * 10 + 2 * 15 + 40;
// The largest coordinate that 3MF readers take (lib3mf refuses a package with a larger one).
constexpr float LargestCoordinate = 1e9f;
// Past this the model part is written in the zip64 form.
constexpr std::uint64_t ClassicLimit = 0xffffffffu - (std::uint64_t{1} << 20);

// Writes the shortest digits that read back as the same float, whatever the locale: 0.1f gives
// 0.1. The buffer has room for any float, so the result's error code is not looked at.
void Put(std::string& out, float value) {
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

// Callers widen 32-bit indices explicitly, because a plain uint32_t would be ambiguous between
// this overload and the float one. The largest value has 20 digits and fits the buffer.
void Put(std::string& out, std::uint64_t value) {
  char text[24];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

// A beam as it is written: its vertices and its radii as floats.
struct BeamRecord {
  // A and B are vertex indices, that is positions in the written vertex list, not node Ids.
  std::uint32_t A;
  std::uint32_t B;
  float RadiusA;
  float RadiusB;
};

unsigned ThreadsOf(const WriteSettings& settings) {
  if (settings.Threads > 0) {
    return settings.Threads;
  }
  // hardware_concurrency may return 0 when the number is unknown, which becomes 1; 16 becomes 8. A
  // number set by the caller is taken without this cap.
  return std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
}

// The mesh's arrays, checked before anything is written.
void CheckMesh(const std::vector<float>& points, const std::vector<std::uint32_t>& triangles) {
  // The divisions by 3 further on count whole points and triangles because of this check.
  if (points.size() % 3 != 0 || triangles.size() % 3 != 0) {
    throw ThreeMfError("cannot write a 3MF mesh: the points or corners do not come in threes");
  }
  const std::size_t count = points.size() / 3;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too. Value 7 belongs to point 7 / 3 = 2.
    if (!(std::fabs(points[i]) <= LargestCoordinate)) {
      throw ThreeMfError("cannot write a 3MF mesh: point " + std::to_string(i / 3) +
                         (std::isfinite(points[i]) ? " lies beyond 1e9" : " is not finite"));
    }
  }
  for (std::size_t i = 0; i < triangles.size(); ++i) {
    if (triangles[i] >= count) {
      throw ThreeMfError("cannot write a 3MF mesh: triangle " + std::to_string(i / 3) +
                         " names point " + std::to_string(triangles[i]) + " of " +
                         std::to_string(count));
    }
  }
}

// Expects arrays that have passed CheckMesh, since nothing is checked while streaming.
void MeshObject(ModelPartStream& part, std::uint32_t id, const std::vector<float>& points,
                const std::vector<std::uint32_t>& triangles) {
  part.Text("  <object id=\"" + std::to_string(id) +
            "\" type=\"model\">\n   <mesh>\n    <vertices>\n");
  // The function handles elements first up to but not including last. It reads the shared arrays
  // and appends to the string it is given alone, so one range does not depend on another.
  part.Elements(points.size() / 3, [&](std::size_t first, std::size_t last, std::string& out) {
    for (std::size_t v = first; v < last; ++v) {
      out += "     <vertex x=\"";
      Put(out, points[3 * v]);
      out += "\" y=\"";
      Put(out, points[3 * v + 1]);
      out += "\" z=\"";
      Put(out, points[3 * v + 2]);
      out += "\"/>\n";
    }
  });
  part.Text("    </vertices>\n    <triangles>\n");
  part.Elements(triangles.size() / 3, [&](std::size_t first, std::size_t last, std::string& out) {
    for (std::size_t t = first; t < last; ++t) {
      out += "     <triangle v1=\"";
      Put(out, std::uint64_t{triangles[3 * t]});
      out += "\" v2=\"";
      Put(out, std::uint64_t{triangles[3 * t + 1]});
      out += "\" v3=\"";
      Put(out, std::uint64_t{triangles[3 * t + 2]});
      out += "\"/>\n";
    }
  });
  part.Text("    </triangles>\n   </mesh>\n  </object>\n");
}

// The lattice's nodes and beams as they are written, checked; beams with both ends at one node
// are left out and counted.
struct LatticeRecords {
  // x, y and z of each node, in the order in which the lattice lists its nodes.
  std::vector<float> Points;
  std::vector<BeamRecord> Beams;
  // Goes into the radius attribute of the beam lattice element. Each beam is written with its own
  // r1 and r2, so it does not alter their size.
  float DefaultRadius = 0;
  std::uint64_t LeftOut = 0;
};

LatticeRecords RecordsOf(const LatticeNBModel& lattice) {
  LatticeRecords records;
  records.Points.reserve(3 * std::size_t{lattice.NumNodes()});
  LatticeNBModel::vertex_iterator node, nodesEnd;
  // Beams name their ends by vertex descriptor, so this order must match the descriptors counted
  // from 0; otherwise beams would join the wrong points.
  for (boost::tie(node, nodesEnd) = lattice.GetNodes(); node != nodesEnd; ++node) {
    const LatticeNBModel::Node<double>& record = lattice[*node];
    for (const double value : {record.X, record.Y, record.Z}) {
      // The test is made on the float that will be written: 1000000010 rounds to 1e9 and passes,
      // while NaN fails the negated comparison.
      const auto single = static_cast<float>(value);
      if (!(std::fabs(single) <= LargestCoordinate)) {
        throw ThreeMfError("cannot write the lattice as 3MF: node " + std::to_string(record.Id) +
                           " lies beyond 1e9 or is not finite");
      }
      records.Points.push_back(single);
    }
  }
  records.Beams.reserve(lattice.NumBeams());
  LatticeNBModel::edge_iterator beam, beamsEnd;
  for (boost::tie(beam, beamsEnd) = lattice.GetBeams(); beam != beamsEnd; ++beam) {
    const LatticeNBModel::Beam<double>& record = lattice[*beam];
    // The descriptor's source is the start node's vertex, its target the end node's.
    const std::pair<std::size_t, std::size_t> ends = lattice.GetNodes(*beam);
    const auto radiusA = static_cast<float>(record.StartRadius);
    const auto radiusB = static_cast<float>(record.EndRadius);
    // Comes before the test for equal ends, so a bad radius is refused even on a beam that would
    // be left out.
    if (!std::isfinite(radiusA) || !std::isfinite(radiusB)) {
      throw ThreeMfError("cannot write the lattice as 3MF: beam " + std::to_string(record.Id) +
                         " has a radius that is not a finite float");
    }
    // Compares vertices, not positions: a beam between two nodes at the same place is still
    // written.
    if (ends.first == ends.second) {
      ++records.LeftOut;
      continue;
    }
    records.Beams.push_back({static_cast<std::uint32_t>(ends.first),
                             static_cast<std::uint32_t>(ends.second), radiusA, radiusB});
  }
  // The attribute has to hold a positive number even when no beams follow, so a lattice without
  // beams gets 1.
  records.DefaultRadius =
      lattice.NumBeams() > 0 ? static_cast<float>(lattice.GetMaxRadius()) : 1.0f;
  return records;
}

void LatticeObject(ModelPartStream& part, std::uint32_t id, const LatticeRecords& records,
                   std::uint32_t representation) {
  part.Text("  <object id=\"" + std::to_string(id) +
            "\" type=\"model\">\n   <mesh>\n    <vertices>\n");
  const std::vector<float>& points = records.Points;
  part.Elements(points.size() / 3, [&](std::size_t first, std::size_t last, std::string& out) {
    for (std::size_t v = first; v < last; ++v) {
      out += "     <vertex x=\"";
      Put(out, points[3 * v]);
      out += "\" y=\"";
      Put(out, points[3 * v + 1]);
      out += "\" z=\"";
      Put(out, points[3 * v + 2]);
      out += "\"/>\n";
    }
  });
  // The beams give this object its shape, so its triangle list stays empty.
  std::string head = "    </vertices>\n    <triangles></triangles>\n    <b:beamlattice radius=\"";
  Put(head, records.DefaultRadius);
  head += "\" minlength=\"0.0001\" cap=\"sphere\"";
  // 0 means no representation mesh; it cannot be mistaken for an object, as 3MF ids start at 1.
  if (representation != 0) {
    head += " representationmesh=\"" + std::to_string(representation) + "\"";
  }
  head += ">\n     <b:beams>\n";
  part.Text(head);
  const std::vector<BeamRecord>& beams = records.Beams;
  part.Elements(beams.size(), [&](std::size_t first, std::size_t last, std::string& out) {
    for (std::size_t b = first; b < last; ++b) {
      out += "      <b:beam v1=\"";
      Put(out, std::uint64_t{beams[b].A});
      out += "\" v2=\"";
      Put(out, std::uint64_t{beams[b].B});
      out += "\" r1=\"";
      Put(out, beams[b].RadiusA);
      out += "\" r2=\"";
      Put(out, beams[b].RadiusB);
      out += "\"/>\n";
    }
  });
  part.Text("     </b:beams>\n    </b:beamlattice>\n   </mesh>\n  </object>\n");
}

// Leaves the model and resources elements open for the objects; ModelTail closes them. With beams,
// the extension is marked as required, so a reader that does not know it should refuse the file
// rather than show an object without its beams.
std::string ModelHead(bool beams) {
  std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model unit=\"millimeter\" "
                     "xml:lang=\"en-US\" "
                     "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\"";
  if (beams) {
    head += " xmlns:b=\"http://schemas.microsoft.com/3dmanufacturing/beamlattice/2017/02\" "
            "requiredextensions=\"b\"";
  }
  return head + ">\n <resources>\n";
}

// Builds a single object, placed without a transform. Other objects in the resources are not built
// by themselves.
std::string ModelTail(std::uint32_t item) {
  return " </resources>\n <build>\n  <item objectid=\"" + std::to_string(item) +
         "\"/>\n </build>\n</model>\n";
}

// Writes the package around the model part that body streams.
template <class Body>
WriteReport Package(std::ostream& out, LatticeProgress::Interrupter& progress,
                    const WriteSettings& settings, std::uint64_t elements,
                    std::uint64_t longestModel, const Body& body) {
  const LatticeProgress::ProgressStage stage(progress, "writing 3MF");
  ZipWriter zip(out);
  zip.AddEntry("[Content_Types].xml", ContentTypes);
  zip.AddEntry("_rels/.rels", Relationships);
  const bool deflated = settings.Compression == ModelCompression::Deflated;
  // The entry's form is fixed before its text exists, so it goes by the upper bound. 60 million
  // vertices at 75 bytes could reach 4.5e9, past the limit, and get zip64 even if the real text
  // turns out shorter.
  zip.BeginEntry(ModelPart, deflated, longestModel > ClassicLimit);
  ModelPartStream part(zip, deflated, ThreadsOf(settings), progress, elements);
  body(part);
  // Must come before EndEntry, so that text still held by the part goes in while the entry is
  // open.
  part.Flush();
  zip.EndEntry();
  WriteReport report;
  report.Bytes = zip.Finish();
  return report;
}

std::uint64_t LongestMesh(const std::vector<float>& points,
                          const std::vector<std::uint32_t>& triangles) {
  // The 4096 covers the text that does not grow with the mesh. For 1000 points and 2000 triangles
  // the bound is 4096 + 75000 + 130000 = 209096.
  return 4096 + points.size() / 3 * LongestVertex + triangles.size() / 3 * LongestTriangle;
}

} // namespace

WriteReport WriteMesh(const std::vector<float>& points, const std::vector<std::uint32_t>& triangles,
                      std::ostream& out, LatticeProgress::Interrupter& progress,
                      const WriteSettings& settings) {
  CheckMesh(points, triangles);
  // Exact, because CheckMesh has made sure that both sizes are multiples of 3.
  return Package(out, progress, settings, (points.size() + triangles.size()) / 3,
                 LongestMesh(points, triangles), [&](ModelPartStream& part) {
                   part.Text(ModelHead(false));
                   MeshObject(part, 1, points, triangles);
                   part.Text(ModelTail(1));
                 });
}

WriteReport WriteLattice(const LatticeNBModel& lattice, std::ostream& out,
                         LatticeProgress::Interrupter& progress, const WriteSettings& settings) {
  const LatticeRecords records = RecordsOf(lattice);
  const std::uint64_t longest =
      4096 + records.Points.size() / 3 * LongestVertex + records.Beams.size() * LongestBeam;
  WriteReport report =
      Package(out, progress, settings, records.Points.size() / 3 + records.Beams.size(), longest,
              [&](ModelPartStream& part) {
                part.Text(ModelHead(true));
                LatticeObject(part, 1, records, 0);
                part.Text(ModelTail(1));
              });
  // Package knows nothing of beams, so the count is added to its report afterwards.
  report.LeftOutBeams = records.LeftOut;
  return report;
}

WriteReport WriteLatticeWithMesh(const LatticeNBModel& lattice, const std::vector<float>& points,
                                 const std::vector<std::uint32_t>& triangles, std::ostream& out,
                                 LatticeProgress::Interrupter& progress,
                                 const WriteSettings& settings) {
  CheckMesh(points, triangles);
  const LatticeRecords records = RecordsOf(lattice);
  // The fixed allowance inside LongestMesh serves for the text around both objects.
  const std::uint64_t longest = LongestMesh(points, triangles) +
                                records.Points.size() / 3 * LongestVertex +
                                records.Beams.size() * LongestBeam;
  WriteReport report = Package(out, progress, settings,
                               (points.size() + triangles.size()) / 3 + records.Points.size() / 3 +
                                   records.Beams.size(),
                               longest, [&](ModelPartStream& part) {
                                 part.Text(ModelHead(true));
                                 // The mesh goes first as object 1, because the lattice names it
                                 // as its representation mesh and 3MF wants an object defined
                                 // before it is referred to.
                                 MeshObject(part, 1, points, triangles);
                                 LatticeObject(part, 2, records, 1);
                                 // Only the lattice is built; building object 1 too would place
                                 // the mesh as a second solid on top of it.
                                 part.Text(ModelTail(2));
                               });
  report.LeftOutBeams = records.LeftOut;
  return report;
}

} // namespace LatticeThreeMf
