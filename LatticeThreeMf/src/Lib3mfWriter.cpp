/*
 * Builds one lib3mf model with a single mesh object and turns it into package bytes held in
 * memory. The constructor makes the model and mesh handles that the other methods share, and
 * vertices, beams and the default radius then go straight into that mesh. WriteToBuffer comes last
 * and once: it places the mesh in the build, so a second call would place it again. MemorySink
 * receives the package from lib3mf through two callbacks and is moved out as the result.
 */
#include "Lib3mfWriter.h"

#include "Lib3mfCalls.h"
#include "ThreeMfError.h"

#include <algorithm>
#include <new>

namespace {

// lib3mf reports an invalid argument with this code.
constexpr LIB3MFRESULT InvalidArgument = static_cast<LIB3MFRESULT>(0x80070057u);

// Where lib3mf's writer puts the package: bytes in memory, written at a position it may move back
// to (the zip directory's offsets are filled in afterwards). Neither call can fail but for memory.
struct MemorySink {
  std::vector<std::uint8_t> Bytes;
  std::size_t Position = 0;

  // lib3mf's callbacks return 0 for success.
  static std::uint32_t Write(const std::uint8_t* data, std::uint32_t size, void* user) {
    MemorySink& sink = *static_cast<MemorySink*>(user);
    try {
      // Grows only when the write passes the end: with 100 bytes held and the position moved back
      // to 10, writing 20 replaces bytes 10 to 29 and the size stays 100.
      if (sink.Position + size > sink.Bytes.size()) {
        sink.Bytes.resize(sink.Position + size);
      }
    } catch (const std::bad_alloc&) {
      // An exception must not pass through lib3mf's C interface, so it becomes a failure code
      // here.
      return 1;
    }
    std::copy(data, data + size, sink.Bytes.begin() + static_cast<std::ptrdiff_t>(sink.Position));
    sink.Position += size;
    return 0;
  }
  static std::uint32_t Seek(std::uint64_t position, void* user) {
    MemorySink& sink = *static_cast<MemorySink*>(user);
    // A position equal to the size is accepted, and the next write then appends. One beyond it is
    // refused, so the buffer never gets a gap nobody wrote.
    if (position > sink.Bytes.size()) {
      return 1;
    }
    sink.Position = static_cast<std::size_t>(position);
    return 0;
  }
};

} // namespace

Lib3mfWriter::Lib3mfWriter() {
  Lib3mfCalls::Check(NMR::lib3mf_createmodel(&Model), nullptr, "cannot create a 3MF model");
  Lib3mfCalls::Check(NMR::lib3mf_model_addmeshobject(Model, &Mesh), Model,
                     "cannot create a 3MF mesh");
}

Lib3mfWriter::~Lib3mfWriter() {
  if (Mesh != nullptr) {
    NMR::lib3mf_release(Mesh);
  }
  if (Model != nullptr) {
    NMR::lib3mf_release(Model);
  }
}

void Lib3mfWriter::AddVertex(float x, float y, float z) {
  NMR::MODELMESHVERTEX vertex;
  vertex.m_fPosition[0] = x;
  vertex.m_fPosition[1] = y;
  vertex.m_fPosition[2] = z;
  Lib3mfCalls::Check(NMR::lib3mf_meshobject_addvertex(Mesh, &vertex, nullptr), Mesh,
                     "cannot add a 3MF vertex");
}

bool Lib3mfWriter::AddBeam(std::uint32_t vertexA, std::uint32_t vertexB, double radiusA,
                           double radiusB) {
  if (vertexA == vertexB) {
    return false;
  }
  NMR::MODELMESHBEAM beam;
  beam.m_nIndices[0] = vertexA;
  beam.m_nIndices[1] = vertexB;
  beam.m_dRadius[0] = radiusA;
  beam.m_dRadius[1] = radiusB;
  const LIB3MFRESULT result = NMR::lib3mf_meshobject_addbeam(Mesh, &beam, nullptr);
  // Any beam lib3mf refuses with this code gives false, the same answer as for equal ends; other
  // failure codes go on to Check.
  if (result == InvalidArgument) {
    return false;
  }
  Lib3mfCalls::Check(result, Mesh, "cannot add a 3MF beam");
  return true;
}

void Lib3mfWriter::SetDefaultRadius(double radius) {
  Lib3mfCalls::Check(NMR::lib3mf_meshobject_setbeamlattice_radius(Mesh, radius), Mesh,
                     "cannot set the 3MF beam radius");
}

std::vector<std::uint8_t> Lib3mfWriter::WriteToBuffer() {
  NMR::PLib3MFModelBuildItem* item = nullptr;
  Lib3mfCalls::Check(NMR::lib3mf_model_addbuilditem(Model, Mesh, nullptr, &item), Model,
                     "cannot place the 3MF mesh");
  // Gives up only this handle; the build item itself stays in the model.
  NMR::lib3mf_release(item);

  NMR::PLib3MFModelWriter* writer = nullptr;
  Lib3mfCalls::Check(NMR::lib3mf_model_querywriter(Model, "3mf", &writer), Model,
                     "cannot write 3MF");
  MemorySink sink;
  const LIB3MFRESULT result =
      NMR::lib3mf_writer_writetocallback(writer, reinterpret_cast<void*>(&MemorySink::Write),
                                         reinterpret_cast<void*>(&MemorySink::Seek), &sink);
  std::vector<std::uint8_t> bytes = std::move(sink.Bytes);
  // The error text has to be fetched while the writer still exists, and the throw waits until the
  // writer is released so that its handle is not lost.
  const std::string message = result != 0 ? Lib3mfCalls::LastError(writer) : std::string();
  NMR::lib3mf_release(writer);
  if (result != 0) {
    throw LatticeThreeMf::ThreeMfError("cannot write 3MF: " + message);
  }
  return bytes;
}
