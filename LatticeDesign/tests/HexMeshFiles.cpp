/*
 * Turns a HexMesh into the text of five mesh file formats, and runs Gmsh to get meshes from
 * another writer. The writers share one way of printing numbers and build the whole file in
 * memory, so tests can hand the text straight to a parser. They differ in numbering, separators
 * and the order of tags, coordinates and cell types that each format wants. RunGmsh works on disk
 * instead: it writes the geometry, starts the program and hands back the path of the result.
 */
#include "HexMeshFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace HexMeshFiles {

namespace {

// 17 significant digits bring a double back unchanged when it is read, which lets the reader tests
// compare coordinates for equality.
std::ostringstream Text() {
  std::ostringstream text;
  text.precision(17);
  return text;
}

} // namespace

// firstNode shifts the node numbers in both sections alike: with 101, node 0 is written as 101 and
// elements refer to it as 101.
std::string Msh2(const HexMesh& mesh, unsigned firstNode) {
  auto text = Text();
  text << "$MeshFormat\n2.2 0 8\n$EndMeshFormat\n$Nodes\n" << mesh.Nodes.size() << "\n";
  for (std::size_t n = 0; n < mesh.Nodes.size(); ++n) {
    text << n + firstNode << " " << mesh.Nodes[n][0] << " " << mesh.Nodes[n][1] << " "
         << mesh.Nodes[n][2] << "\n";
  }
  text << "$EndNodes\n$Elements\n" << mesh.Hexahedra.size() << "\n";
  for (std::size_t h = 0; h < mesh.Hexahedra.size(); ++h) {
    // Element type 5 is Gmsh's 8-node hexahedron; the 2 after it says that two tags follow, here 1
    // and 1.
    text << h + 1 << " 5 2 1 1";
    for (const auto node : mesh.Hexahedra[h]) {
      text << " " << node + firstNode;
    }
    text << "\n";
  }
  text << "$EndElements\n";
  return text.str();
}

std::string Msh4(const HexMesh& mesh) {
  auto text = Text();
  const std::size_t n = mesh.Nodes.size();
  const std::size_t e = mesh.Hexahedra.size();
  // The section header gives one block, n nodes and the smallest and largest tag; the block header
  // gives dimension 3, entity 1, no parametric coordinates and n nodes.
  text << "$MeshFormat\n4.1 0 8\n$EndMeshFormat\n$Nodes\n1 " << n << " 1 " << n << "\n3 1 0 " << n
       << "\n";
  // Format 4.1 lists a block's node tags first and its coordinates afterwards, hence two loops.
  for (std::size_t i = 0; i < n; ++i) {
    text << i + 1 << "\n";
  }
  for (const auto& p : mesh.Nodes) {
    text << p[0] << " " << p[1] << " " << p[2] << "\n";
  }
  text << "$EndNodes\n$Elements\n1 " << e << " 1 " << e << "\n3 1 5 " << e << "\n";
  for (std::size_t h = 0; h < e; ++h) {
    text << h + 1;
    for (const auto node : mesh.Hexahedra[h]) {
      text << " " << node + 1;
    }
    text << "\n";
  }
  text << "$EndElements\n";
  return text.str();
}

std::string Inp(const HexMesh& mesh) {
  auto text = Text();
  text << "*Heading\n test\n*NODE\n";
  for (std::size_t i = 0; i < mesh.Nodes.size(); ++i) {
    text << i + 1 << ", " << mesh.Nodes[i][0] << ", " << mesh.Nodes[i][1] << ", "
         << mesh.Nodes[i][2] << "\n";
  }
  text << "*ELEMENT, TYPE=C3D8, ELSET=Volume\n";
  for (std::size_t h = 0; h < mesh.Hexahedra.size(); ++h) {
    // Wrapped after the fourth node, as some writers do.
    text << h + 1;
    for (std::size_t c = 0; c < 8; ++c) {
      // The comma at the end of the line tells an Abaqus reader that the element goes on in the
      // next one. Nodes are numbered from 1.
      text << ", " << mesh.Hexahedra[h][c] + 1 << (c == 3 ? ",\n" : "");
    }
    text << "\n";
  }
  return text.str();
}

