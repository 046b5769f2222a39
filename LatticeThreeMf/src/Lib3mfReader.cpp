/*
 * Loads a package into a lib3mf model and answers questions about its mesh objects by their index
 * in a list built once by the constructor. The model and the mesh handles are held until the
 * destructor releases them. Placements walks the build items and nested components, composing
 * transforms on the way down, and reports each mesh it reaches by that same index. The per-mesh
 * calls throw ThreeMfError with lib3mf's message when a query fails.
 */
#include "Lib3mfReader.h"

#include "Lib3mfCalls.h"
#include "ThreeMfError.h"

#include <cstring>
#include <functional>

namespace {} // namespace

// A constructor that throws never has its destructor run, so each failure path below releases the
// model itself before throwing.
Lib3mfReader::Lib3mfReader(const std::uint8_t* data, std::size_t size, const std::string& name)
    : Path(name) {
  if (NMR::lib3mf_createmodel(&Model) != 0) {
    throw LatticeThreeMf::ThreeMfError("cannot create a 3MF model");
  }
  NMR::PLib3MFModelReader* reader = nullptr;
  if (NMR::lib3mf_model_queryreader(Model, "3mf", &reader) != 0) {
    const std::string message = Lib3mfCalls::LastError(Model);
    NMR::lib3mf_release(Model);
    throw LatticeThreeMf::ThreeMfError("cannot read 3MF: " + message);
  }
  // lib3mf reads from a buffer it does not change, though its interface does not say so.
  const LIB3MFRESULT result =
      NMR::lib3mf_reader_readfrombuffer(reader, const_cast<BYTE*>(data), size);
  // The message is copied out before the reader is released, because it is asked of the reader
  // itself.
  const std::string message = result != 0 ? Lib3mfCalls::LastError(reader) : std::string();
  NMR::lib3mf_release(reader);
  if (result != 0) {
    NMR::lib3mf_release(Model);
    throw LatticeThreeMf::ThreeMfError(Path + ": not a readable 3MF file (" + message + ")");
  }

  NMR::PLib3MFModelResourceIterator* iterator = nullptr;
  if (NMR::lib3mf_model_getmeshobjects(Model, &iterator) != 0) {
    const std::string listMessage = Lib3mfCalls::LastError(Model);
    NMR::lib3mf_release(Model);
    throw LatticeThreeMf::ThreeMfError(Path + ": cannot list the 3MF mesh objects (" + listMessage +
                                       ")");
  }
  BOOL hasNext = 0;
  // The loop ends both at the end of the list and when the iterator reports an error.
  while (NMR::lib3mf_resourceiterator_movenext(iterator, &hasNext) == 0 && hasNext) {
    NMR::PLib3MFModelResource* mesh = nullptr;
    if (NMR::lib3mf_resourceiterator_getcurrent(iterator, &mesh) == 0) {
      DWORD id = 0;
      NMR::lib3mf_resource_getresourceid(mesh, &id);
      // Both lists grow together, so one index finds a mesh's handle and its resource id. The
      // handle is not released here; it belongs to this object until the destructor.
      Meshes.push_back(mesh);
      MeshIds.push_back(id);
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

// The mesh index is not checked here or in the calls below, so it has to be less than MeshCount().
std::uint32_t Lib3mfReader::VertexCount(std::size_t mesh) const {
  DWORD count = 0;
  if (NMR::lib3mf_meshobject_getvertexcount(Meshes[mesh], &count) != 0) {
    throw LatticeThreeMf::ThreeMfError(Path + ": " + Lib3mfCalls::LastError(Meshes[mesh]));
  }
  return count;
}

std::uint32_t Lib3mfReader::BeamCount(std::size_t mesh) const {
  DWORD count = 0;
  if (NMR::lib3mf_meshobject_getbeamcount(Meshes[mesh], &count) != 0) {
    throw LatticeThreeMf::ThreeMfError(Path + ": " + Lib3mfCalls::LastError(Meshes[mesh]));
  }
  return count;
}

Lib3mfReader::Vertex Lib3mfReader::GetVertex(std::size_t mesh, std::uint32_t index) const {
  NMR::MODELMESHVERTEX vertex;
  if (NMR::lib3mf_meshobject_getvertex(Meshes[mesh], index, &vertex) != 0) {
    throw LatticeThreeMf::ThreeMfError(Path + ": " + Lib3mfCalls::LastError(Meshes[mesh]));
  }
  return Vertex{vertex.m_fPosition[0], vertex.m_fPosition[1], vertex.m_fPosition[2]};
}

// The vertex indices are passed on as lib3mf gives them, without comparing them to the vertex
// count; the caller does that before using them.
Lib3mfReader::Beam Lib3mfReader::GetBeam(std::size_t mesh, std::uint32_t index) const {
  NMR::MODELMESHBEAM beam;
  if (NMR::lib3mf_meshobject_getbeam(Meshes[mesh], index, &beam) != 0) {
    throw LatticeThreeMf::ThreeMfError(Path + ": " + Lib3mfCalls::LastError(Meshes[mesh]));
  }
  return Beam{beam.m_nIndices[0], beam.m_nIndices[1], beam.m_dRadius[0], beam.m_dRadius[1]};
}

double Lib3mfReader::LatticeRadius(std::size_t mesh) const {
  double radius = 0.0;
  if (NMR::lib3mf_meshobject_getbeamlattice_radius(Meshes[mesh], &radius) != 0) {
    throw LatticeThreeMf::ThreeMfError(Path + ": " + Lib3mfCalls::LastError(Meshes[mesh]));
  }
  return radius;
}

namespace {

// Components may nest; a package that nests deeper than this is refused.
constexpr int DeepestNesting = 32;

using Map = double[3][4];

// Gives the map that applies inner first and outer second, both read as having an implied last row
// of 0 0 0 1. Only the translation column takes in outer's own shift: if outer doubles and then
// shifts x by 10, and inner shifts x by 3, the result shifts x by 2 * 3 + 10 = 16. The result must
// not be one of the inputs, which are still being read while it is filled.
void Compose(const Map& outer, const Map& inner, Map& result) {
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      double value = column == 3 ? outer[row][3] : 0.0;
      for (int k = 0; k < 3; ++k) {
        value += outer[row][k] * inner[k][column];
      }
      result[row][column] = value;
    }
  }
}

// Widens the fields to double, so that composing nested transforms does not round to float at each
// level.
void MapOf(const NMR::MODELTRANSFORM& transform, Map& map) {
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      map[row][column] = transform.m_fFields[row][column];
    }
  }
}

} // namespace

