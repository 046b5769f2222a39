// GCC 12 takes OpenMesh's default-constructed property vectors for uninitialised once inlined; the
// standard headers are included after this so that it covers them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include "EdgeCollapser.h"

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include <algorithm>
#include <array>
#include <cmath>
#include <queue>
#include <unordered_map>
#include <utility>

namespace LatticeMesh {

namespace {

// Status holds the locked and deleted flags. A collapse only marks elements deleted, and garbage
// collection is not run here, so vertex indices stay valid for the arrays kept beside the mesh.
struct Traits : public OpenMesh::DefaultTraits {
  VertexAttributes(OpenMesh::Attributes::Status);
  EdgeAttributes(OpenMesh::Attributes::Status);
  FaceAttributes(OpenMesh::Attributes::Status);
  HalfedgeAttributes(OpenMesh::Attributes::Status | OpenMesh::Attributes::PrevHalfedge);
};
using Mesh = OpenMesh::TriMesh_ArrayKernelT<Traits>;
using Vertex = Mesh::VertexHandle;
using Halfedge = Mesh::HalfedgeHandle;

// A symmetric 4 x 4 error quadric, its upper triangle row by row.
using Quadric = std::array<double, 10>;

// Adds weight times the outer product of (n, d) with itself, which makes the quadric yield weight
// times the squared distance to the plane. This needs n of unit length. The plane z = 0 with
// weight 0.5 sets only q[7] to 0.5, so a point at height 2 costs 0.5 * 4 = 2.
void AddPlane(Quadric& q, const double (&n)[3], double d, double weight) {
  const double p[4] = {n[0], n[1], n[2], d};
  int k = 0;
  for (int i = 0; i < 4; ++i) {
    for (int j = i; j < 4; ++j) {
      q[static_cast<std::size_t>(k++)] += weight * p[i] * p[j];
    }
  }
}

// Evaluates the sum of both quadrics at x. Entries off the diagonal are stored once but occur
// twice in the symmetric matrix, hence the factors of 2.
double ErrorAt(const Quadric& a, const Quadric& b, const Mesh::Point& x) {
  double q[10];
  for (std::size_t i = 0; i < 10; ++i) {
    q[i] = a[i] + b[i];
  }
  const double px = x[0], py = x[1], pz = x[2];
  return q[0] * px * px + 2.0 * q[1] * px * py + 2.0 * q[2] * px * pz + 2.0 * q[3] * px +
         q[4] * py * py + 2.0 * q[5] * py * pz + 2.0 * q[6] * py + q[7] * pz * pz +
         2.0 * q[8] * pz + q[9];
}

// A snapshot of a vertex's cheapest collapse. It names the vertex and not the halfedge, because
// Run chooses among the halfedges anew when the entry is popped.
struct Candidate {
  double Cost;
  int Vertex;
  std::uint32_t Stamp;
  bool operator>(const Candidate& other) const { return Cost > other.Cost; }
};

// Greedy collapse with a heap whose outdated entries are left in place and dropped when popped.
// The mesh and the probe are held by reference and must outlive it, and the vertex locks must be
// set before Run.
class Collapser {
public:
  Collapser(Mesh& mesh, std::vector<std::uint32_t> original, const FieldProbe& probe, double bound,
            double spacing)
      : M(mesh), Original(std::move(original)), Probe(probe), Bound(bound), Spacing(spacing),
        Quadrics(mesh.n_vertices(), Quadric{}), Stamps(mesh.n_vertices(), 0) {
    for (const Mesh::FaceHandle f : M.faces()) {
      Mesh::Point p[3];
      int k = 0;
      for (const Vertex v : M.fv_range(f)) {
        p[k++] = M.point(v);
      }
      const Mesh::Point n = (p[1] - p[0]) % (p[2] - p[0]);
      const double length = n.norm();
      // A triangle without area has no normal to define a plane, so it adds nothing to its
      // corners.
      if (!(length > 0.0)) {
        continue;
      }
      const double unit[3] = {n[0] / length, n[1] / length, n[2] / length};
      const double d = -(unit[0] * p[0][0] + unit[1] * p[0][1] + unit[2] * p[0][2]);
      for (const Vertex v : M.fv_range(f)) {
        // The cross product is twice the triangle's area, so half its length weights each plane by
        // area and large triangles count for more than slivers.
        AddPlane(Quadrics[static_cast<std::size_t>(v.idx())], unit, d, 0.5 * length);
      }
    }
  }

