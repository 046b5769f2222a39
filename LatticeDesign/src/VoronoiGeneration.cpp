/*
 * Builds a beam lattice from the Voronoi cells, or the Delaunay edges, of Poisson-disk seeds in a
 * box or a solid. Both public builders describe their region as a Domain and pass it to Generate,
 * which samples the seeds, lets CellBeams turn them into welded points and unique beams, cleans
 * the result and then sets the radius. Beams name points by the ids of one PointWelder, so Build
 * must be given the positions of that same welder. For a target density the cleaned lattice is
 * rebuilt and measured at changing radii until it fits.
 */
#include "VoronoiGeneration.h"

#include "BeamUnionVolume.h"
#include "DesignError.h"
#include "LatticeCleaning.h"
#include "LatticeNBModel.h"
#include "MathConstants.h"
#include "ProgressStage.h"

#if defined(LATTICEDESIGN_HAVE_VORO)
#include <voro++.hh>
#endif

#include <algorithm>
#include <cmath>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace LatticeDesign {

namespace {

using Point = std::array<double, 3>;

// Cell vertices closer than this fraction of the smallest spacing are one node.
constexpr double WeldFraction = 1e-8;
// Points within this fraction of the smallest spacing of the surface are on it.
constexpr double SurfaceFraction = 1e-9;

// The comparisons are negated so that NaN, which fails every comparison, is rejected too. Neither
// setting is required: with both absent, Generate takes a radius of 0.05 times the smallest
// spacing.
void CheckSettings(const VoronoiSettings& settings) {
  if (settings.Radius && (!(*settings.Radius > 0.0) || !std::isfinite(*settings.Radius))) {
    throw DesignError("the radius must be a positive finite number");
  }
  if (settings.TargetDensity &&
      (!(*settings.TargetDensity > 0.0) || !(*settings.TargetDensity < 1.0))) {
    std::ostringstream text;
    text << "the target density must lie between 0 and 1, not " << *settings.TargetDensity;
    throw DesignError(text.str());
  }
  if (settings.Radius && settings.TargetDensity) {
    throw DesignError("give a radius or a target density, not both");
  }
}

// Points that lie within a tolerance of each other as one id, in the order first seen.
class PointWelder {
public:
  // The tolerance is also the side of the grid cells, so it must be positive: Cell divides by it.
  explicit PointWelder(double tolerance) : Tolerance(tolerance) {}
  // Two points within the tolerance differ by at most one cell on each axis, so the 27 cells
  // around p hold every candidate. The first match wins, not the nearest, and stored points never
  // move, which keeps chains from creeping: with a tolerance of 1, points at 0, 0.8 and 1.6 on a
  // line give ids 0, 0 and 1, since the third is compared with 0 and not with 0.8.
  std::uint32_t Id(const Point& p) {
    const std::int64_t c[3] = {Cell(p[0]), Cell(p[1]), Cell(p[2])};
    for (std::int64_t dz = -1; dz <= 1; ++dz) {
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
          const auto found = Cells.find(Key(c[0] + dx, c[1] + dy, c[2] + dz));
          if (found == Cells.end()) {
            continue;
          }
          for (const std::uint32_t id : found->second) {
            const Point& q = Points[id];
            const double ex = q[0] - p[0];
            const double ey = q[1] - p[1];
            const double ez = q[2] - p[2];
            if (ex * ex + ey * ey + ez * ez <= Tolerance * Tolerance) {
              return id;
            }
          }
        }
      }
    }
    const auto id = static_cast<std::uint32_t>(Points.size());
    Points.push_back(p);
    Cells[Key(c[0], c[1], c[2])].push_back(id);
    return id;
  }
  const std::vector<Point>& Positions() const { return Points; }

private:
  std::int64_t Cell(double v) const { return static_cast<std::int64_t>(std::floor(v / Tolerance)); }
  static std::uint64_t Key(std::int64_t x, std::int64_t y, std::int64_t z) {
    // Negative cell numbers are fine here: the casts and products wrap around in unsigned
    // arithmetic.
    return (static_cast<std::uint64_t>(x) * 0x9E3779B97F4A7C15ull) ^
           (static_cast<std::uint64_t>(y) * 0xC2B2AE3D27D4EB4Full) ^
           (static_cast<std::uint64_t>(z) * 0x165667B19E3779F9ull);
  }
  double Tolerance;
  std::vector<Point> Points;
  // Hashed cells; a collision only adds candidates, each checked by distance.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> Cells;
};

