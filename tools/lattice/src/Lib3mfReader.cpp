/*
 * Loads a 3MF package through lib3mf's C interface and keeps a handle for each mesh object, from
 * which vertices and beams are fetched one at a time. The constructor does all the file reading.
 * The accessors query the kept handles and turn a non-zero lib3mf result into a ToolError that
 * starts with the path.
 */
#include "Lib3mfReader.h"

#include "ToolError.h"

#include <Model/COM/NMR_DLLInterfaces.h>

namespace {

// Falls back to a fixed text when lib3mf offers none. Call it before releasing the instance, which
// holds the error.
std::string LastError(NMR::PLib3MFBase* instance) {
  DWORD code = 0;
  LPCSTR message = nullptr;
  if (instance != nullptr && NMR::lib3mf_getlasterror(instance, &code, &message) == 0 &&
      message != nullptr && *message != '\0') {
    return message;
  }
  return "lib3mf error";
}

} // namespace

Lib3mfReader::Lib3mfReader(const std::string& path) : Path(path) {
  if (NMR::lib3mf_createmodel(&Model) != 0) {
    throw ToolError("cannot create a 3MF model");
  }
  NMR::PLib3MFModelReader* reader = nullptr;
  if (NMR::lib3mf_model_queryreader(Model, "3mf", &reader) != 0) {
    const std::string message = LastError(Model);
    // A constructor that throws gets no destructor call, so each failure path releases the model
    // itself.
    NMR::lib3mf_release(Model);
    throw ToolError("cannot read 3MF: " + message);
  }
  const LIB3MFRESULT result = NMR::lib3mf_reader_readfromfileutf8(reader, path.c_str());
  // The message is copied out now because the reader is released before the result is tested.
  const std::string message = result != 0 ? LastError(reader) : std::string();
  NMR::lib3mf_release(reader);
  if (result != 0) {
    NMR::lib3mf_release(Model);
    throw ToolError(path + ": not a readable 3MF file (" + message + ")");
  }

  NMR::PLib3MFModelResourceIterator* iterator = nullptr;
  if (NMR::lib3mf_model_getmeshobjects(Model, &iterator) != 0) {
    const std::string listMessage = LastError(Model);
    NMR::lib3mf_release(Model);
    throw ToolError(path + ": cannot list the 3MF mesh objects (" + listMessage + ")");
  }
  BOOL hasNext = 0;
  // The iterator starts ahead of the first object, so it has to move before each read.
  while (NMR::lib3mf_resourceiterator_movenext(iterator, &hasNext) == 0 && hasNext) {
    NMR::PLib3MFModelResource* mesh = nullptr;
    if (NMR::lib3mf_resourceiterator_getcurrent(iterator, &mesh) == 0) {
      // The handle stays owned by this object until the destructor releases it.
      Meshes.push_back(mesh);
    }
  }
  NMR::lib3mf_release(iterator);
}

Lib3mfReader::~Lib3mfReader() {
  for (NMR::PLib3MFBase* mesh : Meshes) {
    NMR::lib3mf_release(mesh);
  }
  NMR::lib3mf_release(Model);
}

// Here and in the other accessors mesh indexes the list unchecked, so it must be below
// MeshCount().
std::uint32_t Lib3mfReader::VertexCount(std::size_t mesh) const {
  DWORD count = 0;
  if (NMR::lib3mf_meshobject_getvertexcount(Meshes[mesh], &count) != 0) {
    throw ToolError(Path + ": " + LastError(Meshes[mesh]));
  }
  return count;
}

std::uint32_t Lib3mfReader::BeamCount(std::size_t mesh) const {
  DWORD count = 0;
  if (NMR::lib3mf_meshobject_getbeamcount(Meshes[mesh], &count) != 0) {
    throw ToolError(Path + ": " + LastError(Meshes[mesh]));
  }
  return count;
}

Lib3mfReader::Vertex Lib3mfReader::GetVertex(std::size_t mesh, std::uint32_t index) const {
  NMR::MODELMESHVERTEX vertex;
  if (NMR::lib3mf_meshobject_getvertex(Meshes[mesh], index, &vertex) != 0) {
    throw ToolError(Path + ": " + LastError(Meshes[mesh]));
  }
  return Vertex{vertex.m_fPosition[0], vertex.m_fPosition[1], vertex.m_fPosition[2]};
}

Lib3mfReader::Beam Lib3mfReader::GetBeam(std::size_t mesh, std::uint32_t index) const {
  NMR::MODELMESHBEAM beam;
  if (NMR::lib3mf_meshobject_getbeam(Meshes[mesh], index, &beam) != 0) {
    throw ToolError(Path + ": " + LastError(Meshes[mesh]));
  }
  return Beam{beam.m_nIndices[0], beam.m_nIndices[1], beam.m_dRadius[0], beam.m_dRadius[1]};
}
