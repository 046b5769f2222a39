/*
 * Reads a package from memory with lib3mf and copies what it finds into plain vectors, so a test
 * can compare them without touching a lib3mf handle. The reader fills a model, whose mesh objects
 * are walked first and whose build items second. A package that cannot be read gives a result with
 * Read false and no objects. Handles obtained on the way are released by hand.
 */
#include "Lib3mfReadBack.h"

#include <Model/COM/NMR_DLLInterfaces.h>

Lib3mfReadBack Lib3mfReadBack::Of(const std::string& bytes) {
  Lib3mfReadBack back;
  NMR::PLib3MFModel* model = nullptr;
  if (NMR::lib3mf_createmodel(&model) != 0) {
    return back;
  }
  NMR::PLib3MFModelReader* reader = nullptr;
  NMR::lib3mf_model_queryreader(model, "3mf", &reader);
  std::vector<BYTE> buffer(bytes.begin(), bytes.end());
  const LIB3MFRESULT read = NMR::lib3mf_reader_readfrombuffer(reader, buffer.data(), buffer.size());
  // Released before the result is tested, so both paths free it.
  NMR::lib3mf_release(reader);
  if (read != 0) {
    NMR::lib3mf_release(model);
    return back;
  }
  back.Read = true;
  NMR::PLib3MFModelResourceIterator* meshes = nullptr;
  NMR::lib3mf_model_getmeshobjects(model, &meshes);
  BOOL more = 0;
  // Moving on comes before the first getcurrent: the iterator starts ahead of the first mesh, and
  // more turns zero after the last.
  while (NMR::lib3mf_resourceiterator_movenext(meshes, &more) == 0 && more) {
    NMR::PLib3MFModelResource* mesh = nullptr;
    NMR::lib3mf_resourceiterator_getcurrent(meshes, &mesh);
    Object object;
    DWORD id = 0;
    NMR::lib3mf_resource_getresourceid(mesh, &id);
    object.Id = id;
    DWORD vertices = 0;
    DWORD triangles = 0;
    DWORD beams = 0;
    NMR::lib3mf_meshobject_getvertexcount(mesh, &vertices);
    NMR::lib3mf_meshobject_gettrianglecount(mesh, &triangles);
    NMR::lib3mf_meshobject_getbeamcount(mesh, &beams);
    for (DWORD v = 0; v < vertices; ++v) {
      NMR::MODELMESHVERTEX vertex;
      NMR::lib3mf_meshobject_getvertex(mesh, v, &vertex);
      // Flattened, so vertex v takes places 3v to 3v + 2: vertex 2 is at 6, 7 and 8.
      object.Points.insert(object.Points.end(), vertex.m_fPosition, vertex.m_fPosition + 3);
    }
    for (DWORD t = 0; t < triangles; ++t) {
      NMR::MODELMESHTRIANGLE triangle;
      NMR::lib3mf_meshobject_gettriangle(mesh, t, &triangle);
      object.Triangles.insert(object.Triangles.end(), triangle.m_nIndices, triangle.m_nIndices + 3);
    }
    for (DWORD b = 0; b < beams; ++b) {
      NMR::MODELMESHBEAM beam;
      NMR::lib3mf_meshobject_getbeam(mesh, b, &beam);
      object.Beams.push_back(
          {beam.m_nIndices[0], beam.m_nIndices[1], beam.m_dRadius[0], beam.m_dRadius[1]});
    }
    // Without beams the lattice is not asked for, and Radius and Representation keep their zeros.
    if (beams > 0) {
      NMR::lib3mf_meshobject_getbeamlattice_radius(mesh, &object.Radius);
      BOOL has = 0;
      DWORD representation = 0;
      NMR::lib3mf_meshobject_getbeamlattice_representation(mesh, &has, &representation);
      object.Representation = has ? representation : 0;
    }
    back.Objects.push_back(object);
    NMR::lib3mf_release(mesh);
  }
  NMR::lib3mf_release(meshes);
  NMR::PLib3MFModelBuildItemIterator* items = nullptr;
  NMR::lib3mf_model_getbuilditems(model, &items);
  while (NMR::lib3mf_builditemiterator_movenext(items, &more) == 0 && more) {
    NMR::PLib3MFModelBuildItem* item = nullptr;
    NMR::lib3mf_builditemiterator_getcurrent(items, &item);
    DWORD id = 0;
    NMR::lib3mf_builditem_getobjectresourceid(item, &id);
    // Ids are kept in build order, and an object built twice appears twice.
    back.Built.push_back(id);
    NMR::lib3mf_release(item);
  }
  NMR::lib3mf_release(items);
  NMR::lib3mf_release(model);
  return back;
}
