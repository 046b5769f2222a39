/*
 * Builds lattices with known geometry and judges meshes by means independent of the mesh library.
 * One part makes a block of bcc cells and estimates the volume of a lattice's beams by sampling
 * points. Another writes a mesh to a temporary STL file, runs admesh on it, parses the printed
 * figures into a report and turns that report into the first figure that is wrong. Failures along
 * that path travel in the report's text, so a test only compares the final string with an empty
 * one.
 */
#include "MeshFixtures.h"

#include "LatticeMeshing.h"
#include "MeshError.h"
#include "StlWriting.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

namespace MeshFixtures {

std::unique_ptr<LatticeNBModel> BccBlock(int n, double radius) {
  auto lattice = std::make_unique<LatticeNBModel>();
  // Numbers the (n + 1)^3 corners with i running fastest: for n = 2, corner (1, 0, 2) is (2 * 3 +
  // 0) * 3 + 1 = 19. Neighbouring cells get the same number for a shared corner, which is what
  // joins them.
  const auto corner = [n](int i, int j, int k) {
    return static_cast<std::uint32_t>((k * (n + 1) + j) * (n + 1) + i);
  };
  for (int k = 0; k <= n; ++k) {
    for (int j = 0; j <= n; ++j) {
      for (int i = 0; i <= n; ++i) {
        lattice->AddNode(i, j, k, corner(i, j, k));
      }
    }
  }
  // Centres are numbered after the last corner, so the ids never collide: for n = 2 the corners
  // end at 26 and the centres start at 27.
  std::uint32_t centre = corner(n, n, n) + 1;
  std::uint32_t beam = 0;
  for (int k = 0; k < n; ++k) {
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i, ++centre) {
        lattice->AddNode(i + 0.5, j + 0.5, k + 0.5, centre);
        for (int c = 0; c < 8; ++c) {
          // The three bits of c choose the corner along i, j and k: c = 5 gives (i + 1, j, k + 1).
          lattice->AddBeam(centre, corner(i + (c & 1), j + (c >> 1 & 1), k + (c >> 2 & 1)), beam++,
                           radius, radius);
        }
      }
    }
  }
  return lattice;
}

namespace {

// A beam with the box around it, ends included, kept so that most points can be turned away
// without a search.
struct Axis {
  std::array<double, 3> A;
  std::array<double, 3> B;
  double RadiusA;
  double RadiusB;
  std::array<double, 3> Low;
  std::array<double, 3> High;
};

// Whether p lies in a ball along the axis: the distance to the ball at t, less its radius, is
// convex in t, so a ternary search finds its least value.
bool Inside(const Axis& axis, const std::array<double, 3>& p) {
  const auto excess = [&](double t) {
    double d2 = 0.0;
    for (int c = 0; c < 3; ++c) {
      const double d = p[c] - (axis.A[c] + t * (axis.B[c] - axis.A[c]));
      d2 += d * d;
    }
    return std::sqrt(d2) - (axis.RadiusA + t * (axis.RadiusB - axis.RadiusA));
  };
  double low = 0.0;
  double high = 1.0;
  // Each step keeps two thirds of the range, so 60 steps narrow it to about 3e-11 of the axis.
  for (int step = 0; step < 60; ++step) {
    const double m1 = low + (high - low) / 3.0;
    const double m2 = high - (high - low) / 3.0;
    // By convexity the least value cannot lie beyond m2 when m1 is lower, nor before m1 otherwise.
    if (excess(m1) < excess(m2)) {
      high = m2;
    } else {
      low = m1;
    }
  }
  // The ends are tried as well, because the middle of the range only approaches 0 or 1 and a point
  // on an end ball's surface could be missed.
  return excess(0.5 * (low + high)) <= 0.0 || excess(0.0) <= 0.0 || excess(1.0) <= 0.0;
}

} // namespace

// Estimates the volume of the beams' union as the box's volume times the share of samples inside.
// Whatever lies outside the lattice's bounding box is not counted.
double MonteCarloVolume(const LatticeNBModel& lattice, int samples) {
  std::vector<Axis> axes;
  LatticeNBModel::edge_iterator e;
  LatticeNBModel::edge_iterator end;
  for (boost::tie(e, end) = lattice.GetBeams(); e != end; ++e) {
    const auto& beam = lattice[*e];
    const auto& a = lattice[lattice.GetNodeFromId(beam.StartId)];
    const auto& b = lattice[lattice.GetNodeFromId(beam.EndId)];
    Axis axis{{a.X, a.Y, a.Z}, {b.X, b.Y, b.Z}, beam.StartRadius, beam.EndRadius, {}, {}};
    // The larger radius is used at both ends, so the box may be loose on a tapered beam but never
    // cuts it.
    const double reach = std::max(beam.StartRadius, beam.EndRadius);
    for (int c = 0; c < 3; ++c) {
      axis.Low[c] = std::min(axis.A[c], axis.B[c]) - reach;
      axis.High[c] = std::max(axis.A[c], axis.B[c]) + reach;
    }
    axes.push_back(axis);
  }
  double low[3];
  double high[3];
  lattice.GetBoundingBox(low, high);
  // One jittered sample per cell of a regular grid over the box: stratified, its error falls
  // much faster than plain random sampling's.
  const int perAxis = std::max(1, static_cast<int>(std::cbrt(static_cast<double>(samples))));
  // A fixed seed makes every run draw the same samples, so a test's outcome does not vary by
  // chance.
  std::mt19937_64 random(20261225);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  long hits = 0;
  for (int i = 0; i < perAxis; ++i) {
    for (int j = 0; j < perAxis; ++j) {
      for (int k = 0; k < perAxis; ++k) {
        const int cell[3] = {i, j, k};
        std::array<double, 3> p{};
        for (int c = 0; c < 3; ++c) {
          p[c] = low[c] + (cell[c] + unit(random)) / perAxis * (high[c] - low[c]);
        }
        for (const Axis& axis : axes) {
          if (p[0] >= axis.Low[0] && p[0] <= axis.High[0] && p[1] >= axis.Low[1] &&
              p[1] <= axis.High[1] && p[2] >= axis.Low[2] && p[2] <= axis.High[2] &&
              Inside(axis, p)) {
            ++hits;
            // One hit is enough: a point where beams overlap counts once, which makes this the
            // union and not the sum.
            break;
          }
        }
      }
    }
  }
  // The samples really taken, not those asked for: 200000 gives 58 per axis, 195112 in all.
  const double cells = static_cast<double>(perAxis) * perAxis * perAxis;
  return (high[0] - low[0]) * (high[1] - low[1]) * (high[2] - low[2]) * static_cast<double>(hits) /
         cells;
}

