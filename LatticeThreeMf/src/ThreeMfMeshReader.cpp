/*
 * Turns a 3MF package into one triangle mesh by way of lib3mf. ReadFile loads the bytes and
 * ReadBytes parses them into a model, then walks the build items and hands the object of each to a
 * PackageReader, which appends to the mesh it was given. Components objects are followed
 * recursively with their transforms composed on the way down, so geometry is copied once per
 * placement, already in build coordinates. Failed lib3mf calls that go through Fail end as a
 * ThreeMfError naming the path.
 */
#include "ThreeMfMeshReader.h"

#include "PackageFile.h"
#include "ThreeMfError.h"

#include <Model/COM/NMR_DLLInterfaces.h>

#include <array>
#include <vector>

namespace LatticeDesign {

using LatticeThreeMf::ThreeMfError;

namespace {

// Components may hold components: deeper than this is taken as a cycle.
constexpr int MaxComponentDepth = 32;

// x' = M x + t, as a 3 x 4 matrix (the last column is t).
using Transform = std::array<std::array<double, 4>, 3>;

constexpr Transform Identity = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};

// Widens lib3mf's floats to double, so that nested transforms are composed in double precision.
Transform FromModel(const NMR::MODELTRANSFORM& model) {
  Transform transform{};
  for (std::size_t row = 0; row < 3; ++row) {
    for (std::size_t column = 0; column < 4; ++column) {
      transform[row][column] = model.m_fFields[row][column];
    }
  }
  return transform;
}

// outer applied after inner.
Transform Compose(const Transform& outer, const Transform& inner) {
  Transform result{};
  for (std::size_t row = 0; row < 3; ++row) {
    for (std::size_t column = 0; column < 4; ++column) {
      // The unwritten fourth row of inner is 0 0 0 1, so outer's own shift enters the last column
      // alone. If outer doubles x and shifts it by 5, and inner shifts it by 1, the composed shift
      // is 5 + 2 * 1 = 7.
      double sum = column == 3 ? outer[row][3] : 0.0;
      for (std::size_t k = 0; k < 3; ++k) {
        sum += outer[row][k] * inner[k][column];
      }
      result[row][column] = sum;
    }
  }
  return result;
}

// Releases a lib3mf handle when it leaves scope.
class Handle {
public:
  Handle() = default;
  ~Handle() {
    if (Pointer != nullptr) {
      NMR::lib3mf_release(Pointer);
    }
  }
  // A copy would release the same pointer a second time.
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  // A lib3mf call writes straight into Pointer and an earlier value is not released first, so use
  // a fresh Handle for each call.
  NMR::PLib3MFBase** Out() { return &Pointer; }
  NMR::PLib3MFBase* Get() const { return Pointer; }

private:
  NMR::PLib3MFBase* Pointer = nullptr;
};

class PackageReader {
public:
  PackageReader(const std::string& path, TriangleMesh& mesh) : Path(path), Mesh(mesh) {}

  // Does not return. The instance is the lib3mf object on which the call failed: its last error,
  // if there is one, follows the message in parentheses. Pass nullptr when the failure did not
  // come from lib3mf.
  void Fail(const std::string& what, NMR::PLib3MFBase* instance) const {
    std::string reason;
    DWORD code = 0;
    LPCSTR message = nullptr;
    if (instance != nullptr && NMR::lib3mf_getlasterror(instance, &code, &message) == 0 &&
        message != nullptr && *message != '\0') {
      reason = std::string(" (") + message + ")";
    }
    throw ThreeMfError(Path + ": " + what + reason);
  }

