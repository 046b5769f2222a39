// Hexahedral mesh files: the same mesh through every format, meshes Gmsh writes, and one clear
// line for each kind of bad file.
#include "DesignError.h"
#include "HexMeshFiles.h"
#include "HexMeshMaps.h"
#include "HexMeshReading.h"

#include <gtest/gtest.h>

#include <string>

using LatticeDesign::DesignError;
using LatticeDesign::HexMesh;
using LatticeDesign::OtherElementsText;
using LatticeDesign::ParseHexMesh;
using LatticeDesign::ReadHexMesh;

namespace {

// Parses text that is meant to fail and returns the message. The file is called "bad." plus the
// extension, which is why the expected messages start that way. Input that parses gives
// "(accepted)", which matches no expected message.
std::string ErrorOf(const std::string& bytes, const std::string& extension) {
  try {
    ParseHexMesh(bytes, extension, "bad." + extension);
  } catch (const DesignError& error) {
    return error.what();
  }
  return "(accepted)";
}

// A skewed 2 x 3 x 2 box, so that each coordinate is checked.
HexMesh SkewedBox() {
  HexMesh mesh = LatticeDesign::HexMeshMaps::Box({0.0, 0.0, 0.0}, {1.0, 1.5, 0.5}, 2, 3, 2);
  for (auto& p : mesh.Nodes) {
    // The new point is built in full from the old coordinates before it is assigned, so the third
    // term uses the y from before the change. The point (1, 1.5, 0.5) becomes (1.05, 1.8, 0.575),
    // and a reader that swapped two axes could not go unnoticed.
    p = {p[0] + 0.1 * p[2], p[1] + 0.3 * p[0] * p[0], p[2] + 0.05 * p[1]};
  }
  return mesh;
}

} // namespace

// Sends one mesh through the five writers and the parser and expects it back unchanged, in the
// same node and element order.
TEST(HexMeshReading, EveryFormatReadsTheSameMesh) {
  const HexMesh mesh = SkewedBox();
  // Msh2 appears twice: numbering from 101 shows that node numbers are looked up and not used as
  // positions in the list.
  const struct {
    const char* Extension;
    std::string Bytes;
  } files[] = {{"msh", HexMeshFiles::Msh2(mesh)}, {"msh", HexMeshFiles::Msh2(mesh, 101)},
               {"msh", HexMeshFiles::Msh4(mesh)}, {"inp", HexMeshFiles::Inp(mesh)},
               {"vtk", HexMeshFiles::Vtk(mesh)},  {"vtu", HexMeshFiles::Vtu(mesh)}};
  for (const auto& file : files) {
    SCOPED_TRACE(file.Extension);
    const HexMesh read = ParseHexMesh(file.Bytes, file.Extension, "mesh");
    ASSERT_EQ(read.Nodes.size(), mesh.Nodes.size());
    for (std::size_t n = 0; n < mesh.Nodes.size(); ++n) {
      for (std::size_t axis = 0; axis < 3; ++axis) {
        // Equality without a tolerance is fair here because the writers print enough digits to
        // restore a double exactly.
        EXPECT_EQ(read.Nodes[n][axis], mesh.Nodes[n][axis]);
      }
    }
    EXPECT_EQ(read.Hexahedra, mesh.Hexahedra);
    EXPECT_TRUE(read.OtherElements.empty());
  }
}