namespace {

long Field(const std::string& output, const std::string& label) {
  const std::string::size_type at = output.find(label);
  if (at == std::string::npos) {
    // No expected figure is negative, so a label absent from the output shows up as a fault.
    return -1;
  }
  const std::string::size_type colon = output.find(':', at);
  // strtol skips the blanks after the colon and stops at the first character that is no digit, so
  // later figures on the line are ignored.
  return std::strtol(output.c_str() + colon + 1, nullptr, 10);
}

} // namespace

AdmeshReport RunAdmesh(const std::string& admesh, const std::string& stlPath) {
  AdmeshReport report;
  // Error output is merged in, so that a failure to start or read the file also ends up in the
  // report.
  FILE* pipe = popen(("'" + admesh + "' '" + stlPath + "' 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    return report;
  }
  std::array<char, 4096> buffer{};
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    report.Output.append(buffer.data(), got);
  }
  // The output is read to its end first; only a zero exit status counts as a run.
  report.Ran = pclose(pipe) == 0;
  report.Parts = Field(report.Output, "Number of parts");
  // The first figure on the line is the file as read, before any repair.
  report.DisconnectedFacets = Field(report.Output, "Total disconnected facets");
  report.DegenerateFacets = Field(report.Output, "Degenerate facets");
  report.EdgesFixed = Field(report.Output, "Edges fixed");
  report.FacetsReversed = Field(report.Output, "Facets reversed");
  report.BackwardsEdges = Field(report.Output, "Backwards edges");
  const std::string::size_type volume = report.Output.find("Volume   :");
  if (volume != std::string::npos) {
    // The label is 10 characters long, spaces and colon included, so parsing starts right after
    // it.
    report.Volume = std::strtod(report.Output.c_str() + volume + 10, nullptr);
  }
  return report;
}

bool WriteStl(const LatticeMesh::SurfaceMesh& mesh, const std::string& path) {
  const std::vector<std::uint8_t> bytes = LatticeMesh::BinaryStlBytes(mesh, "lattice mesh test");
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // The stream closes on return, before admesh opens the file.
  return file.good();
}

AdmeshReport AdmeshOf(const std::string& admesh, const LatticeMesh::SurfaceMesh& mesh,
                      const std::string& name) {
  AdmeshReport report;
  // CMake's find_program leaves a value ending in NOTFOUND when it finds nothing.
  if (admesh.empty() || admesh.find("NOTFOUND") != std::string::npos) {
    report.Output = "admesh is not installed (bash scripts/install-deps.sh mesh)";
    return report;
  }
  const std::string path = TemporaryPath(name + ".stl");
  if (!WriteStl(mesh, path)) {
    // A failed write may still have created the file.
    std::remove(path.c_str());
    report.Output = "cannot write " + path;
    return report;
  }
  report = RunAdmesh(admesh, path);
  std::remove(path.c_str());
  return report;
}

std::string AdmeshFaults(const AdmeshReport& report) {
  if (!report.Ran) {
    return "admesh did not run: " + report.Output;
  }
  const struct {
    const char* Name;
    long Value;
    long Expected;
  } figures[] = {{"parts", report.Parts, 1},
                 {"disconnected facets", report.DisconnectedFacets, 0},
                 {"degenerate facets", report.DegenerateFacets, 0},
                 {"edges fixed", report.EdgesFixed, 0},
                 {"facets reversed", report.FacetsReversed, 0},
                 {"backwards edges", report.BackwardsEdges, 0}};
  // Stops at the first mismatch and appends the whole output, so the message shows the other
  // figures too.
  for (const auto& figure : figures) {
    if (figure.Value != figure.Expected) {
      return std::string(figure.Name) + ": " + std::to_string(figure.Value) + ", not " +
             std::to_string(figure.Expected) + "\n" + report.Output;
    }
  }
  return "";
}

std::string TemporaryPath(const std::string& name) {
  const char* folder = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. The process id keeps tests running side by side apart; within
  // one process, equal names give the same path.
  return std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/latticemesh-" +
         std::to_string(getpid()) + "-" + name;
}

std::string RefusalOf(const LatticeNBModel& lattice, const LatticeMesh::MeshSettings& settings) {
  try {
    LatticeMesh::MeshLattice(lattice, settings);
  } catch (const LatticeMesh::MeshError& error) {
    return error.what();
  }
  return "";
}

} // namespace MeshFixtures
