// MeshSolid: the solid a closed triangle mesh bounds, with the queries filling it takes: inside
// or not, distance to the surface, where a segment crosses the surface.
//
// The queries run through a bounding-volume hierarchy over the triangles. Inside is decided by
// the winding number, the signed count of a ray's crossings, with another ray cast whenever one
// passes too close to an edge or a vertex to count it surely: a point is inside where the
// winding number is not 0. The solid of overlapping shells is their union, a shell turned
// inward within another is a cavity, and a mesh with every normal inverted bounds the same
// solid. Each shell is first made consistent, keeping the orientation most of its triangles
// have.
#ifndef LATTICEDESIGN_MESHSOLID_H
#define LATTICEDESIGN_MESHSOLID_H

#include "LatticeDesignExport.h"
#include "TriangleMesh.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace LatticeDesign {

class LATTICEDESIGN_API MeshSolid {
public:
  using Point = TriangleMesh::Point;

  // Checks the mesh (TriangleMesh::Check, which throws DesignError naming source) and builds
  // the hierarchy over a copy of its triangles; the mesh is not needed afterwards. Throws
  // DesignError naming source and why for a mesh that bounds no volume (flat, or enclosing
  // none).
  MeshSolid(const TriangleMesh& mesh, const std::string& source);
  ~MeshSolid();
  MeshSolid(MeshSolid&&) noexcept;
  MeshSolid& operator=(MeshSolid&&) noexcept;
  MeshSolid(const MeshSolid&) = delete;
  MeshSolid& operator=(const MeshSolid&) = delete;

  // The smallest and largest corner of the box around every triangle.
  std::array<Point, 2> Box() const;
  // The number of triangles.
  std::size_t TriangleCount() const;
  // The bytes the hierarchy and its copy of the triangles hold.
  std::size_t MemoryBytes() const;

  // Whether point lies inside the solid. A point on the surface may come out either way: ask
  // Near first where that matters.
  bool Inside(const Point& point) const;
  // Whether some point of the surface lies within tolerance of point.
  bool Near(const Point& point, double tolerance) const;
  // The distance from point to the nearest point of the surface.
  double Distance(const Point& point) const;
  // Distance, negative inside the solid and positive outside.
  double SignedDistance(const Point& point) const;
  // Whether some triangle may meet the box from low to high: false only when none does.
  bool MayTouch(const Point& low, const Point& high) const;
  // The parameters t in (0, 1), ascending, at which the segment start + t (end - start) meets
  // the surface. Meetings closer together than tolerance (a length) are one, and meetings
  // within tolerance of either end are left out: the end is then on the surface. A segment
  // lying in the surface's plane meets nothing there.
  std::vector<double> Crossings(const Point& start, const Point& end, double tolerance) const;

private:
  struct Hierarchy;
  std::unique_ptr<Hierarchy> Tree;
};

} // namespace LatticeDesign

#endif