  // The object of a build item comes in at depth 0 and each component level adds 1, so depth 32 is
  // still read and 33 fails. An object that is neither a mesh nor a components object adds
  // nothing.
  void AddObject(NMR::PLib3MFBase* object, const Transform& transform, int depth) {
    if (depth > MaxComponentDepth) {
      Fail("components nest deeper than " + std::to_string(MaxComponentDepth) + " levels", nullptr);
    }
    BOOL isMesh = 0;
    BOOL isComponents = 0;
    if (NMR::lib3mf_object_ismeshobject(object, &isMesh) != 0 ||
        NMR::lib3mf_object_iscomponentsobject(object, &isComponents) != 0) {
      Fail("cannot read a build object", object);
    }
    if (isMesh) {
      AddMesh(object, transform);
    } else if (isComponents) {
      DWORD count = 0;
      if (NMR::lib3mf_componentsobject_getcomponentcount(object, &count) != 0) {
        Fail("cannot read a components object", object);
      }
      for (DWORD index = 0; index < count; ++index) {
        // Both handles live for one round of the loop; inner must outlast the recursive call that
        // uses its pointer.
        Handle component;
        if (NMR::lib3mf_componentsobject_getcomponent(object, index, component.Out()) != 0) {
          Fail("cannot read a component", object);
        }
        NMR::MODELTRANSFORM local;
        if (NMR::lib3mf_component_gettransform(component.Get(), &local) != 0) {
          Fail("cannot read a component's transform", component.Get());
        }
        Handle inner;
        if (NMR::lib3mf_component_getobjectresource(component.Get(), inner.Out()) != 0) {
          Fail("cannot read a component's object", component.Get());
        }
        // The component's own transform acts first, then the one gathered from the levels above
        // it.
        AddObject(inner.Get(), Compose(transform, FromModel(local)), depth + 1);
      }
    }
  }

private:
  void AddMesh(NMR::PLib3MFBase* object, const Transform& transform) {
    DWORD vertexCount = 0;
    DWORD triangleCount = 0;
    if (NMR::lib3mf_meshobject_getvertexcount(object, &vertexCount) != 0 ||
        NMR::lib3mf_meshobject_gettrianglecount(object, &triangleCount) != 0) {
      Fail("cannot read a mesh object", object);
    }
    std::vector<NMR::MODELMESHVERTEX> vertices(vertexCount);
    std::vector<NMR::MODELMESHTRIANGLE> triangles(triangleCount);
    // Empty arrays are not asked for, since data() of an empty vector may be null.
    if ((vertexCount > 0 &&
         NMR::lib3mf_meshobject_getvertices(object, vertices.data(), vertexCount, nullptr) != 0) ||
        (triangleCount > 0 && NMR::lib3mf_meshobject_gettriangleindices(
                                  object, triangles.data(), triangleCount, nullptr) != 0)) {
      Fail("cannot read a mesh object", object);
    }
    // The object's indices count from its own first vertex, so they are shifted by the vertices
    // already in the mesh: after an object with 8 vertices, index 2 becomes 10.
    const std::uint64_t first = Mesh.Vertices().size();
    Mesh.Reserve(first + vertexCount, Mesh.Triangles().size() + triangleCount);
    for (const NMR::MODELMESHVERTEX& vertex : vertices) {
      TriangleMesh::Point point{};
      for (std::size_t row = 0; row < 3; ++row) {
        point[row] = transform[row][0] * vertex.m_fPosition[0] +
                     transform[row][1] * vertex.m_fPosition[1] +
                     transform[row][2] * vertex.m_fPosition[2] + transform[row][3];
      }
      Mesh.AddVertex(point);
    }
    for (const NMR::MODELMESHTRIANGLE& triangle : triangles) {
      TriangleMesh::Triangle corners{};
      for (std::size_t corner = 0; corner < 3; ++corner) {
        // An index past the object's vertices stays past them, for Check to report.
        corners[corner] = triangle.m_nIndices[corner] < vertexCount
                              ? static_cast<std::uint32_t>(first + triangle.m_nIndices[corner])
                              : UINT32_MAX;
      }
      Mesh.AddTriangle(corners);
    }
  }

  // Both are references, so the path and the mesh must outlive the reader.
  const std::string& Path;
  TriangleMesh& Mesh;
};

} // namespace

bool ThreeMfMeshReader::Available() {
  return true;
}

TriangleMesh ThreeMfMeshReader::ReadFile(const std::string& path) {
  const std::vector<std::uint8_t> bytes = LatticeThreeMf::ReadPackageFile(path);
  return ReadBytes(bytes.data(), bytes.size(), path);
}

// The path is used for messages alone; nothing is opened here.
TriangleMesh ThreeMfMeshReader::ReadBytes(const std::uint8_t* data, std::size_t size,
                                          const std::string& path) {
  TriangleMesh mesh;
  PackageReader package(path, mesh);
  // Declared ahead of the other handles and so released after them.
  Handle model;
  if (NMR::lib3mf_createmodel(model.Out()) != 0) {
    throw ThreeMfError(path + ": cannot create a 3MF model");
  }
  {
    // The block releases the reader as soon as the model is filled, before any mesh is copied out.
    Handle reader;
    if (NMR::lib3mf_model_queryreader(model.Get(), "3mf", reader.Out()) != 0) {
      package.Fail("cannot read 3MF", model.Get());
    }
    // lib3mf reads from a buffer it does not change, though its interface does not say so.
    if (NMR::lib3mf_reader_readfrombuffer(reader.Get(), const_cast<BYTE*>(data), size) != 0) {
      package.Fail("not a readable 3MF file", reader.Get());
    }
  }
  Handle items;
  if (NMR::lib3mf_model_getbuilditems(model.Get(), items.Out()) != 0) {
    package.Fail("cannot list the build items", model.Get());
  }
  BOOL hasNext = 0;
  // The iterator starts ahead of the first item, so it has to be moved before each read.
  while (NMR::lib3mf_builditemiterator_movenext(items.Get(), &hasNext) == 0 && hasNext) {
    Handle item;
    if (NMR::lib3mf_builditemiterator_getcurrent(items.Get(), item.Out()) != 0) {
      package.Fail("cannot read a build item", items.Get());
    }
    NMR::MODELTRANSFORM placed;
    BOOL hasTransform = 0;
    // An item without a transform is placed as it was modelled.
    Transform transform = Identity;
    if (NMR::lib3mf_builditem_hasobjecttransform(item.Get(), &hasTransform) == 0 && hasTransform) {
      if (NMR::lib3mf_builditem_getobjecttransform(item.Get(), &placed) != 0) {
        package.Fail("cannot read a build item's transform", item.Get());
      }
      transform = FromModel(placed);
    }
    Handle object;
    if (NMR::lib3mf_builditem_getobjectresource(item.Get(), object.Out()) != 0) {
      package.Fail("cannot read a build item's object", item.Get());
    }
    package.AddObject(object.Get(), transform, 0);
  }
  // An empty build, or one whose objects hold vertices but no triangles, ends here, so a caller
  // does not get a mesh without triangles.
  if (mesh.Triangles().empty()) {
    throw ThreeMfError(path + ": the 3MF file builds no mesh with triangles");
  }
  return mesh;
}

} // namespace LatticeDesign
