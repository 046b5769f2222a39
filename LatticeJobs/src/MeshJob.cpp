/*
 * Turns a lattice and a set of options into a triangle mesh, a report on it and, where an output
 * is named, a file. RunMesh is the whole path: refuse bad options, load the lattice, build the
 * mesh, write it. PlanMesh and BuildMesh both go through SettingsOf and PlanOf, so a plan is
 * worked out the way a build works out its own. One report is filled on the way: building sets the
 * plan, densities and warnings, writing adds the format and path, and TableOf lays it out as named
 * rows.
 */
#include "MeshJob.h"

#include "AvailableMemory.h"
#include "DesignError.h"
#include "JobError.h"
#include "LatticeFileJob.h"
#include "LatticeLevelSet.h"
#include "LatticeMeasures.h"
#include "MeshError.h"
#include "MeshSvgWriter.h"
#include "OutputFile.h"
#include "PartArrays.h"
#include "PathNames.h"
#include "StlWriting.h"
#include "ThreeMfWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>

namespace {

using LatticeJobs::JobError;
using LatticeJobs::MeshOptions;

// Options that do not go together or are out of range, refused before anything is read.
void Refuse(const MeshOptions& options) {
  if (!options.Part.empty() && !options.PartMesh.Triangles.empty()) {
    throw JobError("give the part once: as a file or as triangles");
  }
  // A part counts as given by its file name or by its triangles; points without triangles are no
  // part.
  const bool part = !options.Part.empty() || !options.PartMesh.Triangles.empty();
  // Written as a negated comparison so that NaN is refused too, since NaN >= 0.0 is false;
  // infinity passes that half and is caught by isfinite.
  if (!(options.SkinThickness >= 0.0) || !std::isfinite(options.SkinThickness)) {
    throw JobError("the skin's thickness must be a finite length of at least 0");
  }
  if (options.SkinThickness > 0.0 && !part) {
    throw JobError("a skin and its drain holes need the part they line");
  }
  if (options.DrainHoles < 0 || options.DrainHoles > 1000) {
    throw JobError("drain holes must number 0 to 1000");
  }
  // The thickness is known to be finite and not negative by now, so this refuses holes with a
  // thickness of exactly 0.
  if (options.DrainHoles > 0 && !(options.SkinThickness > 0.0)) {
    throw JobError("drain holes need a skin: give the part and the skin's thickness");
  }
  if (!options.Tiled && options.TileVoxels > 0) {
    throw JobError("a tile's edge is given for meshing in tiles, not the whole field at once");
  }
  // No volume at all is fine, as SettingsOf then measures the part; a volume that is given must be
  // usable as a divisor for the densities.
  if (options.PartVolume && !(*options.PartVolume > 0.0 && std::isfinite(*options.PartVolume))) {
    throw JobError("the part's volume must be a finite volume above 0");
  }
  // An empty output is allowed: the mesh is then built and reported without being written.
  if (!options.Output.empty()) {
    const std::string extension = LatticeJobs::PathNames::LoweredExtension(options.Output);
    if (extension != "stl" && extension != "3mf" && extension != "svg") {
      throw JobError("cannot tell the mesh format of " + options.Output +
                     ": use .stl, .3mf or .svg");
    }
    // WriteMesh looks at BeamLattice only for 3mf, so without this refusal an .stl or .svg would
    // silently come out without its beams.
    if (options.BeamLattice && extension != "3mf") {
      throw JobError("a beam lattice with its mesh is written as .3mf, not ." + extension);
    }
  }
}

// The mesher's settings for options, the part read; warnings gathers the part reader's lines.
LatticeMesh::MeshSettings SettingsOf(const MeshOptions& options,
                                     std::vector<std::string>& warnings) {
  // Checked here as well as in RunMesh, because PlanMesh and BuildMesh can be called without it.
  Refuse(options);
  LatticeMesh::MeshSettings settings;
  if (!options.Part.empty()) {
    LatticeJobs::PartArrays part = LatticeJobs::ReadPartArrays(options.Part, warnings);
    settings.Part.Points = std::move(part.Points);
    settings.Part.Triangles = std::move(part.Triangles);
  } else {
    settings.Part = options.PartMesh;
  }
  // A volume the caller gives wins over the measured one. The measured one loses its sign, so
  // triangles that enclose a negative volume still give a positive figure. With neither,
  // SolidVolume keeps its default, and BuildMesh tells the cases apart by whether it is above 0.
  if (options.PartVolume) {
    settings.SolidVolume = *options.PartVolume;
  } else if (!settings.Part.Triangles.empty()) {
    settings.SolidVolume = std::fabs(settings.Part.EnclosedVolume());
  }
  settings.SkinThickness = options.SkinThickness;
  settings.DrainHoles = options.DrainHoles;
  settings.DrainDiameter = options.DrainDiameter;
  std::copy(options.BuildDirection.begin(), options.BuildDirection.end(), settings.BuildDirection);
  settings.VoxelSize = options.Voxel;
  settings.HalfWidth = options.HalfWidth;
  settings.Adaptivity = options.Adaptivity;
  settings.NodeSpheres = options.NodeSpheres;
  settings.MaxError = options.MaxError;
  settings.MinPieceVolume = options.MinPieceVolume;
  settings.MinVoidVolume = options.MinVoidVolume;
  settings.Tiled = options.Tiled;
  settings.TileVoxels = options.TileVoxels;
  const std::uint64_t budget = LatticeMemory::AvailableBytes();
  // The caller can lower the budget but not raise it: a limit of 8 GB with 4 GB available gives 4
  // GB, a limit of 2 GB gives 2 GB, and 0 means no limit beyond what is available.
  settings.MemoryLimit = options.MemoryLimit > 0 ? std::min(options.MemoryLimit, budget) : budget;
  return settings;
}

// Sizes the job from settings already resolved by SettingsOf. The byte estimate uses the voxel
// size worked out just before it, so the two figures belong together, and the budget is the limit
// after capping, not the one asked for.
LatticeJobs::MeshPlan PlanOf(const LatticeNBModel& lattice,
                             const LatticeMesh::MeshSettings& settings) {
  LatticeJobs::MeshPlan plan;
  plan.Nodes = static_cast<std::uint64_t>(lattice.NumNodes());
  plan.Beams = static_cast<std::uint64_t>(lattice.NumBeams());
  plan.VoxelSize = LatticeMesh::LatticeLevelSet::VoxelSizeFor(lattice, settings);
  plan.UntiledBytes =
      LatticeMesh::LatticeLevelSet::EstimateBytes(lattice, plan.VoxelSize, settings);
  plan.BudgetBytes = settings.MemoryLimit;
  return plan;
}

// The library errors of meshing as the job's one line.
template <class Work>
auto Guarded(Work&& work) -> decltype(work()) {
  // Only these two library errors are reworded as a JobError. Others, such as a JobError from
  // Refuse or a failed allocation, pass through unchanged.
  try {
    return work();
  } catch (const LatticeMesh::MeshError& error) {
    throw JobError(std::string("cannot mesh the lattice: ") + error.what());
  } catch (const LatticeDesign::DesignError& error) {
    throw JobError(error.what());
  }
}

// The first line under the SVG picture. Precision 4 means significant digits and touches only
// floating values: a voxel of 0.123456 reads 0.1235, while the beam count is printed in full.
std::string CaptionOf(const LatticeNBModel& lattice, const LatticeJobs::MeshReport& report) {
  std::ostringstream caption;
  caption.precision(4);
  caption << (report.Input.empty() ? std::string("lattice") : report.Input) << ": "
          << lattice.NumBeams() << " beams meshed at voxel " << report.Mesher.VoxelSize << ", "
          << report.Mesher.Triangles << " triangles";
  return caption.str();
}

// Writes what contents puts on a stream as the file at path, whole or not at all.
template <class Contents>
void WriteStreamed(const std::string& path, Contents&& contents) {
  LatticeJobs::OutputFile output(path);
  {
    // This opens the temporary file by its path, beside the descriptor output itself holds. The
    // block closes the stream before Commit syncs and renames the file.
    std::ofstream file(output.TemporaryPath(), std::ios::binary | std::ios::trunc);
    contents(file);
    // Buffered bytes may fail only when they are flushed, so the state is tested after that. A
    // throw here or in contents destroys output uncommitted, and whatever stood at path stays as
    // it was.
    file.flush();
    if (!file) {
      throw JobError("cannot write " + path);
    }
  }
  output.Commit();
}

} // namespace

