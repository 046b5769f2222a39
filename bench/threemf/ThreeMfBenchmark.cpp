// Writing a mesh as 3MF against writing it as binary STL, to a file each: this library's
// streamed writer (stored and deflated) and lib3mf's own writer beside the STL writer, with the
// ratio of each to the STL. Then reading a package of many build items as a solid and as a
// lattice. Medians of a few rounds; the figures are information, the ratio is the target
// (the 3MF as hosts write it, the default settings, at most 1.0 times the STL).
//
//   threemf_bench [--triangles=N] [--rounds=N]
#include "Interrupter.h"
#include "StlWriting.h"
#include "SurfaceMesh.h"
#include "ThreeMfPackage.h"
#include "ThreeMfReader.h"
#include "ThreeMfWriter.h"

// The sphere the 3MF writer tests write too.
#include "SphereMesh.h"

#include <Model/COM/NMR_DLLInterfaces.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A closed sphere of about that many triangles, its positions irregular floats as a mesher's are.
LatticeMesh::SurfaceMesh Sphere(std::size_t triangles) {
  // A grid of bands by segments has about two triangles per cell, so each side is near the square
  // root of half the count. For 4000000 triangles both come to 1414, which makes 2 * 1414 * 1414 =
  // 3998792. The lower limits keep very small requests a proper solid.
  const int segments = std::max(8, static_cast<int>(std::sqrt(triangles / 2.0)));
  const int bands =
      std::max(4, static_cast<int>(triangles / (2 * static_cast<std::size_t>(segments))));
  ThreeMfFixtures::Mesh sphere = ThreeMfFixtures::Sphere(bands, segments, 43.21, 0.0f, 0.37);
  LatticeMesh::SurfaceMesh mesh;
  mesh.Points = std::move(sphere.Points);
  mesh.Triangles = std::move(sphere.Triangles);
  return mesh;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // The stream buffers what it is given, so an error may not show until the flush. Ending the
  // program here keeps a failed write from being reported as a fast one.
  if (!file.flush()) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// Builds a lib3mf model from the mesh and returns the finished package as bytes in memory. Filling
// the model counts towards the timed row in main as well as the writing, since both happen in this
// call.
std::vector<std::uint8_t> Lib3mfBytes(const LatticeMesh::SurfaceMesh& mesh) {
  NMR::PLib3MFModel* model = nullptr;
  NMR::lib3mf_createmodel(&model);
  NMR::PLib3MFModelMeshObject* object = nullptr;
  NMR::lib3mf_model_addmeshobject(model, &object);
  std::vector<NMR::MODELMESHVERTEX> vertices(mesh.NumPoints());
  for (std::size_t v = 0; v < vertices.size(); ++v) {
    // Points holds x, y and z one after another, so vertex v starts at 3 * v. Triangles holds its
    // corner indices in the same way.
    std::memcpy(vertices[v].m_fPosition, &mesh.Points[3 * v], sizeof(float[3]));
  }
  std::vector<NMR::MODELMESHTRIANGLE> triangles(mesh.NumTriangles());
  for (std::size_t t = 0; t < triangles.size(); ++t) {
    std::memcpy(triangles[t].m_nIndices, &mesh.Triangles[3 * t], sizeof(std::uint32_t[3]));
  }
  NMR::lib3mf_meshobject_setgeometry(object, vertices.data(), static_cast<DWORD>(vertices.size()),
                                     triangles.data(), static_cast<DWORD>(triangles.size()));
  NMR::PLib3MFModelBuildItem* item = nullptr;
  // The build item places the object on the plate, with no transform given. An object that no item
  // refers to would be stored but not be part of the build.
  NMR::lib3mf_model_addbuilditem(model, object, nullptr, &item);
  NMR::PLib3MFModelWriter* writer = nullptr;
  NMR::lib3mf_model_querywriter(model, "3mf", &writer);
  ULONG64 size = 0;
  // Asks for the size first, because the caller has to supply a buffer that holds the whole
  // package.
  NMR::lib3mf_writer_getstreamsize(writer, &size);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  NMR::lib3mf_writer_writetobuffer(writer, bytes.data(), size);
  // These handles are counted references that the caller must give back, or the model would stay
  // in memory after the return.
  NMR::lib3mf_release(writer);
  NMR::lib3mf_release(item);
  NMR::lib3mf_release(object);
  NMR::lib3mf_release(model);
  return bytes;
}

// Sorts its own copy, so the caller's order is untouched. An even number of values gives the upper
// of the middle two: of four it returns the third. There must be at least one value.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The median wall time of rounds runs of work, in seconds.
double Time(int rounds, const std::function<void()>& work) {
  std::vector<double> seconds;
  for (int round = 0; round < rounds; ++round) {
    const Clock::time_point start = Clock::now();
    work();
    seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  return Median(seconds);
}

long FileSize(const std::string& path) {
  // Opens the file positioned at its end, so the position read next is the size in bytes; it is -1
  // if the file could not be opened.
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  return static_cast<long>(file.tellg());
}

// A package whose build places one box (a mesh, or its twelve edges as beams) count times.
std::vector<std::uint8_t> ManyItems(int count, bool beams) {
  std::string vertices;
  // Bits 0, 1 and 2 of the corner number are its x, y and z, so corner 5 is (1, 0, 1). The edge
  // and face tables below rely on this numbering.
  for (int corner = 0; corner < 8; ++corner) {
    vertices += "<vertex x=\"" + std::to_string(corner & 1) + "\" y=\"" +
                std::to_string(corner >> 1 & 1) + "\" z=\"" + std::to_string(corner >> 2 & 1) +
                "\"/>";
  }
  std::string items;
  for (int item = 0; item < count; ++item) {
    // The last three numbers of the transform are the shift. Items stand 2 apart in rows of 128,
    // so the unit boxes never touch: item 130 is moved to (4, 2, 0). With 16384 items the rows
    // fill a square of 128 by 128.
    items += "<item objectid=\"1\" transform=\"1 0 0 0 1 0 0 0 1 " +
             std::to_string(2 * (item % 128)) + " " + std::to_string(2 * (item / 128)) + " 0\"/>";
  }
  std::string model;
  if (beams) {
    std::string edges;
    // The corners of each pair differ in a single bit, which is what makes them the ends of an
    // edge of the box.
    const int pairs[12][2] = {{0, 1}, {0, 2}, {0, 4}, {1, 3}, {1, 5}, {2, 3},
                              {2, 6}, {3, 7}, {4, 5}, {4, 6}, {5, 7}, {6, 7}};
    for (const auto& pair : pairs) {
      edges +=
          "<b:beam v1=\"" + std::to_string(pair[0]) + "\" v2=\"" + std::to_string(pair[1]) + "\"/>";
    }
    model = ThreeMfPackage::BeamModel(vertices, edges, items);
  } else {
    std::string triangles;
    // Two triangles for each side of the box, wound so that their normals point outwards. Changing
    // the order of one triple would turn that triangle inside out.
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& face : faces) {
      triangles += "<triangle v1=\"" + std::to_string(face[0]) + "\" v2=\"" +
                   std::to_string(face[1]) + "\" v3=\"" + std::to_string(face[2]) + "\"/>";
    }
    model = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model unit=\"millimeter\" "
            "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\"><resources>"
            "<object id=\"1\" type=\"model\"><mesh><vertices>" +
            vertices + "</vertices><triangles>" + triangles +
            "</triangles></mesh></object></resources><build>" + items + "</build></model>";
  }
  const std::string package = ThreeMfPackage::Of(model);
  return std::vector<std::uint8_t>(package.begin(), package.end());
}

} // namespace

