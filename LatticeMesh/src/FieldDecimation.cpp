// GCC 12 takes OpenMesh's default-constructed property vectors for uninitialised once inlined; the
// standard headers are included after this so that it covers them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "FieldDecimation.h"

#include "FieldProbe.h"
#include "MeshError.h"

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Decimater/DecimaterT.hh>
#include <OpenMesh/Tools/Decimater/ModNormalFlippingT.hh>
#include <OpenMesh/Tools/Decimater/ModQuadricT.hh>

#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace LatticeMesh {

namespace {

struct Traits : public OpenMesh::DefaultTraits {
  VertexAttributes(OpenMesh::Attributes::Status);
  EdgeAttributes(OpenMesh::Attributes::Status);
  FaceAttributes(OpenMesh::Attributes::Status | OpenMesh::Attributes::Normal);
  HalfedgeAttributes(OpenMesh::Attributes::Status | OpenMesh::Attributes::PrevHalfedge);
};
using Mesh = OpenMesh::TriMesh_ArrayKernelT<Traits>;

// Refuses a collapse into a locked vertex, and one that would leave a triangle around the kept
// vertex farther from the zero surface than the bound, measured at the triangle's centre and
// edge midpoints.
template <typename MeshT>
class ModFieldBoundT : public OpenMesh::Decimater::ModBaseT<MeshT> {
public:
  DECIMATING_MODULE(ModFieldBoundT, MeshT, FieldBound);

  explicit ModFieldBoundT(MeshT& mesh) : Base(mesh, true) {}

  // The field the triangles are held near and the bound.
  void Hold(const FieldProbe* probe, double bound) {
    Probe = probe;
    Bound = bound;
  }

  float collapse_priority(const CollapseInfo& collapse) override {
    MeshT& mesh = Base::mesh();
    // Into a locked vertex neither: two slabs could each join the same two locked vertices.
    if (mesh.status(collapse.v1).locked()) {
      return Base::ILLEGAL_COLLAPSE;
    }
    for (auto face = mesh.cvf_iter(collapse.v0); face.is_valid(); ++face) {
      if (*face == collapse.fl || *face == collapse.fr) {
        continue;
      }
      double p[3][3];
      int k = 0;
      for (auto vertex = mesh.cfv_iter(*face); vertex.is_valid(); ++vertex, ++k) {
        const typename MeshT::Point& point =
            *vertex == collapse.v0 ? collapse.p1 : mesh.point(*vertex);
        for (int c = 0; c < 3; ++c) {
          p[k][c] = point[c];
        }
      }
      if (Far((p[0][0] + p[1][0] + p[2][0]) / 3.0, (p[0][1] + p[1][1] + p[2][1]) / 3.0,
              (p[0][2] + p[1][2] + p[2][2]) / 3.0)) {
        return Base::ILLEGAL_COLLAPSE;
      }
      for (int e = 0; e < 3; ++e) {
        const double* a = p[e];
        const double* b = p[(e + 1) % 3];
        if (Far(0.5 * (a[0] + b[0]), 0.5 * (a[1] + b[1]), 0.5 * (a[2] + b[2]))) {
          return Base::ILLEGAL_COLLAPSE;
        }
      }
    }
    return Base::LEGAL_COLLAPSE;
  }

private:
  bool Far(double x, double y, double z) const { return std::fabs(Probe->At(x, y, z)) > Bound; }

  const FieldProbe* Probe = nullptr;
  double Bound = 0.0;
};

// Decimates triangles (corners indexing points, three per triangle) in place, never moving or
// removing a vertex for which locked is true. Returns false, leaving them as they were, where
// the triangles do not form a manifold (with boundary).
bool DecimatePiece(std::vector<std::uint32_t>& triangles, const std::vector<float>& points,
                   const std::vector<bool>& locked, const FieldProbe& probe, double maxError) {
  Mesh mesh;
  std::vector<std::uint32_t> original;
  {
    std::unordered_map<std::uint32_t, Mesh::VertexHandle> handles;
    handles.reserve(triangles.size() / 2);
    const auto handle = [&](std::uint32_t v) {
      const auto found = handles.find(v);
      if (found != handles.end()) {
        return found->second;
      }
      const Mesh::VertexHandle h =
          mesh.add_vertex(Mesh::Point(points[3 * std::size_t{v}], points[3 * std::size_t{v} + 1],
                                      points[3 * std::size_t{v} + 2]));
      original.push_back(v);
      handles.emplace(v, h);
      return h;
    };
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
      const Mesh::VertexHandle a = handle(triangles[t]);
      const Mesh::VertexHandle b = handle(triangles[t + 1]);
      const Mesh::VertexHandle c = handle(triangles[t + 2]);
      if (!mesh.add_face(a, b, c).is_valid()) {
        return false;
      }
    }
  }
  for (const Mesh::VertexHandle v : mesh.vertices()) {
    if (locked[original[static_cast<std::size_t>(v.idx())]]) {
      mesh.status(v).set_locked(true);
    }
  }
  mesh.update_face_normals();

  OpenMesh::Decimater::DecimaterT<Mesh> decimater(mesh);
  OpenMesh::Decimater::ModQuadricT<Mesh>::Handle quadric;
  ModFieldBoundT<Mesh>::Handle bound;
  OpenMesh::Decimater::ModNormalFlippingT<Mesh>::Handle flipping;
  decimater.add(quadric);
  decimater.add(bound);
  decimater.add(flipping);
  decimater.module(quadric).unset_max_err();
  decimater.module(bound).Hold(&probe, maxError);
  decimater.module(flipping).set_max_normal_deviation(60.0);
  if (!decimater.initialize()) {
    return false;
  }
  decimater.decimate();