// Beams between point ids, each pair once, in the order first added.
class BeamSet {
public:
  // The smaller id goes into the key's upper half, so (7, 3) and (3, 7) share one key and the
  // second is ignored. A pair of equal ids, as when welding has collapsed a short piece, adds
  // nothing.
  void Add(std::uint32_t a, std::uint32_t b) {
    if (a == b) {
      return;
    }
    const std::uint64_t key = a < b ? (static_cast<std::uint64_t>(a) << 32) | b
                                    : (static_cast<std::uint64_t>(b) << 32) | a;
    if (Seen.insert(key).second) {
      Pairs.emplace_back(a, b);
    }
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Pairs;

private:
  std::unordered_set<std::uint64_t> Seen;
};

// The pieces of a cell edge: its points from the lower id to the higher (the ends and the
// surface crossings between) and whether each piece between two of them lies inside.
struct EdgePieces {
  std::vector<std::uint32_t> Points;
  std::vector<bool> Inside;
};

// The region to fill. A null Solid means the whole box from Low to High; otherwise Solid is
// borrowed and must outlive the Domain. Volume is what the relative density is measured against.
struct Domain {
  Point Low;
  Point High;
  const MeshSolid* Solid = nullptr;
  double Volume = 0.0;
};

// The parameter t is a fraction of the way from a to b, not a distance, and so are the cuts that
// CellBeams passes in.
Point Along(const Point& a, const Point& b, double t) {
  return {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
}

double Length(const Point& a, const Point& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

#if defined(LATTICEDESIGN_HAVE_VORO)

// The beams of the clipped Voronoi cells (or the Delaunay edges) of the seeds.
BeamSet CellBeams(const Domain& domain, const std::vector<Point>& seeds, double smallest,
                  bool delaunay, PointWelder& welder, LatticeProgress::Interrupter& progress) {
  // A box keeps its container walls in place, and cell edges lying on them become beams. For a
  // solid the walls move out by one spacing, so that cells are cut by the solid's surface and not
  // by its bounding box.
  const double margin = domain.Solid ? smallest : 0.0;
  Point low{};
  Point high{};
  int blocks[3] = {1, 1, 1};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    low[axis] = domain.Low[axis] - margin;
    high[axis] = domain.High[axis] + margin;
    // About five seeds to a block, as voro++ works best.
    const double edge = 1.5 * smallest;
    blocks[axis] = static_cast<int>(std::clamp((high[axis] - low[axis]) / edge, 1.0, 400.0));
  }
  voro::container container(low[0], high[0], low[1], high[1], low[2], high[2], blocks[0], blocks[1],
                            blocks[2], false, false, false, 8);
  std::vector<std::uint32_t> seedIds(seeds.size());
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    container.put(static_cast<int>(i), seeds[i][0], seeds[i][1], seeds[i][2]);
  }
  const double surfaceTolerance = SurfaceFraction * smallest;
  // Points on the surface count as inside, so that rounding does not drop a piece that runs along
  // it.
  const auto inside = [&domain, surfaceTolerance](const Point& p) {
    return domain.Solid == nullptr || domain.Solid->Inside(p) ||
           domain.Solid->Near(p, surfaceTolerance);
  };
  BeamSet beams;
  std::unordered_map<std::uint64_t, EdgePieces> edges;
  // Cuts a cell edge at the surface once and keeps the result, as neighbouring faces and cells
  // share edges. Working from the lower id to the higher gives the same cuts whichever way a face
  // runs. The returned reference stays valid while more edges are added, because an unordered_map
  // does not move its elements.
  const auto piecesOf = [&](std::uint32_t a, std::uint32_t b) -> const EdgePieces& {
    const std::uint32_t lo = std::min(a, b);
    const std::uint32_t hi = std::max(a, b);
    const std::uint64_t key = (static_cast<std::uint64_t>(lo) << 32) | hi;
    auto found = edges.find(key);
    if (found != edges.end()) {
      return found->second;
    }
    EdgePieces pieces;
    // These are copies on purpose: welder.Id below may grow the vector of positions and would
    // leave references dangling.
    const Point pa = welder.Positions()[lo];
    const Point pb = welder.Positions()[hi];
    pieces.Points.push_back(lo);
    std::vector<double> cuts;
    if (domain.Solid != nullptr) {
      cuts = domain.Solid->Crossings(pa, pb, surfaceTolerance);
    }
    for (const double t : cuts) {
      pieces.Points.push_back(welder.Id(Along(pa, pb, t)));
    }
    pieces.Points.push_back(hi);
    // One sample at the middle of each piece decides it, which needs the cuts in rising order.
    // Cuts at 0.3 and 0.8 give three pieces, tested at 0.15, 0.55 and 0.9; Points then holds four
    // ids, one more than Inside.
    std::vector<double> ends{0.0};
    ends.insert(ends.end(), cuts.begin(), cuts.end());
    ends.push_back(1.0);
    for (std::size_t k = 0; k + 1 < ends.size(); ++k) {
      pieces.Inside.push_back(inside(Along(pa, pb, 0.5 * (ends[k] + ends[k + 1]))));
    }
    return edges.emplace(key, std::move(pieces)).first->second;
  };

  voro::voronoicell_neighbor cell;
  voro::c_loop_all loop(container);
  std::vector<double> vertices;
  std::vector<int> faces;
  std::vector<int> neighbours;
  std::vector<std::uint32_t> ids;
  std::uint64_t done = 0;
  if (loop.start()) {
    do {
      if ((done++ & 255u) == 0) {
        progress.checkSteps(done, seeds.size());
      }
      // A false result means that the seed has no cell left, so there is nothing to read from it.
      if (!container.compute_cell(cell, loop)) {
        continue;
      }
      const int seed = loop.pid();
      if (delaunay) {
        cell.neighbors(neighbours);
        for (const int other : neighbours) {
          // Each pair of neighbours is met from both seeds, and taking only the higher id handles
          // it once. This also skips the container walls, which voro++ reports as negative ids.
          if (other <= seed) {
            continue;
          }
          const Point& a = seeds[static_cast<std::size_t>(seed)];
          const Point& b = seeds[static_cast<std::size_t>(other)];
          // Unlike a cell edge, a Delaunay edge is kept whole or not at all. Without crossings it
          // lies on one side of the surface, so its midpoint settles which.
          if (domain.Solid != nullptr &&
              (!domain.Solid->Crossings(a, b, surfaceTolerance).empty() ||
               !inside(Along(a, b, 0.5)))) {
            continue;
          }
          beams.Add(welder.Id(a), welder.Id(b));
        }
        continue;
      }
      double x = 0.0;
      double y = 0.0;
      double z = 0.0;
      loop.pos(x, y, z);
      cell.vertices(x, y, z, vertices);
      cell.face_vertices(faces);
      ids.resize(vertices.size() / 3);
      for (std::size_t v = 0; v < ids.size(); ++v) {
        // Each cell computes its own copy of a shared corner, with slightly different rounding.
        // Welding gives the copies one id, without which adjoining cells would not connect.
        ids[v] = welder.Id({vertices[3 * v], vertices[3 * v + 1], vertices[3 * v + 2]});
      }
      // Each face: its inside pieces are beams, and each exit from the solid is joined to the
      // next entry along the face.
      std::vector<std::uint32_t> loopPoints;
      std::vector<bool> loopInside;
      for (std::size_t f = 0; f < faces.size();) {
        const std::size_t count = static_cast<std::size_t>(faces[f]);
        loopPoints.clear();
        loopInside.clear();
        for (std::size_t k = 0; k < count; ++k) {
          // The faces lie one after another in the array, each as its corner count followed by
          // that many corner indices; the modulo closes the face from its last corner to its
          // first.
          const std::uint32_t a = ids[static_cast<std::size_t>(faces[f + 1 + k])];
          const std::uint32_t b = ids[static_cast<std::size_t>(faces[f + 1 + (k + 1) % count])];
          if (a == b) {
            continue;
          }
          const EdgePieces& pieces = piecesOf(a, b);
          const bool forward = pieces.Points.front() == a;
          const std::size_t n = pieces.Inside.size();
          for (std::size_t p = 0; p < n; ++p) {
            // The stored pieces run from the lower id, so a face that meets the edge the other way
            // reads them backwards. With Points {2, 9, 5} and Inside {true, false}, going from 5
            // to 2 pushes 5 with false, then 9 with true. The final point is left out because the
            // next edge begins with it.
            const std::size_t at = forward ? p : n - 1 - p;
            loopPoints.push_back(forward ? pieces.Points[at] : pieces.Points[at + 1]);
            loopInside.push_back(pieces.Inside[at]);
            if (pieces.Inside[at]) {
              beams.Add(pieces.Points[at], pieces.Points[at + 1]);
            }
          }
        }
        // loopPoints[j] begins piece j; a transition at j lies between pieces j - 1 and j.
        const std::size_t m = loopPoints.size();
        // The walk has to begin at an exit, or a gap that spans the end of the array would be
        // missed. With loopInside {true, false, false, true} the exit is at 1 and the next entry
        // at 3, so points 1 and 3 of the loop are joined, closing the face along the surface. A
        // face wholly inside or wholly outside has no exit, start stays at m and nothing is
        // joined.
        std::size_t start = m;
        for (std::size_t j = 0; j < m; ++j) {
          if (loopInside[(j + m - 1) % m] && !loopInside[j]) {
            start = j;
            break;
          }
        }
        if (start < m) {
          std::uint32_t exit = loopPoints[start];
          bool open = true;
          for (std::size_t step = 1; step <= m; ++step) {
            const std::size_t j = (start + step) % m;
            const bool before = loopInside[(j + m - 1) % m];
            if (!before && loopInside[j] && open) {
              beams.Add(exit, loopPoints[j]);
              open = false;
            } else if (before && !loopInside[j]) {
              exit = loopPoints[j];
              open = true;
            }
          }
        }
        f += 1 + count;
      }
    } while (loop.inc());
  }
  return beams;
}

#endif

std::unique_ptr<LatticeNBModel>
Build(const std::vector<Point>& points,
      const std::vector<std::pair<std::uint32_t, std::uint32_t>>& pairs, double radius) {
  auto lattice = std::make_unique<LatticeNBModel>();
  // UINT32_MAX marks a point without a node yet. Nodes are numbered by first use in a beam, so
  // points that no beam uses are left out: pairs (5, 2) and (2, 9) make points 5, 2 and 9 into
  // nodes 0, 1 and 2.
  std::vector<std::uint32_t> node(points.size(), UINT32_MAX);
  std::uint32_t nextNode = 0;
  std::uint32_t nextBeam = 0;
  for (const auto& pair : pairs) {
    for (const std::uint32_t p : {pair.first, pair.second}) {
      if (node[p] == UINT32_MAX) {
        node[p] = nextNode;
        lattice->AddNode(points[p][0], points[p][1], points[p][2], nextNode++);
      }
    }
    lattice->AddBeam(node[pair.first], node[pair.second], nextBeam++, radius, radius);
  }
  return lattice;
}

VoronoiResult Generate(const Domain& domain, const VoronoiSettings& settings,
                       LatticeProgress::Interrupter& progress) {
  CheckSettings(settings);
#if !defined(LATTICEDESIGN_HAVE_VORO)
  (void)domain;
  (void)progress;
  throw DesignError("this build of the design library has no Voronoi lattices (voro++ was not "
                    "found when it was built)");
#else
  const LatticeProgress::ProgressStage stage(progress, "building a Voronoi lattice");
  const double surfaceTolerance = 1e-9;
  InsideFunction inside;
  if (domain.Solid != nullptr) {
    // Seeds must be clear of the surface, whereas CellBeams accepts points on it.
    inside = [&domain, surfaceTolerance](const Point& p) {
      return domain.Solid->Inside(p) && !domain.Solid->Near(p, surfaceTolerance);
    };
  }
  const std::array<double, 2> range =
      PoissonSpacingRange(domain.Low, domain.High, inside, settings.Seeds);
  const std::vector<Point> seeds =
      SamplePoissonDisk(domain.Low, domain.High, inside, settings.Seeds, progress);
  if (seeds.size() < 2) {
    throw DesignError("the domain holds " + std::to_string(seeds.size()) +
                      " seeds at this spacing, too few for a lattice: lower the spacing");
  }
  const double smallest = range[0];
  PointWelder welder(WeldFraction * smallest);
  const BeamSet beams = CellBeams(domain, seeds, smallest, settings.Delaunay, welder, progress);
  // Only the connections and positions matter at this stage; the radius of 1 does not reach the
  // result, which is built again from points and pairs.
  const auto raw = Build(welder.Positions(), beams.Pairs, 1.0);

  // Dangling struts go, then every part but the largest.
  CleanSettings clean;
  clean.DanglingBeams = CleanSettings::Dangling::Repeatedly;
  const CleanResult dangling = CleanLattice(*raw, clean);
  const auto& pruned = dangling.Lattice;
  int* components = nullptr;
  int* sizes = nullptr;
  const int parts = pruned->GetNbConnectedComponents(components, sizes);
  // The arrays come back through raw pointers, and these owners free them even if a later step
  // throws.
  const std::unique_ptr<int[]> ownComponents(components);
  const std::unique_ptr<int[]> ownSizes(sizes);
  CleanSettings largest;
  // Part sizes are counted after the pruning, so dead ends do not add to them. Sizes of 3, 40 and
  // 7 set the minimum to 40. The test on parts avoids reading the maximum of an empty range.
  largest.MinPartNodes =
      parts > 0 ? static_cast<std::uint32_t>(*std::max_element(sizes, sizes + parts)) : 0;
  const CleanResult loose = CleanLattice(*pruned, largest);
  const auto& kept = loose.Lattice;
  if (kept->NumBeams() == 0) {
    throw DesignError("no strut is left after cleaning: lower the spacing");
  }

  double length = 0.0;
  std::vector<Point> points;
  points.reserve(kept->NumNodes());
  for (auto [v, end] = kept->GetNodes(); v != end; ++v) {
    points.push_back({(*kept)[*v].X, (*kept)[*v].Y, (*kept)[*v].Z});
  }
  std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
  pairs.reserve(kept->NumBeams());
  for (auto [e, end] = kept->GetBeams(); e != end; ++e) {
    const auto ends = kept->GetNodes(*e);
    // The node numbers serve as indices into points, so they must run from 0 in the order in which
    // the loop above visited them.
    pairs.emplace_back(static_cast<std::uint32_t>(ends.first),
                       static_cast<std::uint32_t>(ends.second));
    length += Length(points[ends.first], points[ends.second]);
  }
  double radius = settings.Radius ? *settings.Radius : 0.05 * smallest;
  std::unique_ptr<LatticeNBModel> lattice;
  double solidVolume = 0.0;
  if (settings.TargetDensity) {
    // The struts' volume is pi r^2 times their length, which gives the first radius; the solid's
    // volume (overlaps at the nodes counted once, caps at the ends) then corrects it. The density
    // grows as a power of the radius near 2, so the secant on their logarithms closes in fast.
    const double target = *settings.TargetDensity;
    // For a target of 0.1, a volume of 1 and a total length of 20, this gives about 0.0399. If the
    // measured density is then 0.09, the first correction multiplies the radius by (0.1 /
    // 0.09)^(1/2), about 1.054, to reach 0.0421.
    radius = std::sqrt(target * domain.Volume / (Pi * length));
    double power = 2.0;
    double lastRadius = 0.0;
    double lastDensity = 0.0;
    for (int step = 0; step < 12 && radius <= 0.2 * smallest; ++step) {
      lattice = Build(points, pairs, radius);
      solidVolume = MeasureBeamUnion(*lattice).Volume;
      const double density = solidVolume / domain.Volume;
      if (std::fabs(density / target - 1.0) < 1e-4) {
        break;
      }
      // The secant needs two different measurements, since equal radii would divide by a zero
      // logarithm. Clamping the power keeps one odd measurement from throwing the next radius far
      // off.
      if (lastRadius > 0.0 && lastRadius != radius && lastDensity != density) {
        power =
            std::clamp(std::log(density / lastDensity) / std::log(radius / lastRadius), 0.5, 3.0);
      }
      lastRadius = radius;
      lastDensity = density;
      radius *= std::pow(target / density, 1.0 / power);
      // The radius has just changed, so this lattice no longer matches it. A non-null lattice
      // after the loop therefore means that radius, lattice and solidVolume belong together.
      lattice.reset();
    }
    // Beyond a fifth of the spacing the struts overlap so much that the counted volume says
    // little about the printed one.
    if (radius > 0.2 * smallest) {
      std::ostringstream text;
      text << "a density of " << *settings.TargetDensity << " needs a radius of " << radius
           << ", more than a fifth of the smallest spacing (" << smallest
           << "): lower the density or raise the spacing";
      throw DesignError(text.str());
    }
  }
  VoronoiResult result;
  // If the steps ran out or the radius was set directly, the lattice is built and measured here at
  // the final radius, so the reported density is a measured one and not the target.
  const bool measured = lattice != nullptr;
  result.Lattice = measured ? std::move(lattice) : Build(points, pairs, radius);
  result.Seeds = seeds.size();
  result.Radius = radius;
  result.ReferenceVolume = domain.Volume;
  // Sums the struts as plain cylinders, counting overlaps more than once, unlike SolidVolume.
  result.StrutVolume = Pi * radius * radius * length;
  result.SolidVolume = measured ? solidVolume : MeasureBeamUnion(*result.Lattice).Volume;
  result.RelativeDensity = result.SolidVolume / domain.Volume;
  result.DanglingBeams = dangling.Report.DanglingBeams;
  result.LoosePartNodes = loose.Report.SmallPartNodes;
  return result;
#endif
}

} // namespace

