// Writes the hexahedral mesh readers' seed corpus into the folder named by the one argument:
// two unit cubes side by side in each format, the first byte naming the format as the fuzzer
// reads it (0 msh, 1 inp, 2 vtk, 3 vtu), and a Gmsh 4.1 file with a boundary quadrangle.
#include <cstdio>
#include <fstream>
#include <string>

namespace {

const char* const Msh2 =
    "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n12\n1 0 0 0\n2 1 0 0\n3 2 0 0\n4 0 1 0\n"
    "5 1 1 0\n6 2 1 0\n7 0 0 1\n8 1 0 1\n9 2 0 1\n10 0 1 1\n11 1 1 1\n12 2 1 1\n$EndNodes\n"
    "$Elements\n3\n1 3 2 0 1 1 2 5 4\n2 5 2 0 1 1 2 5 4 7 8 11 10\n"
    "3 5 2 0 1 2 3 6 5 8 9 12 11\n$EndElements\n";
const char* const Msh4 =
    "$MeshFormat\n4.1 0 8\n$EndMeshFormat\n$Nodes\n1 8 1 8\n3 1 0 8\n1\n2\n3\n4\n5\n6\n7\n8\n"
    "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n$EndNodes\n$Elements\n2 2 1 2\n"
    "2 1 3 1\n1 1 2 3 4\n3 1 5 1\n2 1 2 3 4 5 6 7 8\n$EndElements\n";
const char* const Inp = "*Heading\n seed\n*NODE\n1, 0, 0, 0\n2, 1, 0, 0\n3, 1, 1, 0\n4, 0, 1, 0\n"
                        "5, 0, 0, 1\n6, 1, 0, 1\n7, 1, 1, 1\n8, 0, 1, 1\n"
                        "*ELEMENT, TYPE=C3D8, ELSET=V\n1, 1, 2, 3, 4,\n5, 6, 7, 8\n";
const char* const Vtk = "# vtk DataFile Version 2.0\nseed\nASCII\nDATASET UNSTRUCTURED_GRID\n"
                        "POINTS 8 double\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n"
                        "CELLS 1 9\n8 0 1 2 3 4 5 6 7\nCELL_TYPES 1\n12\n";
const char* const Vtu =
    "<VTKFile type=\"UnstructuredGrid\"><UnstructuredGrid><Piece NumberOfPoints=\"8\" "
    "NumberOfCells=\"1\"><Points><DataArray type=\"Float64\" NumberOfComponents=\"3\" "
    "format=\"ascii\">0 0 0 1 0 0 1 1 0 0 1 0 0 0 1 1 0 1 1 1 1 0 1 1</DataArray></Points>"
    "<Cells><DataArray type=\"Int64\" Name=\"connectivity\" format=\"ascii\">0 1 2 3 4 5 6 7"
    "</DataArray><DataArray type=\"Int64\" Name=\"offsets\" format=\"ascii\">8</DataArray>"
    "<DataArray type=\"UInt8\" Name=\"types\" format=\"ascii\">12</DataArray></Cells></Piece>"
    "</UnstructuredGrid></VTKFile>\n";

void Write(const std::string& folder, const char* name, char format, const char* text) {
  std::ofstream(folder + "/" + name, std::ios::binary) << format << text;
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: design_hex_mesh_seeds FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  Write(folder, "two-cubes.msh2", '\0', Msh2);
  Write(folder, "cube.msh4", '\0', Msh4);
  Write(folder, "cube.inp", '\1', Inp);
  Write(folder, "cube.vtk", '\2', Vtk);
  Write(folder, "cube.vtu", '\3', Vtu);
  return 0;
}
