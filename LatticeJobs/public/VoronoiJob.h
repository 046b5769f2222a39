// The voronoi job: a stochastic lattice along the edges of the Voronoi cells (or the Delaunay
// tetrahedra) of Poisson-disk seeds in a solid or a box, within the memory budget.
#ifndef LATTICEJOBS_VORONOIJOB_H
#define LATTICEJOBS_VORONOIJOB_H

#include "LatticeJobsExport.h"

#include "Interrupter.h"
#include "LatticeNBModel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace LatticeJobs {

struct VoronoiOptions {
  // The solid (.stl or .3mf), or else the box X0 Y0 Z0 X1 Y1 Z1: one of the two.
  std::string Solid;
  std::vector<double> Box;
  // The distance between seeds, or else (when not empty) an expression of x, y, z and d, the
  // depth below the solid's surface.
  double Spacing = 1.0;
  std::string SpacingExpression;
  // The same seed gives the same lattice.
  std::uint64_t Seed = 1;
  // The relative density to solve the radius for, or the radius; neither: 5 % of the smallest
  // spacing.
  std::optional<double> Density;
  std::optional<double> Radius;
  // Beams along the edges of the seeds' Delaunay tetrahedra instead.
  bool Delaunay = false;
  // The lattice file RunVoronoi writes.
  std::string Output;
};

struct VoronoiReport {
  std::string Output;
  // The solid's file, empty for a box.
  std::string Solid;
  // Lines for the host to warn with, each naming the file: what the solid's reader passed over.
  std::vector<std::string> Warnings;
  bool Delaunay = false;
  std::uint64_t Seeds = 0;
  std::uint64_t Nodes = 0;
  std::uint64_t Beams = 0;
  double Radius = 0.0;
  // The volume the density is taken against (the solid's or the box's), the struts' and the
  // lattice's solid volume, and the relative density.
  double ReferenceVolume = 0.0;
  double StrutVolume = 0.0;
  double SolidVolume = 0.0;
  double RelativeDensity = 0.0;
  // What cleaning removed.
  std::uint64_t DanglingBeams = 0;
  std::uint64_t LoosePartNodes = 0;
};

struct VoronoiBuilt {
  std::unique_ptr<LatticeNBModel> Lattice;
  VoronoiReport Report;
};

// Reads the solid, plans the seeds' memory (refused with the figure when the budget cannot
// hold it) and builds (Output is not written). Throws JobError for options that do not go
// together or are out of range. Progress: the library's stages.
LATTICEJOBS_API VoronoiBuilt BuildVoronoi(const VoronoiOptions& options,
                                          LatticeProgress::Interrupter& progress);

// Builds and saves to Output.
LATTICEJOBS_API VoronoiReport RunVoronoi(const VoronoiOptions& options,
                                         LatticeProgress::Interrupter& progress);

} // namespace LatticeJobs

#endif
