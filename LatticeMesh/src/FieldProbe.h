// A level set's distance interpolated between voxels, in world units, for one thread.
#ifndef LATTICEMESH_FIELDPROBE_H
#define LATTICEMESH_FIELDPROBE_H

#include <openvdb/openvdb.h>
#include <openvdb/tools/Interpolation.h>

namespace LatticeMesh {

class FieldProbe {
public:
  // A probe of grid, whose voxels have edge voxel and index (0, 0, 0) at the origin.
  FieldProbe(const openvdb::FloatGrid& grid, double voxel)
      : Accessor(grid.getConstAccessor()), Voxel(voxel) {}

  // The distance at (x, y, z), trilinear between the eight voxels around it.
  double At(double x, double y, double z) const {
    return openvdb::tools::BoxSampler::sample(Accessor,
                                              openvdb::Vec3d(x / Voxel, y / Voxel, z / Voxel));
  }

  // The edge of a voxel.
  double VoxelSize() const { return Voxel; }

  // The gradient at (x, y, z) by central differences half a voxel to either side.
  void Gradient(double x, double y, double z, double (&g)[3]) const {
    const double h = 0.5 * Voxel;
    g[0] = (At(x + h, y, z) - At(x - h, y, z)) / (2.0 * h);
    g[1] = (At(x, y + h, z) - At(x, y - h, z)) / (2.0 * h);
    g[2] = (At(x, y, z + h) - At(x, y, z - h)) / (2.0 * h);
  }

private:
  openvdb::FloatGrid::ConstAccessor Accessor;
  double Voxel;
};

} // namespace LatticeMesh

#endif
