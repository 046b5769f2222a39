// A lattice as one printable mesh: rasterised, extracted, checked and measured in one call.
#ifndef LATTICEMESH_LATTICEMESHER_H
#define LATTICEMESH_LATTICEMESHER_H

#include "LatticeMeshExport.h"
#include "MeshCheck.h"
#include "MeshSettings.h"
#include "SurfaceMesh.h"

#include <cstdint>
#include <string>
#include <vector>

class LatticeNBModel;

namespace LatticeMesh {

class LATTICEMESH_API LatticeMesher {
public:
  // What meshing produced and measured.
  struct Report {
    // The voxel size used.
    double VoxelSize = 0.0;
    // The estimate made before rasterising, and the field's voxels and bytes afterwards.
    std::uint64_t EstimatedBytes = 0;
    std::uint64_t ActiveVoxels = 0;
    std::uint64_t FieldBytes = 0;
    // The mesh's triangles, enclosed volume and surface area.
    std::uint64_t Triangles = 0;
    double Volume = 0.0;
    double Area = 0.0;
    // The volume density is taken against (the box, or the caller's solid), and the density.
    double ReferenceVolume = 0.0;
    double RelativeDensity = 0.0;
    // Whether the mesh is closed and manifold.
    MeshCheck Check;
    // The triangles the extraction made, before small shells were dropped and before decimation.
    std::uint64_t ExtractedTriangles = 0;
    // Pieces apart from the body under the smallest volume kept, dropped, and their volume.
    std::uint64_t DroppedPieces = 0;
    double DroppedPieceVolume = 0.0;
    // Enclosed voids under the smallest void volume kept, filled, and their volume.
    std::uint64_t FilledVoids = 0;
    double FilledVoidVolume = 0.0;
    // The volume of every enclosed void left in the mesh (no path to the outside), largest first.
    std::vector<double> Voids;
    // The largest distance decimation was allowed to move the surface (0: not decimated).
    double MaxError = 0.0;
    // The largest distance of the mesh from the field's zero surface, measured at every vertex,
    // edge midpoint and triangle centre after the volume balance (which moves vertices off the
    // surface by their triangles' depth, so that the surface straddles it).
    double MeasuredError = 0.0;

    // Warnings for the user, one line each without a trailing newline: more than one shell (with
    // the count of pieces and voids) and a mesh that is not closed and manifold.
    std::vector<std::string> Warnings() const;
  };

  // Rasterises lattice, extracts its surface, drops shells under the smallest volume kept,
  // moves the vertices onto the surface, decimates within the largest error, balances the
  // volume, then checks and measures it into report. Throws MeshError (see
  // LatticeLevelSet::Rasterise) and for a mesh left without triangles.
  static SurfaceMesh Mesh(const LatticeNBModel& lattice, const MeshSettings& settings,
                          Report& report, const ProgressCallback& progress = ProgressCallback());
};

} // namespace LatticeMesh

#endif