// The text written by the tests' own writers could share a misunderstanding with the readers. Here
// Gmsh is the writer, and the four files of one geometry must describe the same hexahedra.
TEST(HexMeshReading, GmshMeshesOfACurvedPartAgreeAcrossFormats) {
  // A quarter disc of radius 2, 4 x 4 quadrangles recombined, extruded in 3 layers.
  const std::string geometry =
      "R = 2; H = 1;\n"
      "Point(1) = {0,0,0}; Point(2) = {R,0,0}; Point(3) = {R*Cos(Pi/4),R*Sin(Pi/4),0};\n"
      "Point(4) = {0,R,0};\n"
      "Line(1) = {1,2}; Circle(2) = {2,1,3}; Circle(3) = {3,1,4}; Line(4) = {4,1};\n"
      "Curve Loop(1) = {1,2,3,4}; Plane Surface(1) = {1};\n"
      "Transfinite Curve{1,2,3,4} = 5; Transfinite Surface{1}; Recombine Surface{1};\n"
      "Extrude {0,0,H} { Surface{1}; Layers{3}; Recombine; }\n";
  // The name Gmsh knows the format by, then the file extension, from which the reader is chosen.
  const char* formats[][2] = {{"msh2", "msh"}, {"msh41", "msh"}, {"inp", "inp"}, {"vtk", "vtk"}};
  std::vector<HexMesh> meshes;
  for (const auto& format : formats) {
    SCOPED_TRACE(format[0]);
    const std::string path = HexMeshFiles::RunGmsh("quarter", geometry, format[0], format[1]);
    // This leaves the test at the first format that Gmsh could not write, so meshes never holds a
    // gap.
    ASSERT_FALSE(path.empty()) << "gmsh did not write the mesh";
    meshes.push_back(ReadHexMesh(path));
    // Five points on a curve make four intervals: 4 x 4 quadrangles in 3 layers are 48 hexahedra.
    EXPECT_EQ(meshes.back().Hexahedra.size(), 4u * 4u * 3u);
    // Gmsh writes the boundary's quadrangles, lines and points too: counted, not used.
    EXPECT_FALSE(meshes.back().OtherElements.empty());
  }
  for (std::size_t m = 1; m < meshes.size(); ++m) {
    ASSERT_EQ(meshes[m].Hexahedra.size(), meshes[0].Hexahedra.size());
    for (std::size_t h = 0; h < meshes[0].Hexahedra.size(); ++h) {
      for (std::size_t c = 0; c < 8; ++c) {
        // Positions are looked up through the hexahedra, so the formats may number their nodes
        // differently, while the order of the elements and of their corners must agree.
        const auto& a = meshes[0].Nodes[meshes[0].Hexahedra[h][c]];
        const auto& b = meshes[m].Nodes[meshes[m].Hexahedra[h][c]];
        for (std::size_t axis = 0; axis < 3; ++axis) {
          // The number of digits is Gmsh's choice in each format, so a small tolerance replaces
          // equality.
          EXPECT_NEAR(a[axis], b[axis], 1e-12);
        }
      }
    }
  }
}

// The four elements are one hexahedron (type 5), two tetrahedra (type 4) and one quadrangle (type
// 3). The other shapes must not make the file fail; they are left out of Hexahedra and reported by
// name and count.
TEST(HexMeshReading, MixedMeshKeepsHexahedraAndCountsTheRest) {
  const std::string mixed = "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n9\n"
                            "1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n5 0 0 1\n6 1 0 1\n7 1 1 1\n"
                            "8 0 1 1\n9 0.5 0.5 2\n$EndNodes\n$Elements\n4\n"
                            "1 5 2 0 1 1 2 3 4 5 6 7 8\n2 4 2 0 1 5 6 7 9\n"
                            "3 3 2 0 1 5 6 7 8\n4 4 2 0 1 5 7 8 9\n$EndElements\n";
  const HexMesh mesh = ParseHexMesh(mixed, "msh", "mixed.msh");
  EXPECT_EQ(mesh.Hexahedra.size(), 1u);
  EXPECT_EQ(OtherElementsText(mesh), "tetrahedron: 2, quadrangle: 1");
}

