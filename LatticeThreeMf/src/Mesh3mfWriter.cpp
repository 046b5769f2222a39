/*
 * Builds complete 3MF packages from flat arrays, either a plain mesh or a beam lattice that has a
 * mesh as its representation. Each call makes its own model, fills it and passes it to Bytes,
 * which places one object in the build and has lib3mf write the package to a buffer. No state is
 * kept between calls. Every lib3mf object is held by a Handle, so a throw from a failed step
 * releases what was made before it.
 */
#include "Mesh3mfWriter.h"

#include "Lib3mfCalls.h"
#include "ThreeMfError.h"

#include <string>

namespace {

// A lib3mf handle released when it goes out of scope.
class Handle {
public:
  Handle() = default;
  ~Handle() {
    if (Instance != nullptr) {
      NMR::lib3mf_release(Instance);
    }
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  // For a lib3mf call to fill in. Use it once on an empty Handle, since a second fill would
  // overwrite the first instance without releasing it.
  NMR::PLib3MFBase** Out() { return &Instance; }
  NMR::PLib3MFBase* get() const { return Instance; }

private:
  NMR::PLib3MFBase* Instance = nullptr;
};

// Fills the object's geometry in one call from flat arrays, three values to a vertex or triangle:
// 12 floats make 4 vertices, and vertex 2 takes points[6] to points[8]. The divisions round down,
// so an incomplete last group is left out.
void AddMesh(NMR::PLib3MFBase* object, const std::vector<float>& points,
             const std::vector<std::uint32_t>& corners) {
  std::vector<NMR::MODELMESHVERTEX> vertices(points.size() / 3);
  for (std::size_t v = 0; v < vertices.size(); ++v) {
    for (std::size_t c = 0; c < 3; ++c) {
      vertices[v].m_fPosition[c] = points[3 * v + c];
    }
  }
  std::vector<NMR::MODELMESHTRIANGLE> triangles(corners.size() / 3);
  for (std::size_t t = 0; t < triangles.size(); ++t) {
    for (std::size_t c = 0; c < 3; ++c) {
      triangles[t].m_nIndices[c] = corners[3 * t + c];
    }
  }
  Lib3mfCalls::Check(NMR::lib3mf_meshobject_setgeometry(
                         object, vertices.data(), static_cast<DWORD>(vertices.size()),
                         triangles.data(), static_cast<DWORD>(triangles.size())),
                     object, "cannot store the mesh in 3MF");
}

// The model must be complete by now. Only buildObject is placed, with no transform.
std::vector<std::uint8_t> Bytes(NMR::PLib3MFBase* model, NMR::PLib3MFBase* buildObject) {
  Handle item;
  Lib3mfCalls::Check(NMR::lib3mf_model_addbuilditem(model, buildObject, nullptr, item.Out()), model,
                     "cannot place the 3MF object");
  Handle writer;
  Lib3mfCalls::Check(NMR::lib3mf_model_querywriter(model, "3mf", writer.Out()), model,
                     "cannot write 3MF");
  // lib3mf fills a buffer of the caller's size, so the size is asked first and the vector made to
  // match.
  ULONG64 size = 0;
  Lib3mfCalls::Check(NMR::lib3mf_writer_getstreamsize(writer.get(), &size), writer.get(),
                     "cannot write 3MF");
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  Lib3mfCalls::Check(NMR::lib3mf_writer_writetobuffer(writer.get(), bytes.data(), size),
                     writer.get(), "cannot write 3MF");
  return bytes;
}

} // namespace

std::vector<std::uint8_t> Mesh3mfWriter::MeshOnly(const std::vector<float>& points,
                                                  const std::vector<std::uint32_t>& triangles) {
  // Declared before the object so that it is destroyed after it: the model is released last.
  Handle model;
  Lib3mfCalls::Check(NMR::lib3mf_createmodel(model.Out()), nullptr, "cannot create a 3MF model");
  Handle object;
  Lib3mfCalls::Check(NMR::lib3mf_model_addmeshobject(model.get(), object.Out()), model.get(),
                     "cannot create a 3MF mesh");
  AddMesh(object.get(), points, triangles);
  return Bytes(model.get(), object.get());
}

std::vector<std::uint8_t> Mesh3mfWriter::BeamLatticeWithMesh(
    const std::vector<float>& vertices, const std::vector<Beam>& beams, double defaultRadius,
    const std::vector<float>& points, const std::vector<std::uint32_t>& triangles,
    std::uint32_t& leftOut) {
  Handle model;
  Lib3mfCalls::Check(NMR::lib3mf_createmodel(model.Out()), nullptr, "cannot create a 3MF model");
  Handle representation;
  Lib3mfCalls::Check(NMR::lib3mf_model_addmeshobject(model.get(), representation.Out()),
                     model.get(), "cannot create a 3MF mesh");
  // The representation is made first because the lattice refers to it by resource id further down.
  AddMesh(representation.get(), points, triangles);
  DWORD representationId = 0;
  Lib3mfCalls::Check(NMR::lib3mf_resource_getresourceid(representation.get(), &representationId),
                     representation.get(), "cannot name the 3MF mesh");

  Handle lattice;
  Lib3mfCalls::Check(NMR::lib3mf_model_addmeshobject(model.get(), lattice.Out()), model.get(),
                     "cannot create a 3MF beam lattice");
  // Written as v + 2 < size so that an empty vector gives no steps and an incomplete vertex is
  // skipped: with 7 floats, v takes 0 and 3 and stops at 6.
  for (std::size_t v = 0; v + 2 < vertices.size(); v += 3) {
    NMR::MODELMESHVERTEX vertex;
    for (std::size_t c = 0; c < 3; ++c) {
      vertex.m_fPosition[c] = vertices[v + c];
    }
    Lib3mfCalls::Check(NMR::lib3mf_meshobject_addvertex(lattice.get(), &vertex, nullptr),
                       lattice.get(), "cannot add a 3MF vertex");
  }
  // Reset here, so the caller gets the count for this call alone.
  leftOut = 0;
  for (const Beam& beam : beams) {
    // Beams with both ends at one vertex are counted and skipped. Any other beam that lib3mf
    // refuses ends the whole call with an error.
    if (beam.VertexA == beam.VertexB) {
      ++leftOut;
      continue;
    }
    NMR::MODELMESHBEAM record;
    record.m_nIndices[0] = beam.VertexA;
    record.m_nIndices[1] = beam.VertexB;
    record.m_dRadius[0] = beam.RadiusA;
    record.m_dRadius[1] = beam.RadiusB;
    Lib3mfCalls::Check(NMR::lib3mf_meshobject_addbeam(lattice.get(), &record, nullptr),
                       lattice.get(), "cannot add a 3MF beam");
  }
  Lib3mfCalls::Check(NMR::lib3mf_meshobject_setbeamlattice_radius(lattice.get(), defaultRadius),
                     lattice.get(), "cannot set the 3MF beam radius");
  Lib3mfCalls::Check(
      NMR::lib3mf_meshobject_setbeamlattice_representation(lattice.get(), representationId),
      lattice.get(), "cannot give the 3MF beam lattice its mesh");
  // The lattice alone goes into the build; the representation mesh is in the package only as the
  // object the lattice refers to.
  return Bytes(model.get(), lattice.get());
}