bool HaveVoronoi() {
#if defined(LATTICEDESIGN_HAVE_VORO)
  return true;
#else
  return false;
#endif
}

// Allows 7 nodes and 14 beams for each seed, which comes to 4768 bytes a seed, or about 4.8 MB for
// 1000 seeds.
std::uint64_t EstimateVoronoiBytes(std::uint64_t seeds) {
  // The model (96 bytes a node, 200 a beam), the weld's and the beam set's tables, voro++'s
  // container and the sampler's grid and points.
  return seeds * (7 * (96 + 64) + 14 * (200 + 48) + 128 + 48);
}

// The spacing must be positive. A volume of 100 at a spacing of 2 gives 100 / 8 * 0.75 = 9.375,
// cut to 9, plus 1, so 10; the added 1 keeps small volumes from giving zero.
std::uint64_t EstimateVoronoiSeeds(double volume, double smallestSpacing) {
  return static_cast<std::uint64_t>(volume / (smallestSpacing * smallestSpacing * smallestSpacing) *
                                    0.75) +
         1;
}

VoronoiResult VoronoiInBox(const std::array<double, 3>& low, const std::array<double, 3>& high,
                           const VoronoiSettings& settings,
                           LatticeProgress::Interrupter& progress) {
  Domain domain{low, high, nullptr, 1.0};
  for (std::size_t axis = 0; axis < 3; ++axis) {
    // Testing the difference catches infinite corners as well as finite ones so far apart that the
    // side overflows, and the negated comparison catches NaN.
    if (!(high[axis] > low[axis]) || !std::isfinite(high[axis] - low[axis])) {
      throw DesignError("the box must have low < high on every axis, all finite");
    }
    domain.Volume *= high[axis] - low[axis];
  }
  return Generate(domain, settings, progress);
}

// The volume is taken from the caller and not computed from the mesh. It sets both the first
// radius and the reported density, so it must belong to this solid and use the same units.
VoronoiResult VoronoiInSolid(const MeshSolid& solid, double volume, const VoronoiSettings& settings,
                             LatticeProgress::Interrupter& progress) {
  if (!(volume > 0.0) || !std::isfinite(volume)) {
    throw DesignError("the solid's volume must be a positive finite number");
  }
  const auto box = solid.Box();
  return Generate(Domain{box[0], box[1], &solid, volume}, settings, progress);
}

} // namespace LatticeDesign
