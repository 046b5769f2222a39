// Reading hexahedral meshes from the volume mesh files the common meshers write, each
// file format read by its own parser and all of them checked the same way afterwards.
#ifndef LATTICEDESIGN_HEXMESHREADING_H
#define LATTICEDESIGN_HEXMESHREADING_H

#include "HexMesh.h"
#include "LatticeDesignExport.h"

#include <string>

namespace LatticeDesign {

// The mesh of the file at path, its format told by the extension: .msh (Gmsh 2 ASCII, 4.1
// ASCII), .inp (Abaqus/CalculiX, C3D8 elements), .vtk (legacy ASCII unstructured grid) or
// .vtu (VTK XML, ASCII data arrays). Throws DesignError naming the file for another extension
// and as ParseHexMesh does.
LATTICEDESIGN_API HexMesh ReadHexMesh(const std::string& path);

// The mesh in bytes of the format named by extension ("msh", "inp", "vtk" or "vtu"). Every
// count a file announces is checked against the bytes left before anything is allocated for
// it. Throws DesignError, its message starting with source and naming the line or element,
// for text that is not such a mesh, an element naming a node the mesh does not define, a
// node defined twice, a mesh of tetrahedra only, and a mesh without hexahedra.
LATTICEDESIGN_API HexMesh ParseHexMesh(const std::string& bytes, const std::string& extension,
                                       const std::string& source);

// One line listing the elements the mesh left out ("quadrangle: 12, line: 3"), empty when
// there were none.
LATTICEDESIGN_API std::string OtherElementsText(const HexMesh& mesh);

} // namespace LatticeDesign

#endif