int main(int argc, char** argv) {
  std::size_t triangles = 4000000;
  int rounds = 3;
  for (int a = 1; a < argc; ++a) {
    if (std::strncmp(argv[a], "--triangles=", 12) == 0) {
      triangles = std::strtoul(argv[a] + 12, nullptr, 10);
    } else if (std::strncmp(argv[a], "--rounds=", 9) == 0) {
      rounds = std::atoi(argv[a] + 9);
    } else {
      // An unknown argument stops the run before any work is done, so a mistyped option cannot
      // pass for the default.
      std::fprintf(stderr, "usage: %s [--triangles=N] [--rounds=N]\n", argv[0]);
      return 2;
    }
  }
  // Made once, outside the timing, and written by all the writers, so their rows compare the same
  // mesh.
  const LatticeMesh::SurfaceMesh mesh = Sphere(triangles);
  std::printf("mesh: %zu vertices, %zu triangles; medians of %d rounds\n", mesh.NumPoints(),
              mesh.NumTriangles(), rounds);
  LatticeProgress::Interrupter quiet;
  // Covers both building the STL bytes in memory and writing them out. It is the divisor for the
  // last column of the table, so it has to be measured before the first row is printed.
  const double stl =
      Time(rounds, [&] { WriteFile("bench.stl", LatticeMesh::BinaryStlBytes(mesh, "bench")); });
  const auto threeMf = [&](LatticeThreeMf::ModelCompression compression, unsigned threads) {
    LatticeThreeMf::WriteSettings settings;
    settings.Compression = compression;
    settings.Threads = threads;
    return Time(rounds, [&] {
      // Opened and closed inside the timed work, so writing out the buffered rest counts towards
      // the seconds. Each round starts from an emptied file.
      std::ofstream file("bench.3mf", std::ios::binary | std::ios::trunc);
      LatticeThreeMf::WriteMesh(mesh.Points, mesh.Triangles, file, quiet, settings);
    });
  };
  std::printf("%-38s %9s %12s %9s\n", "writer", "seconds", "bytes", "x STL");
  const auto row = [&](const char* name, double seconds, long bytes) {
    std::printf("%-38s %9.3f %12ld %9.2f\n", name, seconds, bytes, seconds / stl);
  };
  row("binary STL (BinaryStlBytes, then the file)", stl, FileSize("bench.stl"));
  // Each row's time first, then the size of the file it wrote.
  const double deflated = threeMf(LatticeThreeMf::ModelCompression::Deflated, 0);
  row("3MF deflated, streamed (default)", deflated, FileSize("bench.3mf"));
  const double single = threeMf(LatticeThreeMf::ModelCompression::Deflated, 1);
  row("3MF deflated, streamed, 1 thread", single, FileSize("bench.3mf"));
  const double stored = threeMf(LatticeThreeMf::ModelCompression::Stored, 0);
  row("3MF stored, streamed", stored, FileSize("bench.3mf"));
  // A single run and not a median, unlike the rows above.
  const double before = Time(1, [&] { WriteFile("bench.3mf", Lib3mfBytes(mesh)); });
  row("3MF by lib3mf (before)", before, FileSize("bench.3mf"));
  std::remove("bench.stl");
  std::remove("bench.3mf");
  // Uses the row with the default settings; a value above 1 means that the 3MF took longer than
  // the STL.
  std::printf("target: 3MF (default settings) / STL = %.2f (at most 1.00)\n", deflated / stl);

  for (const bool beams : {false, true}) {
    // Assembled before the clock starts, so the rounds measure reading alone, from memory and from
    // the same bytes each time.
    const std::vector<std::uint8_t> package = ManyItems(16384, beams);
    const double seconds = Time(rounds, [&] {
      if (beams) {
        LatticeThreeMf::ReadLatticeBytes(package, "items.3mf", quiet);
      } else {
        LatticeThreeMf::ReadSolidBytes(package, "items.3mf", quiet);
      }
    });
    std::printf("reading 16384 build items as a %-8s %9.3f s\n", beams ? "lattice" : "solid",
                seconds);
  }
  return 0;
}
