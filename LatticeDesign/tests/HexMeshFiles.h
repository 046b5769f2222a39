// Hexahedral meshes written out in the file formats the readers take, by the tests' own simple
// writers, and meshes made by running Gmsh on a geometry file the test writes.
#ifndef LATTICEDESIGN_TESTS_HEXMESHFILES_H
#define LATTICEDESIGN_TESTS_HEXMESHFILES_H

#include "HexMesh.h"

#include <string>

namespace HexMeshFiles {

using LatticeDesign::HexMesh;

// The mesh in Gmsh 2 and 4.1 ASCII, Abaqus .inp, legacy VTK and VTK XML; node numbers from
// firstNode (the VTK formats number from 0 whatever is asked).
std::string Msh2(const HexMesh& mesh, unsigned firstNode = 1);
std::string Msh4(const HexMesh& mesh);
std::string Inp(const HexMesh& mesh);
std::string Vtk(const HexMesh& mesh);
std::string Vtu(const HexMesh& mesh);

// Runs gmsh -3 on the geometry text (written to <folder>/<name>.geo) and returns the path of
// the mesh it wrote in format ("msh2", "msh41", "inp", "vtk"); empty when gmsh failed.
std::string RunGmsh(const std::string& name, const std::string& geometry, const std::string& format,
                    const std::string& extension);

} // namespace HexMeshFiles

#endif
