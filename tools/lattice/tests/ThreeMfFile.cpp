/*
 * Reads the meshes of a 3MF file into plain vectors, and writes a 3MF file holding one triangle,
 * both through lib3mf's C interface. Objects come back through out pointers and are given up with
 * lib3mf_release. Reading loads the model through a reader, then walks its mesh objects; writing
 * builds a model in memory and passes it to a writer. A failed read or write is thrown only after
 * the objects are released.
 */
#include "ThreeMfFile.h"

#include <Model/COM/NMR_DLLInterfaces.h>

#include <stdexcept>

using namespace NMR;

std::vector<ThreeMfMesh> ThreeMfFile::Read(const std::string& path) {
  PLib3MFModel* model = nullptr;
  PLib3MFModelReader* reader = nullptr;
  if (lib3mf_createmodel(&model) != 0 || lib3mf_model_queryreader(model, "3mf", &reader) != 0) {
    throw std::runtime_error("lib3mf is not usable");
  }
  const LIB3MFRESULT read = lib3mf_reader_readfromfileutf8(reader, path.c_str());
  // The reader is only needed to fill the model, so it goes before the result is looked at, on
  // success and failure alike.
  lib3mf_release(reader);
  if (read != 0) {
    lib3mf_release(model);
    throw std::runtime_error("lib3mf cannot read " + path);
  }

  std::vector<ThreeMfMesh> meshes;
  PLib3MFModelResourceIterator* iterator = nullptr;
  lib3mf_model_getmeshobjects(model, &iterator);
  BOOL hasNext = 0;
  // The iterator starts before the first mesh object, so a file without any gives an empty result.
  while (lib3mf_resourceiterator_movenext(iterator, &hasNext) == 0 && hasNext) {
    PLib3MFModelResource* resource = nullptr;
    lib3mf_resourceiterator_getcurrent(iterator, &resource);
    ThreeMfMesh mesh;
    DWORD vertices = 0, beams = 0;
    lib3mf_meshobject_getvertexcount(resource, &vertices);
    lib3mf_meshobject_getbeamcount(resource, &beams);
    lib3mf_meshobject_gettrianglecount(resource, &mesh.Triangles);
    for (DWORD i = 0; i < vertices; ++i) {
      MODELMESHVERTEX vertex;
      lib3mf_meshobject_getvertex(resource, i, &vertex);
      mesh.Vertices.push_back(
          {vertex.m_fPosition[0], vertex.m_fPosition[1], vertex.m_fPosition[2]});
    }
    // Vertices were pushed in index order from 0, so a beam's two indices are positions in
    // mesh.Vertices. Each end has its own radius.
    for (DWORD i = 0; i < beams; ++i) {
      MODELMESHBEAM beam;
      lib3mf_meshobject_getbeam(resource, i, &beam);
      mesh.Beams.push_back(
          {beam.m_nIndices[0], beam.m_nIndices[1], beam.m_dRadius[0], beam.m_dRadius[1]});
    }
    meshes.push_back(mesh);
    lib3mf_release(resource);
  }
  lib3mf_release(iterator);
  lib3mf_release(model);
  return meshes;
}

void ThreeMfFile::WriteTriangle(const std::string& path) {
  PLib3MFModel* model = nullptr;
  PLib3MFModelMeshObject* mesh = nullptr;
  lib3mf_createmodel(&model);
  lib3mf_model_addmeshobject(model, &mesh);
  const float corners[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (const auto& corner : corners) {
    MODELMESHVERTEX vertex;
    for (int axis = 0; axis < 3; ++axis) {
      vertex.m_fPosition[axis] = corner[axis];
    }
    lib3mf_meshobject_addvertex(mesh, &vertex, nullptr);
  }
  MODELMESHTRIANGLE triangle;
  // Vertices are numbered in the order they were added, so 0, 1, 2 name the corners above,
  // counterclockwise seen from +Z.
  triangle.m_nIndices[0] = 0;
  triangle.m_nIndices[1] = 1;
  triangle.m_nIndices[2] = 2;
  lib3mf_meshobject_addtriangle(mesh, &triangle, nullptr);
  PLib3MFModelBuildItem* item = nullptr;
  lib3mf_model_addbuilditem(model, mesh, nullptr, &item);
  PLib3MFModelWriter* writer = nullptr;
  lib3mf_model_querywriter(model, "3mf", &writer);
  const LIB3MFRESULT written = lib3mf_writer_writetofileutf8(writer, path.c_str());
  lib3mf_release(writer);
  lib3mf_release(item);
  lib3mf_release(mesh);
  lib3mf_release(model);
  if (written != 0) {
    throw std::runtime_error("lib3mf cannot write " + path);
  }
}
