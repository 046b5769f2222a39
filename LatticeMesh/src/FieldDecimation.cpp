#include "FieldDecimation.h"

#include "FieldProbe.h"
#include "MeshError.h"

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Decimater/DecimaterT.hh>
#include <OpenMesh/Tools/Decimater/ModNormalFlippingT.hh>
#include <OpenMesh/Tools/Decimater/ModQuadricT.hh>

#include <cmath>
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

// Refuses a collapse that would leave a triangle around the kept vertex farther from the zero
// surface than the bound, measured at the triangle's centre and edge midpoints.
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

} // namespace

SurfaceMesh FieldDecimation::Decimate(const SurfaceMesh& input, const openvdb::FloatGrid& grid,
                                      double voxel, double maxError,
                                      const ProgressCallback& progress) {
  if (!(maxError > 0.0) || !std::isfinite(maxError)) {
    throw MeshError("the decimation's largest error must be a positive finite distance");
  }
  if (progress) {
    progress("decimating", 0, 1);
  }
  Mesh mesh;
  mesh.reserve(input.NumPoints(), 3 * input.NumTriangles() / 2, input.NumTriangles());
  {
    std::vector<Mesh::VertexHandle> handles(input.NumPoints());
    for (std::size_t v = 0; v < input.NumPoints(); ++v) {
      handles[v] = mesh.add_vertex(
          Mesh::Point(input.Points[3 * v], input.Points[3 * v + 1], input.Points[3 * v + 2]));
    }
    for (std::size_t t = 0; t < input.NumTriangles(); ++t) {
      const std::uint32_t* c = &input.Triangles[3 * t];
      if (!mesh.add_face(handles[c[0]], handles[c[1]], handles[c[2]]).is_valid()) {
        throw MeshError("the mesh to decimate is not a manifold");
      }
    }
  }
  mesh.update_face_normals();

  const FieldProbe probe(grid, voxel);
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
    throw MeshError("the decimation could not start");
  }
  decimater.decimate();
  mesh.garbage_collection();

  SurfaceMesh result;
  result.Points.reserve(3 * mesh.n_vertices());
  for (const Mesh::VertexHandle v : mesh.vertices()) {
    const Mesh::Point& p = mesh.point(v);
    result.Points.insert(result.Points.end(), {p[0], p[1], p[2]});
  }
  result.Triangles.reserve(3 * mesh.n_faces());
  for (const Mesh::FaceHandle f : mesh.faces()) {
    for (const Mesh::VertexHandle v : mesh.fv_range(f)) {
      result.Triangles.push_back(static_cast<std::uint32_t>(v.idx()));
    }
  }
  if (progress) {
    progress("decimating", 1, 1);
  }
  return result;
}

} // namespace LatticeMesh