std::string Vtk(const HexMesh& mesh) {
  auto text = Text();
  text << "# vtk DataFile Version 2.0\ntest\nASCII\nDATASET UNSTRUCTURED_GRID\nPOINTS "
       << mesh.Nodes.size() << " double\n";
  for (const auto& p : mesh.Nodes) {
    text << p[0] << " " << p[1] << " " << p[2] << "\n";
  }
  // The second number counts the integers in the section: a hexahedron takes its node count and 8
  // indices, so two cells give 18.
  text << "CELLS " << mesh.Hexahedra.size() << " " << 9 * mesh.Hexahedra.size() << "\n";
  for (const auto& hex : mesh.Hexahedra) {
    text << 8;
    for (const auto node : hex) {
      text << " " << node;
    }
    text << "\n";
  }
  text << "CELL_TYPES " << mesh.Hexahedra.size() << "\n";
  for (std::size_t h = 0; h < mesh.Hexahedra.size(); ++h) {
    // 12 is VTK's cell type for a hexahedron.
    text << "12\n";
  }
  return text.str();
}

std::string Vtu(const HexMesh& mesh) {
  auto text = Text();
  text << "<?xml version=\"1.0\"?>\n<VTKFile type=\"UnstructuredGrid\" version=\"0.1\">\n"
       << "<UnstructuredGrid>\n<Piece NumberOfPoints=\"" << mesh.Nodes.size()
       << "\" NumberOfCells=\"" << mesh.Hexahedra.size() << "\">\n<Points>\n"
       << "<DataArray type=\"Float64\" NumberOfComponents=\"3\" format=\"ascii\">\n";
  for (const auto& p : mesh.Nodes) {
    text << p[0] << " " << p[1] << " " << p[2] << "\n";
  }
  text << "</DataArray>\n</Points>\n<Cells>\n"
       << "<DataArray type=\"Int64\" Name=\"connectivity\" format=\"ascii\">\n";
  for (const auto& hex : mesh.Hexahedra) {
    for (const auto node : hex) {
      text << node << " ";
    }
    text << "\n";
  }
  text << "</DataArray>\n<DataArray type=\"Int64\" Name=\"offsets\" format=\"ascii\">\n";
  for (std::size_t h = 0; h < mesh.Hexahedra.size(); ++h) {
    // An offset is the end of a cell's run in the connectivity array, not its start: 8, 16, 24 and
    // so on.
    text << 8 * (h + 1) << " ";
  }
  text << "\n</DataArray>\n<DataArray type=\"UInt8\" Name=\"types\" format=\"ascii\">\n";
  for (std::size_t h = 0; h < mesh.Hexahedra.size(); ++h) {
    text << "12 ";
  }
  text << "\n</DataArray>\n</Cells>\n</Piece>\n</UnstructuredGrid>\n</VTKFile>\n";
  return text.str();
}

std::string RunGmsh(const std::string& name, const std::string& geometry, const std::string& format,
                    const std::string& extension) {
  // The process id in the folder name keeps test programs that run at the same time from
  // overwriting each other's files.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("design_conform_" + std::to_string(static_cast<long>(::getpid())));
  std::filesystem::create_directories(folder);
  const std::string geo = (folder / (name + ".geo")).string();
  // The format is part of the name because msh2 and msh41 share an extension and would otherwise
  // write the same file.
  const std::string out = (folder / (name + "-" + format + "." + extension)).string();
  // The temporary stream closes at the end of this statement, so the geometry is on disk before
  // Gmsh starts.
  std::ofstream(geo) << geometry;
  const std::string command = std::string(LATTICEDESIGN_TEST_GMSH) + " -3 -v 0 \"" + geo +
                              "\" -format " + format + " -o \"" + out + "\" > /dev/null 2>&1";
  // The exit status and the file are both checked, since callers take any path they get as a mesh
  // to read.
  if (std::system(command.c_str()) != 0 || !std::filesystem::exists(out)) {
    return {};
  }
  return out;
}

} // namespace HexMeshFiles
