// `lattice mesh` and `lattice info --volume`: the lattice as one closed triangle mesh, written as
// binary STL or 3MF, or measured. Built only with the mesh library (LATTICE_TOOL_HAS_MESH).
#ifndef LATTICE_TOOL_MESHCOMMAND_H
#define LATTICE_TOOL_MESHCOMMAND_H

#include "MeshSettings.h"

#include <CLI/CLI.hpp>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class MeshCommand {
public:
  // The command line's mesh settings.
  struct Options {
    // 0: a quarter of the smallest beam radius.
    double Voxel = 0.0;
    double Adaptivity = LatticeMesh::MeshSettings().Adaptivity;
    bool NodeSpheres = true;
    // For 3MF: a beam lattice whose representation is the mesh, in place of the mesh alone.
    bool BeamLattice = false;
    // The largest error of decimation in voxels (0: none), and the smallest piece or void kept.
    double MaxError = LatticeMesh::MeshSettings().MaxError;
    double MinPieceVolume = LatticeMesh::MeshSettings().MinPieceVolume;
    double MinVoidVolume = LatticeMesh::MeshSettings().MinVoidVolume;
    // The part (.stl or .3mf) the lattice is clipped to, or with a skin of the given thickness
    // around it; empty for none.
    std::string Part;
    std::string Skin;
    double SkinThickness = 0.0;
    // Drain holes through the skin at its lowest points along the build direction.
    int DrainHoles = 0;
    double DrainDiameter = 0.0;
    std::vector<double> BuildDirection = {0.0, 0.0, 1.0};
    // The tiles' edge in voxels (0: chosen by the memory limit), or the whole field at once.
    std::uint32_t TileVoxels = 0;
    bool Untiled = false;
  };

  // Adds --tile and --untiled to command, filling options.
  static void AddTileOptions(CLI::App& command, Options& options);

  // Meshes the lattice file input and writes output, binary STL (.stl), 3MF (.3mf) or an SVG
  // picture of the mesh (.svg) by its extension, through a temporary file renamed into place;
  // reports the mesh's figures on out and a warning on standard error when the mesh is not closed
  // and manifold. Throws ToolError.
  static void Mesh(const std::string& input, const std::string& output, const Options& options,
                   std::ostream& out);

  // What `info` prints, followed by the meshed volume, area and relative density (in the JSON
  // object under "mesh").
  static void Info(const std::string& input, bool json, const Options& options, std::ostream& out);
};

#endif