namespace LatticeJobs {

MeshPlan PlanMesh(const LatticeNBModel& lattice, const MeshOptions& options) {
  return Guarded([&] {
    // The plan returned does not carry these lines; a build from the same options gathers them in
    // its report.
    std::vector<std::string> warnings;
    return PlanOf(lattice, SettingsOf(options, warnings));
  });
}

MeshedLattice BuildMesh(const LatticeNBModel& lattice, const MeshOptions& options,
                        LatticeProgress::Interrupter& progress) {
  return Guarded([&] {
    MeshedLattice meshed;
    MeshReport& report = meshed.Report;
    report.Input = options.Input;
    const LatticeMesh::MeshSettings settings = SettingsOf(options, report.Warnings);
    // Planned from the very settings the mesher gets, so the budget reported is the limit it was
    // handed.
    report.Plan = PlanOf(lattice, settings);
    LatticeMesh::MeshResult result = LatticeMesh::MeshLattice(lattice, settings, progress);
    meshed.Mesh = std::move(result.Mesh);
    report.Mesher = std::move(result.Report);
    // The one relative density, over the part's volume where there is a part.
    report.AgainstPart = settings.SolidVolume > 0.0;
    // Without a part the measure gets no volume and picks its own reference, which TableOf calls
    // the node box.
    const LatticeDesign::LatticeMeasures measures = LatticeDesign::MeasureLattice(
        lattice, report.AgainstPart ? std::optional<double>(settings.SolidVolume) : std::nullopt);
    // The measure does not check; a stop asked for while it ran is honoured here.
    progress.check();
    report.ReferenceVolume = measures.ReferenceVolume;
    report.SolidVolume = measures.SolidVolume;
    report.RelativeDensity = measures.RelativeDensity;
    // Divided by the same reference as RelativeDensity, so the two can be compared: a mesh of
    // volume 30 against a reference of 120 gives 0.25.
    report.MeshedDensity = report.Mesher.Volume / measures.ReferenceVolume;
    const std::vector<std::string> sound = report.Mesher.Warnings();
    // The mesher's warnings follow those of the part reader; RunMesh later puts the loader's in
    // front of both.
    report.Warnings.insert(report.Warnings.end(), sound.begin(), sound.end());
    return meshed;
  });
}

// Writes the mesh in the format that the extension of path names, which need not be
// options.Output, and completes the report inside meshed. The progress stage opened here is closed
// on success and on failure alike.
void WriteMesh(const LatticeNBModel& lattice, MeshedLattice& meshed, const std::string& path,
               const MeshOptions& options, LatticeProgress::Interrupter& progress) {
  MeshReport& report = meshed.Report;
  const LatticeMesh::SurfaceMesh& mesh = meshed.Mesh;
  const std::string extension = PathNames::LoweredExtension(path);
  progress.start(("writing " + path).c_str());
  try {
    if (extension == "stl") {
      // The whole file is made in memory first, so an error from the STL library comes before
      // anything at path is touched. The picture below is handled the same way, while 3MF is
      // streamed into a temporary file.
      const std::vector<std::uint8_t> bytes =
          Guarded([&] { return LatticeMesh::BinaryStlBytes(mesh, options.StlHeader); });
      OutputFile::WriteBytes(path, bytes.data(), bytes.size());
      report.Format = "binary STL";
    } else if (extension == "svg") {
      MeshSvgWriter::Settings picture;
      picture.Caption.push_back(CaptionOf(lattice, report));
      picture.Caption.push_back(report.Mesher.Check.Describe());
      std::ostringstream text;
      MeshSvgWriter::Write(mesh, picture, text);
      const std::string svg = text.str();
      OutputFile::WriteBytes(path, svg.data(), svg.size());
      report.Format = "SVG picture of the mesh";
    } else if (extension == "3mf" && !options.BeamLattice) {
      WriteStreamed(path, [&](std::ostream& file) {
        LatticeThreeMf::WriteMesh(mesh.Points, mesh.Triangles, file, progress);
      });
      report.Format = "3MF mesh";
    } else if (extension == "3mf") {
      WriteStreamed(path, [&](std::ostream& file) {
        report.LeftOutBeams = LatticeThreeMf::WriteLatticeWithMesh(lattice, mesh.Points,
                                                                   mesh.Triangles, file, progress)
                                  .LeftOutBeams;
      });
      report.Format = "3MF beam lattice with its mesh";
      // Counted while the file was being written, so the warning can only be added after
      // WriteStreamed has returned.
      if (report.LeftOutBeams > 0) {
        report.Warnings.push_back(std::to_string(report.LeftOutBeams) +
                                  " beams with both ends at one node were left out of the beam "
                                  "lattice (3MF cannot hold them); the mesh has them");
      }
    } else {
      // Reached when a caller passes a path that Refuse did not see, as Refuse checks only
      // options.Output.
      throw JobError("cannot tell the mesh format of " + path + ": use .stl, .3mf or .svg");
    }
  } catch (...) {
    // Ends the stage for any exception, a requested stop included, then passes the same exception
    // on.
    progress.end();
    throw;
  }
  progress.end();
  // Set last, so a write that failed does not leave its path in the report.
  report.Output = path;
}

MeshReport RunMesh(const MeshOptions& options, LatticeProgress::Interrupter& progress) {
  // BuildMesh refuses the same options, but only after the lattice has been loaded; checking here
  // and comparing the paths first lets a bad request fail before any reading.
  Refuse(options);
  if (!options.Output.empty()) {
    PathNames::RefuseOutputOverInput(options.Output, {options.Input, options.Part});
  }
  const LoadedLattice loaded = LoadLattice(options.Input, progress);
  MeshedLattice meshed = BuildMesh(*loaded.Lattice, options, progress);
  // Inserted at the front, so the warnings read in the order of the work: lattice, part, mesher,
  // and then whatever writing adds.
  meshed.Report.Warnings.insert(meshed.Report.Warnings.begin(), loaded.Warnings.begin(),
                                loaded.Warnings.end());
  if (!options.Output.empty()) {
    WriteMesh(*loaded.Lattice, meshed, options.Output, options, progress);
  }
  return meshed.Report;
}

// Each row is a name, a value and a third text that is empty except for "voxel" and "area": there
// it names the row whose value is repeated, so both rows of a pair must be fed from the same
// field.
ReportTable TableOf(const MeshReport& r) {
  const LatticeMesh::MeshReport& m = r.Mesher;
  return {{"input", r.Input, ""},
          {"output", r.Output, ""},
          {"format", r.Format, ""},
          {"nodes", r.Plan.Nodes, ""},
          {"beams", r.Plan.Beams, ""},
          {"voxel_size", m.VoxelSize, ""},
          {"voxel", m.VoxelSize, "voxel_size"},
          {"estimated_bytes", m.EstimatedBytes, ""},
          {"untiled_bytes", r.Plan.UntiledBytes, ""},
          {"budget_bytes", r.Plan.BudgetBytes, ""},
          {"active_voxels", m.ActiveVoxels, ""},
          {"field_bytes", m.FieldBytes, ""},
          {"tiles", m.Tiles, ""},
          {"tile_voxels", static_cast<std::uint64_t>(m.TileVoxels), ""},
          {"concurrent_tiles", static_cast<std::uint64_t>(m.ConcurrentTiles), ""},
          {"triangles", m.Triangles, ""},
          {"extracted_triangles", m.ExtractedTriangles, ""},
          {"volume", m.Volume, ""},
          {"surface_area", m.Area, ""},
          {"area", m.Area, "surface_area"},
          {"density_reference", std::string(r.AgainstPart ? "part" : "node box"), ""},
          {"reference_volume", r.ReferenceVolume, ""},
          {"solid_volume", r.SolidVolume, ""},
          {"relative_density", r.RelativeDensity, ""},
          {"meshed_density", r.MeshedDensity, ""},
          {"closed_manifold", m.Check.IsClosedManifold(), ""},
          {"check", m.Check.Describe(), ""},
          {"shells", static_cast<std::uint64_t>(m.Check.Shells), ""},
          {"adaptivity", m.Adaptivity, ""},
          {"max_error", m.MaxError, ""},
          {"measured_error", m.MeasuredError, ""},
          {"balance_shift", m.BalanceShift, ""},
          {"dropped_pieces", m.DroppedPieces, ""},
          {"dropped_piece_volume", m.DroppedPieceVolume, ""},
          {"filled_voids", m.FilledVoids, ""},
          {"filled_void_volume", m.FilledVoidVolume, ""},
          {"voids", m.Voids, ""},
          {"left_out_beams", r.LeftOutBeams, ""},
          {"warnings", r.Warnings, ""}};
}

} // namespace LatticeJobs