// Each case has one fault, and the message must start with the file name, then the line where
// there is one to point at, then the fault.
TEST(HexMeshReading, BadFilesGiveOneLineNamingTheFault) {
  const std::string head = "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n";
  const std::string cube = "$Nodes\n8\n1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n5 0 0 1\n6 1 0 1\n"
                           "7 1 1 1\n8 0 1 1\n$EndNodes\n";
  // Expected holds the start of the message. The cases fall into groups: files without hexahedra,
  // references to nodes that do not exist, counts that do not fit the contents, and encodings or
  // contents that are not read. VTK cells carry no numbers of their own, so their messages count
  // from 0, while the other formats quote the number in the file.
  const struct {
    const char* Name;
    const char* Extension;
    std::string Bytes;
    const char* Expected;
  } cases[] = {
      {"tetrahedra only", "msh",
       head + cube + "$Elements\n2\n1 4 0 1 2 3 5\n2 4 0 2 3 4 7\n$EndElements\n",
       "bad.msh: the mesh holds 2 tetrahedra and no hexahedra"},
      {"no volume elements", "msh", head + cube + "$Elements\n1\n1 15 0 1\n$EndElements\n",
       "bad.msh: the mesh holds no 8-node hexahedra"},
      {"element names a missing node", "msh",
       head + cube + "$Elements\n1\n7 5 0 1 2 3 4 5 6 7 9\n$EndElements\n",
       "bad.msh: element 7 names node 9, which the mesh does not define"},
      {"node defined twice", "msh", head + "$Nodes\n2\n1 0 0 0\n1 1 0 0\n$EndNodes\n",
       "bad.msh, line 7: node 1 is defined twice"},
      {"count beyond the file", "msh", head + "$Nodes\n99999999999\n1 0 0 0\n",
       "bad.msh, line 5: announces 99999999999 nodes, more than"},
      {"fewer nodes than counted", "msh", head + "$Nodes\n3\n1 0 0 0\n$EndNodes\n",
       "bad.msh, line 7: the section ends after 1 of the 3 nodes it announced"},
      {"hexahedron with 7 nodes", "msh",
       head + cube + "$Elements\n1\n1 5 0 1 2 3 4 5 6 7\n$EndElements\n",
       "bad.msh, line 17: element 1 (hexahedron) has 7 nodes, not 8"},
      {"binary", "msh", "$MeshFormat\n4.1 1 8\n",
       "bad.msh, line 2: binary .msh files are not read"},
      {"not a mesh", "msh", "solid x\n", "bad.msh: not a Gmsh .msh file"},
      {"bad coordinate", "msh", head + "$Nodes\n1\n1 0 nan 0\n$EndNodes\n",
       "bad.msh, line 6: coordinate 'nan' is not a finite number"},
      {"inp tetrahedra", "inp",
       "*NODE\n1,0,0,0\n2,1,0,0\n3,0,1,0\n4,0,0,1\n*ELEMENT,TYPE=C3D4\n1,1,2,3,4\n",
       "bad.inp: the mesh holds 1 tetrahedra and no hexahedra"},
      {"inp missing node", "inp", "*NODE\n1,0,0,0\n*ELEMENT,TYPE=C3D8\n5,1,2,3,4,5,6,7,8\n",
       "bad.inp: element 5 names node 2, which the mesh does not define"},
      {"inp cut short", "inp", "*NODE\n1,0,0,0\n*ELEMENT,TYPE=C3D8\n5,1,2,3,\n*END\n",
       "bad.inp, line 5: the element begun at line 4 is cut short"},
      {"vtk point index out of range", "vtk",
       "# vtk DataFile Version 2.0\nt\nASCII\nDATASET UNSTRUCTURED_GRID\nPOINTS 1 double\n0 0 0\n"
       "CELLS 1 9\n8 0 0 0 0 0 0 0 8\nCELL_TYPES 1\n12\n",
       "bad.vtk: element 0 names node 8, which the mesh does not define"},
      {"vtk cells past their count", "vtk",
       "# vtk DataFile Version 2.0\nt\nASCII\nDATASET UNSTRUCTURED_GRID\nPOINTS 1 double\n0 0 0\n"
       "CELLS 1 3\n8 0 0 0 0 0 0 0 0\n",
       "bad.vtk, line 8: cell 0 runs past the 3 values CELLS announced"},
      {"vtu binary", "vtu",
       "<VTKFile type=\"UnstructuredGrid\"><UnstructuredGrid><Piece NumberOfPoints=\"1\" "
       "NumberOfCells=\"0\"><Points><DataArray format=\"binary\">AAAA</DataArray></Points>"
       "<Cells></Cells></Piece></UnstructuredGrid></VTKFile>",
       "bad.vtu: the points array is binary, not ascii"},
      {"vtu too many points", "vtu",
       "<VTKFile type=\"UnstructuredGrid\"><Piece NumberOfPoints=\"1000000\" NumberOfCells=\"1\">",
       "bad.vtu: the Piece announces more points or cells than the file's bytes can hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string error = ErrorOf(c.Bytes, c.Extension);
    // A match at position 0 is needed, so text in front of the file name fails the case. On a
    // mismatch the whole message is printed.
    EXPECT_EQ(error.rfind(c.Expected, 0), 0u) << error;
    // Messages are promised to be a single line, even where they quote a piece of the file.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

// The extension alone must be reason enough to refuse: the test writes no such file, and stl is
// not among the formats that the tests above read.
TEST(HexMeshReading, RefusesOtherExtensions) {
  EXPECT_THROW(ReadHexMesh("part.stl"), DesignError);
}