  void Run(const std::atomic<bool>& stop) {
    for (const Vertex v : M.vertices()) {
      Push(v);
    }
    std::size_t popped = 0;
    std::vector<std::pair<double, Halfedge>> options;
    while (!Heap.empty()) {
      // The stop flag is read once every 4096 pops. Returning here falls between two collapses, so
      // the mesh is whole.
      if ((++popped & 4095u) == 0 && stop.load(std::memory_order_relaxed)) {
        return;
      }
      const Candidate top = Heap.top();
      Heap.pop();
      const Vertex v0(top.Vertex);
      // The entry is stale if its vertex is gone or its stamp has moved on; a newer entry was
      // pushed if the vertex could still be queued.
      if (M.status(v0).deleted() || top.Stamp != Stamps[static_cast<std::size_t>(top.Vertex)]) {
        continue;
      }
      options.clear();
      for (const Halfedge h : M.voh_range(v0)) {
        options.emplace_back(Cost(h), h);
      }
      std::sort(options.begin(), options.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
      // The cheapest legal direction wins. If none is legal the vertex leaves the heap, and comes
      // back only when a collapse next to it pushes it again.
      for (const auto& option : options) {
        if (Legal(option.second)) {
          Apply(option.second);
          break;
        }
      }
    }
  }

private:
  bool Locked(Vertex v) const { return M.status(v).locked(); }

  // The error of moving the start vertex onto the end vertex, so the two directions of an edge
  // generally cost different amounts.
  double Cost(Halfedge h) const {
    const Vertex v0 = M.from_vertex_handle(h);
    const Vertex v1 = M.to_vertex_handle(h);
    return ErrorAt(Quadrics[static_cast<std::size_t>(v0.idx())],
                   Quadrics[static_cast<std::size_t>(v1.idx())], M.point(v1));
  }

  void Push(Vertex v) {
    if (Locked(v) || M.status(v).deleted()) {
      return;
    }
    double best = HUGE_VAL;
    for (const Halfedge h : M.voh_range(v)) {
      best = std::min(best, Cost(h));
    }
    // A vertex with no edges left keeps the infinite cost and is not queued.
    if (best < HUGE_VAL) {
      Heap.push({best, v.idx(), Stamps[static_cast<std::size_t>(v.idx())]});
    }
  }

  bool Far(const Mesh::Point& p) const { return std::fabs(Probe.At(p[0], p[1], p[2])) > Bound; }

  // Compares input indices rather than handles, because a corner that was duplicated has several
  // handles for one input point.
  bool Adjacent(Vertex a, std::uint32_t originalOfB) const {
    for (const Vertex w : M.vv_range(a)) {
      if (Original[static_cast<std::size_t>(w.idx())] == originalOfB) {
        return true;
      }
    }
    return false;
  }

  // Runs the cheap topological tests before the geometric ones, and samples the field last for
  // each triangle, since a collapse is refused at the first failure.
  bool Legal(Halfedge h) {
    const Vertex v0 = M.from_vertex_handle(h);
    const Vertex v1 = M.to_vertex_handle(h);
    if (Locked(v0) || !M.is_collapse_ok(h)) {
      return false;
    }
    // Two locked vertices are joined only by the edges they had: those are the border a piece
    // shares with its neighbours.
    if (Locked(v1)) {
      // The collapse would link v1 to each neighbour of v0. A locked neighbour not yet joined to
      // v1 would thereby gain a new edge between locked vertices.
      for (const Vertex w : M.vv_range(v0)) {
        if (w != v1 && Locked(w) && !Adjacent(v1, Original[static_cast<std::size_t>(w.idx())])) {
          return false;
        }
      }
    }
    const Mesh::Point& target = M.point(v1);
    const Mesh::FaceHandle left = M.face_handle(h);
    const Mesh::FaceHandle right = M.face_handle(M.opposite_halfedge_handle(h));
    for (const Mesh::FaceHandle f : M.vf_range(v0)) {
      // The triangles on either side of the edge disappear in the collapse, so their new shape is
      // of no concern. On a border one handle is invalid and matches no face.
      if (f == left || f == right) {
        continue;
      }
      Mesh::Point before[3];
      Mesh::Point after[3];
      int k = 0;
      for (const Vertex v : M.fv_range(f)) {
        before[k] = M.point(v);
        after[k] = v == v0 ? target : before[k];
        ++k;
      }
      const Mesh::Point n0 = (before[1] - before[0]) % (before[2] - before[0]);
      const Mesh::Point n1 = (after[1] - after[0]) % (after[2] - after[0]);
      const double l0 = n0.norm();
      const double l1 = n1.norm();
      // The dot product against half the lengths' product is a cosine of 0.5, or 60 degrees,
      // without dividing. Lengths 2 and 4 with dot product 3 fail, as 3 < 4. A triangle that had
      // no area passes the angle test, but one that would end without area is refused. The
      // comparison is with the triangle just before this collapse.
      if (!(l1 > 0.0) || (n0 | n1) < 0.5 * l0 * l1) {
        return false;
      }
      if (Far((after[0] + after[1] + after[2]) / 3.0f)) {
        return false;
      }
      // The edge midpoints, and with a spacing on triangles longer than twice it points of a
      // finer lattice over it that far apart: a large triangle could otherwise span a hole (a
      // drain hole through a flat skin) with its centre and midpoints on the surface around it.
      const double longest = std::max({(after[1] - after[0]).norm(), (after[2] - after[1]).norm(),
                                       (after[0] - after[2]).norm()});
      // With spacing 1, a longest edge of 5 gives 5 steps and 18 points, while an edge of 2 or
      // less gives 2 steps, which are just the three midpoints. The cap of 16 limits a triangle to
      // 150 points.
      const int steps = Spacing > 0.0 && longest > 2.0 * Spacing
                            ? std::min(16, static_cast<int>(std::ceil(longest / Spacing)))
                            : 2;
      for (int i = 0; i <= steps; ++i) {
        for (int j = 0; i + j <= steps; ++j) {
          const int k = steps - i - j;
          // The corners are skipped: they are input vertices, which a collapse never moves.
          if (i == steps || j == steps || k == steps) {
            continue;
          }
          const float u = static_cast<float>(i) / static_cast<float>(steps);
          const float w = static_cast<float>(j) / static_cast<float>(steps);
          if (Far(after[0] * (1.0f - u - w) + after[1] * u + after[2] * w)) {
            return false;
          }
        }
      }
    }
    return true;
  }

  // Reads both ends before collapsing, as the halfedge is deleted with the edge. The surviving
  // vertex takes over the removed one's quadric and so remembers the planes of all that was merged
  // into it.
  void Apply(Halfedge h) {
    const Vertex v0 = M.from_vertex_handle(h);
    const Vertex v1 = M.to_vertex_handle(h);
    Quadric& q1 = Quadrics[static_cast<std::size_t>(v1.idx())];
    const Quadric& q0 = Quadrics[static_cast<std::size_t>(v0.idx())];
    for (std::size_t i = 0; i < 10; ++i) {
      q1[i] += q0[i];
    }
    M.collapse(h);
    // The stamp has to change before the push, so that the new entry carries the new value and
    // older ones no longer match.
    ++Stamps[static_cast<std::size_t>(v1.idx())];
    Push(v1);
    // Each neighbour's cost towards v1 has changed with its quadric, and the removed vertex's
    // neighbours are now among these. Vertices farther out keep their costs.
    for (const Vertex w : M.vv_range(v1)) {
      ++Stamps[static_cast<std::size_t>(w.idx())];
      Push(w);
    }
  }

  Mesh& M;
  // The input index of each mesh vertex; copies of one corner share it.
  std::vector<std::uint32_t> Original;
  const FieldProbe& Probe;
  double Bound;
  double Spacing;
  std::vector<Quadric> Quadrics;
  std::vector<std::uint32_t> Stamps;
  std::priority_queue<Candidate, std::vector<Candidate>, std::greater<Candidate>> Heap;
};

} // namespace

// Works on a halfedge copy of the piece holding only the vertices its triangles use, so the inputs
// stay untouched and points may serve many pieces.
std::vector<std::uint32_t> EdgeCollapser::Collapse(const std::vector<std::uint32_t>& triangles,
                                                   const std::vector<float>& points,
                                                   const std::vector<bool>& locked,
                                                   const FieldProbe& probe, double maxError,
                                                   double spacing, const std::atomic<bool>& stop) {
  Mesh mesh;
  std::vector<std::uint32_t> original;
  std::vector<std::uint32_t> copied;
  {
    std::unordered_map<std::uint32_t, Vertex> handles;
    handles.reserve(triangles.size() / 2);
    // Makes a new vertex each time, where handle below reuses the one already made for an input
    // index.
    const auto add = [&](std::uint32_t v) {
      const Vertex h =
          mesh.add_vertex(Mesh::Point(points[3 * std::size_t{v}], points[3 * std::size_t{v} + 1],
                                      points[3 * std::size_t{v} + 2]));
      original.push_back(v);
      return h;
    };
    const auto handle = [&](std::uint32_t v) {
      const auto found = handles.find(v);
      if (found != handles.end()) {
        return found->second;
      }
      const Vertex h = add(v);
      handles.emplace(v, h);
      return h;
    };
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
      const std::uint32_t* corners = &triangles[t];
      if (!mesh.add_face(handle(corners[0]), handle(corners[1]), handle(corners[2])).is_valid()) {
        // A vertex where two fans meet: this triangle gets copies of its corners, and neither
        // copy moves.
        const Vertex a = add(corners[0]);
        const Vertex b = add(corners[1]);
        const Vertex c = add(corners[2]);
        mesh.add_face(a, b, c);
        copied.insert(copied.end(), corners, corners + 3);
        for (const Vertex v : {a, b, c}) {
          mesh.status(v).set_locked(true);
        }
      }
    }
    // The lookup cannot fail: the attempt to add the face had already made a handle for each of
    // these corners. With the originals locked too, they stay at the same place as their copies.
    for (const std::uint32_t v : copied) {
      mesh.status(handles.at(v)).set_locked(true);
    }
  }
  for (const Vertex v : mesh.vertices()) {
    if (locked[original[static_cast<std::size_t>(v.idx())]]) {
      mesh.status(v).set_locked(true);
    }
  }
  Collapser collapser(mesh, original, probe, maxError, spacing);
  collapser.Run(stop);

  // Collapses only remove vertices: the ones left keep their indices among points.
  std::vector<std::uint32_t> left;
  left.reserve(triangles.size() / 4);
  for (const Mesh::FaceHandle f : mesh.faces()) {
    if (mesh.status(f).deleted()) {
      continue;
    }
    for (const Vertex v : mesh.fv_range(f)) {
      // Copies map back to the same input index as their original, so the fans that were separated
      // join again in the result.
      left.push_back(original[static_cast<std::size_t>(v.idx())]);
    }
  }
  return left;
}

} // namespace LatticeMesh