  // Collapses only remove vertices: the ones left keep their indices among points.
  triangles.clear();
  for (const Mesh::FaceHandle f : mesh.faces()) {
    if (mesh.status(f).deleted()) {
      continue;
    }
    for (const Mesh::VertexHandle v : mesh.fv_range(f)) {
      triangles.push_back(original[static_cast<std::size_t>(v.idx())]);
    }
  }
  return true;
}

// Triangles per slab decimated apart, in parallel, before the pass over the whole mesh.
constexpr std::size_t TrianglesPerSlab = 100000;

} // namespace

SurfaceMesh FieldDecimation::Decimate(const SurfaceMesh& input, const openvdb::FloatGrid& grid,
                                      double voxel, double maxError,
                                      const ProgressCallback& progress) {
  if (!(maxError > 0.0) || !std::isfinite(maxError)) {
    throw MeshError("the decimation's largest error must be a positive finite distance");
  }
  const std::size_t triangles = input.NumTriangles();
  const std::size_t slabs = std::min<std::size_t>(256, triangles / TrianglesPerSlab);
  if (progress) {
    progress("decimating", 0, slabs + 1);
  }
  std::vector<std::vector<std::uint32_t>> pieces(std::max<std::size_t>(1, slabs));
  if (slabs >= 2) {
    // Slabs across the longest side of the box by the triangles' first corner; a vertex that
    // triangles of two slabs share is locked while the slabs are decimated.
    float low[3] = {HUGE_VALF, HUGE_VALF, HUGE_VALF};
    float high[3] = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    for (std::size_t v = 0; v < input.NumPoints(); ++v) {
      for (std::size_t c = 0; c < 3; ++c) {
        low[c] = std::min(low[c], input.Points[3 * v + c]);
        high[c] = std::max(high[c], input.Points[3 * v + c]);
      }
    }
    std::size_t axis = 0;
    for (std::size_t c = 1; c < 3; ++c) {
      axis = high[c] - low[c] > high[axis] - low[axis] ? c : axis;
    }
    const double width = std::max(1e-30, static_cast<double>(high[axis] - low[axis]));
    constexpr std::uint32_t Unset = UINT32_MAX;
    constexpr std::uint32_t Shared = UINT32_MAX - 1;
    std::vector<std::uint32_t> slabOfVertex(input.NumPoints(), Unset);
    for (std::size_t t = 0; t < triangles; ++t) {
      const std::uint32_t* corners = &input.Triangles[3 * t];
      const double at = (input.Points[3 * std::size_t{corners[0]} + axis] - low[axis]) / width;
      const auto slab = static_cast<std::uint32_t>(
          std::min<double>(static_cast<double>(slabs) - 1.0, at * static_cast<double>(slabs)));
      pieces[slab].insert(pieces[slab].end(), corners, corners + 3);
      for (int k = 0; k < 3; ++k) {
        std::uint32_t& mark = slabOfVertex[corners[k]];
        mark = mark == Unset || mark == slab ? slab : Shared;
      }
    }
    std::vector<bool> locked(input.NumPoints(), false);
    for (std::size_t v = 0; v < input.NumPoints(); ++v) {
      locked[v] = slabOfVertex[v] == Shared;
    }
    slabOfVertex = std::vector<std::uint32_t>();
    // A slab whose triangles meet only at a vertex stays as it is, for the whole mesh's pass.
    tbb::parallel_for(std::size_t{0}, slabs, [&](std::size_t slab) {
      const FieldProbe probe(grid, voxel);
      DecimatePiece(pieces[slab], input.Points, locked, probe, maxError);
    });
    for (std::size_t slab = 1; slab < slabs; ++slab) {
      pieces[0].insert(pieces[0].end(), pieces[slab].begin(), pieces[slab].end());
      pieces[slab] = std::vector<std::uint32_t>();
    }
    if (progress) {
      progress("decimating", slabs, slabs + 1);
    }
  } else {
    pieces[0] = input.Triangles;
  }
  // The whole mesh, the slabs' borders free now.
  const FieldProbe probe(grid, voxel);
  if (!DecimatePiece(pieces[0], input.Points, std::vector<bool>(input.NumPoints(), false), probe,
                     maxError)) {
    throw MeshError("the mesh to decimate is not a manifold");
  }

  // The vertices left, renumbered in the order the triangles first use them.
  SurfaceMesh result;
  std::vector<std::uint32_t> renumbered(input.NumPoints(), UINT32_MAX);
  result.Triangles.reserve(pieces[0].size());
  for (const std::uint32_t v : pieces[0]) {
    if (renumbered[v] == UINT32_MAX) {
      renumbered[v] = static_cast<std::uint32_t>(result.Points.size() / 3);
      result.Points.insert(result.Points.end(), &input.Points[3 * std::size_t{v}],
                           &input.Points[3 * std::size_t{v}] + 3);
    }
    result.Triangles.push_back(renumbered[v]);
  }
  if (progress) {
    progress("decimating", slabs + 1, slabs + 1);
  }
  return result;
}

} // namespace LatticeMesh