std::vector<Lib3mfReader::Placement> Lib3mfReader::Placements() const {
  std::vector<Placement> placements;
  // Places object under map: a mesh object once, a components object through each component.
  std::function<void(NMR::PLib3MFModelObjectResource*, const Map&, int)> place =
      [&](NMR::PLib3MFModelObjectResource* object, const Map& map, int depth) {
        // A build item's own object has depth 0, so 32 levels of components below it are accepted
        // and the next one is refused. This also ends the recursion for components that lead back
        // to themselves.
        if (depth > DeepestNesting) {
          throw LatticeThreeMf::ThreeMfError(Path + ": components nest more than " +
                                             std::to_string(DeepestNesting) + " deep");
        }
        BOOL isMesh = 0;
        BOOL isComponents = 0;
        NMR::lib3mf_object_ismeshobject(object, &isMesh);
        NMR::lib3mf_object_iscomponentsobject(object, &isComponents);
        if (isMesh) {
          DWORD id = 0;
          NMR::lib3mf_resource_getresourceid(object, &id);
          // The object is matched by resource id to find its index in Meshes, the index that
          // callers pass to the other methods.
          for (std::size_t mesh = 0; mesh < MeshIds.size(); ++mesh) {
            if (MeshIds[mesh] == id) {
              Placement placement{mesh, {}};
              // Arrays cannot be assigned, so the map is copied as bytes.
              std::memcpy(placement.Map, map, sizeof(Map));
              placements.push_back(placement);
            }
          }
        } else if (isComponents) {
          DWORD count = 0;
          NMR::lib3mf_componentsobject_getcomponentcount(object, &count);
          for (DWORD index = 0; index < count; ++index) {
            NMR::PLib3MFModelComponent* component = nullptr;
            // A component that cannot be fetched is passed over, and the rest of the object is
            // still placed.
            if (NMR::lib3mf_componentsobject_getcomponent(object, index, &component) != 0) {
              continue;
            }
            NMR::MODELTRANSFORM transform;
            NMR::PLib3MFModelObjectResource* inner = nullptr;
            if (NMR::lib3mf_component_gettransform(component, &transform) == 0 &&
                NMR::lib3mf_component_getobjectresource(component, &inner) == 0) {
              Map local;
              Map composed;
              MapOf(transform, local);
              // The component's own transform acts first, then everything above it, so the
              // composed map leads straight from the inner object to the build.
              Compose(map, local, composed);
              // The handles are raw, so each level of the recursion releases its own before
              // letting the exception go on.
              try {
                place(inner, composed, depth + 1);
              } catch (...) {
                NMR::lib3mf_release(inner);
                NMR::lib3mf_release(component);
                throw;
              }
              NMR::lib3mf_release(inner);
            }
            NMR::lib3mf_release(component);
          }
        }
      };

  NMR::PLib3MFModelBuildItemIterator* items = nullptr;
  if (NMR::lib3mf_model_getbuilditems(Model, &items) != 0) {
    throw LatticeThreeMf::ThreeMfError(Path + ": cannot list the 3MF build items (" +
                                       Lib3mfCalls::LastError(Model) + ")");
  }
  BOOL hasNext = 0;
  while (NMR::lib3mf_builditemiterator_movenext(items, &hasNext) == 0 && hasNext) {
    NMR::PLib3MFModelBuildItem* item = nullptr;
    if (NMR::lib3mf_builditemiterator_getcurrent(items, &item) != 0) {
      continue;
    }
    NMR::MODELTRANSFORM transform;
    NMR::PLib3MFModelObjectResource* object = nullptr;
    // An item whose transform or object cannot be had places nothing, but its handle is still
    // released below.
    if (NMR::lib3mf_builditem_getobjecttransform(item, &transform) == 0 &&
        NMR::lib3mf_builditem_getobjectresource(item, &object) == 0) {
      Map map;
      MapOf(transform, map);
      // A throw from any depth arrives here after the inner levels have released their handles;
      // the item, its object and the iterator are left to release.
      try {
        place(object, map, 0);
      } catch (...) {
        NMR::lib3mf_release(object);
        NMR::lib3mf_release(item);
        NMR::lib3mf_release(items);
        throw;
      }
      NMR::lib3mf_release(object);
    }
    NMR::lib3mf_release(item);
  }
  NMR::lib3mf_release(items);
  // Placements come in build item order, with the components of each object in turn, depth first.
  // The list is empty when the build places no mesh.
  return placements;
}
