#include "MeshCommand.h"

#include "AtomicOutputFile.h"
#include "FileNames.h"
#include "LatticeFile.h"
#include "LatticeLevelSet.h"
#include "LatticeMeasures.h"
#include "LatticeMeshing.h"
#include "LatticeNBModel.h"
#include "LatticeSummary.h"
#include "MeshError.h"
#include "MeshSvgWriter.h"
#include "ProgressReporter.h"
#include "SolidFile.h"
#include "StageProgress.h"
#include "StlWriting.h"
#include "ThreeMfWriter.h"
#include "ToolError.h"
#include "TriangleMesh.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

// The part a lattice is shaped by, read as fill reads its solid.
LatticeMesh::SurfaceMesh PartOf(const std::string& path) {
  const LatticeDesign::TriangleMesh mesh =
      LatticeJobs::ReadSolidFile(path, "part", [](const std::string& warning) {
        std::cerr << "lattice: warning: " << warning << '\n';
      });
  mesh.Check(path);
  LatticeMesh::SurfaceMesh part;
  part.Points.reserve(3 * mesh.Vertices().size());
  for (const LatticeDesign::TriangleMesh::Point& p : mesh.Vertices()) {
    part.Points.insert(part.Points.end(), {static_cast<float>(p[0]), static_cast<float>(p[1]),
                                           static_cast<float>(p[2])});
  }
  part.Triangles.reserve(3 * mesh.Triangles().size());
  for (const LatticeDesign::TriangleMesh::Triangle& t : mesh.Triangles()) {
    part.Triangles.insert(part.Triangles.end(), t.begin(), t.end());
  }
  return part;
}

LatticeMesh::MeshSettings SettingsOf(const MeshCommand::Options& options) {
  LatticeMesh::MeshSettings settings;
  if (!options.Part.empty() && !options.Skin.empty()) {
    throw ToolError("give the part once: --part clips the lattice, --skin adds a skin too");
  }
  if (!options.Skin.empty() && !(options.SkinThickness > 0.0)) {
    throw ToolError("--skin needs --skin-thickness");
  }
  if (options.Skin.empty() && (options.SkinThickness > 0.0 || options.DrainHoles > 0)) {
    throw ToolError("--skin-thickness and --drain-holes need --skin PART");
  }
  if (options.Untiled && options.TileVoxels > 0) {
    throw ToolError("--tile and --untiled exclude each other");
  }
  if (options.BuildDirection.size() != 3) {
    throw ToolError("--build-direction takes three numbers: x,y,z");
  }
  const std::string& part = options.Skin.empty() ? options.Part : options.Skin;
  if (!part.empty()) {
    settings.Part = PartOf(part);
    settings.SolidVolume = std::fabs(settings.Part.EnclosedVolume());
  }
  settings.SkinThickness = options.Skin.empty() ? 0.0 : options.SkinThickness;
  settings.DrainHoles = options.DrainHoles;
  settings.DrainDiameter = options.DrainDiameter;
  std::copy(options.BuildDirection.begin(), options.BuildDirection.end(), settings.BuildDirection);
  settings.VoxelSize = options.Voxel;
  settings.Adaptivity = options.Adaptivity;
  settings.NodeSpheres = options.NodeSpheres;
  settings.MaxError = options.MaxError;
  settings.MinPieceVolume = options.MinPieceVolume;
  settings.MinVoidVolume = options.MinVoidVolume;
  settings.Tiled = !options.Untiled;
  settings.TileVoxels = options.TileVoxels;
  return settings;
}

LatticeMesh::MeshResult MeshOf(const LatticeNBModel& lattice, const MeshCommand::Options& options) {
  try {
    const LatticeMesh::MeshSettings settings = SettingsOf(options);
    StageProgress progress("mesh");
    return LatticeMesh::MeshLattice(lattice, settings, progress);
  } catch (const LatticeMesh::MeshError& error) {
    throw ToolError(std::string("cannot mesh the lattice: ") + error.what());
  }
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  AtomicOutputFile output(path);
  {
    std::ofstream file(output.TemporaryPath(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    file.flush();
    if (!file) {
      throw ToolError("cannot write " + path + ": " + std::strerror(errno));
    }
  }
  output.Commit();
}

// The same for contents written onto the file as they are made (the 3MF writer streams).
void WriteStreamed(const std::string& path, const std::function<void(std::ostream&)>& contents) {
  AtomicOutputFile output(path);
  {
    std::ofstream file(output.TemporaryPath(), std::ios::binary | std::ios::trunc);
    contents(file);
    file.flush();
    if (!file) {
      throw ToolError("cannot write " + path + ": " + std::strerror(errno));
    }
  }
  output.Commit();
}

// The mesh's figures beside the lattice's one relative density: its solid (the round cones,
// overlaps counted once) over the part's volume where the mesh is clipped to a part, else over
// the node box; the meshed volume over the same reference should come close to it.
std::string Figures(const LatticeMesh::MeshReport& report,
                    const LatticeDesign::LatticeMeasures& measures, bool againstPart) {
  const double reference = againstPart ? report.ReferenceVolume : measures.ReferenceVolume;
  const double density = againstPart ? measures.SolidVolume / reference : measures.RelativeDensity;
  std::ostringstream text;
  text.precision(6);
  text << "voxel " << report.VoxelSize << ", volume " << report.Volume << ", surface area "
       << report.Area << ", relative density " << density << " of the "
       << (againstPart ? "part" : "node box") << "'s " << reference << " (meshed "
       << report.Volume / reference << ")";
  return text.str();
}

void WarnUnlessSound(const LatticeMesh::MeshReport& report) {
  for (const std::string& warning : report.Warnings()) {
    std::cerr << "lattice: warning: " << warning << '\n';
  }
}

// The shells dropped and the decimation's bound, when there are any.
std::string Cleaning(const LatticeMesh::MeshReport& report) {
  std::ostringstream text;
  text.precision(4);
  text << "  " << report.ExtractedTriangles << " triangles extracted";
  if (report.Tiles > 1) {
    text << " in " << report.Tiles << " tiles of " << report.TileVoxels << " voxels ("
         << report.ConcurrentTiles << " at a time)";
  }
  if (report.MaxError > 0.0) {
    text << ", decimated within " << report.MaxError << " of the surface (largest distance "
         << report.MeasuredError << ")";
  }
  if (report.BalanceShift > 0.0) {
    text << ", then vertices moved by up to " << report.BalanceShift
         << " along their normals to balance the volume";
  }
  if (report.DroppedPieces > 0) {
    text << "; dropped " << report.DroppedPieces << " separate pieces under the smallest volume ("
         << report.DroppedPieceVolume << " in all)";
  }
  if (report.FilledVoids > 0) {
    text << "; filled " << report.FilledVoids << " enclosed voids under the smallest volume ("
         << report.FilledVoidVolume << " in all)";
  }
  for (const double volume : report.Voids) {
    text << "\n  enclosed void of volume " << volume;
  }
  return text.str();
}

} // namespace

void MeshCommand::AddTileOptions(CLI::App& command, Options& options) {
  command
      .add_option("--tile", options.TileVoxels,
                  "Edge of a tile in voxels, a multiple of 8 (default: the largest that fits the "
                  "memory limit and keeps the threads busy)")
      ->check(CLI::Range(16u, 1u << 30));
  command.add_flag("--untiled", options.Untiled,
                   "Build and mesh the whole field at once instead of in tiles");
}

void MeshCommand::Mesh(const std::string& input, const std::string& output, const Options& options,
                       std::ostream& out) {
  const std::string extension = FileNames::LoweredExtension(output);
  if (extension != "stl" && extension != "3mf" && extension != "svg") {
    throw ToolError("cannot tell the mesh format of " + output + ": use .stl, .3mf or .svg");
  }
  if (options.BeamLattice && extension != "3mf") {
    throw ToolError("--beam-lattice needs a .3mf output");
  }
  FileNames::RefuseOutputOverInput(output, {input});
  const std::unique_ptr<LatticeNBModel> lattice = LatticeFile::Load(input);
  const auto [mesh, report] = MeshOf(*lattice, options);

  ProgressReporter writing("writing " + output, 0, report.Triangles >= 5000000);
  std::string kind;
  std::uint64_t leftOut = 0;
  if (extension == "stl") {
    try {
      WriteBytes(output, LatticeMesh::BinaryStlBytes(mesh, "lattice mesh, binary STL"));
    } catch (const LatticeMesh::MeshError& error) {
      throw ToolError("cannot write " + output + ": " + error.what());
    }
    kind = "binary STL";
  } else if (extension == "svg") {
    MeshSvgWriter::Settings picture;
    std::ostringstream caption;
    caption.precision(4);
    caption << input << ": " << lattice->NumBeams() << " beams meshed at voxel " << report.VoxelSize
            << ", " << report.Triangles << " triangles";
    picture.Caption.push_back(caption.str());
    picture.Caption.push_back(report.Check.Describe());
    std::ostringstream text;
    MeshSvgWriter::Write(mesh, picture, text);
    const std::string svg = text.str();
    WriteBytes(output, std::vector<std::uint8_t>(svg.begin(), svg.end()));
    kind = "SVG picture of the mesh";
  } else if (!options.BeamLattice) {
    WriteStreamed(output, [&](std::ostream& file) {
      LatticeProgress::Interrupter quiet;
      LatticeThreeMf::WriteMesh(mesh.Points, mesh.Triangles, file, quiet);
    });
    kind = "3MF mesh";
  } else {
    WriteStreamed(output, [&](std::ostream& file) {
      LatticeProgress::Interrupter quiet;
      leftOut =
          LatticeThreeMf::WriteLatticeWithMesh(*lattice, mesh.Points, mesh.Triangles, file, quiet)
              .LeftOutBeams;
    });
    kind = "3MF beam lattice with its mesh";
  }
  writing.Finish();
  out << "wrote " << output << ": " << kind << ", " << report.Triangles << " triangles, "
      << report.Check.Describe() << "\n  "
      << Figures(report, LatticeDesign::MeasureLattice(*lattice),
                 !options.Part.empty() || !options.Skin.empty())
      << '\n'
      << Cleaning(report) << '\n';
  if (leftOut > 0) {
    std::cerr << "lattice: warning: " << leftOut
              << " beams with both ends at one node were left out of the beam lattice (3MF "
                 "cannot hold them); the mesh has them\n";
  }
  WarnUnlessSound(report);
}

void MeshCommand::Info(const std::string& input, bool json, const Options& options,
                       std::ostream& out) {
  const std::unique_ptr<LatticeNBModel> lattice = LatticeFile::Load(input);
  const LatticeSummary summary = LatticeSummary::Of(*lattice);
  const LatticeMesh::MeshReport report = MeshOf(*lattice, options).Report;
  const LatticeDesign::LatticeMeasures measures = LatticeDesign::MeasureLattice(*lattice);
  if (json) {
    nlohmann::ordered_json document;
    document["file"] = input;
    document.update(summary.ToJson());
    nlohmann::ordered_json mesh;
    mesh["voxel"] = report.VoxelSize;
    mesh["triangles"] = report.Triangles;
    mesh["volume"] = report.Volume;
    mesh["surface_area"] = report.Area;
    // The one relative density (the lattice's solid over the node box), and the meshed volume
    // over the same box.
    mesh["reference_volume"] = measures.ReferenceVolume;
    mesh["solid_volume"] = measures.SolidVolume;
    mesh["relative_density"] = measures.RelativeDensity;
    mesh["meshed_density"] = report.Volume / measures.ReferenceVolume;
    mesh["closed_manifold"] = report.Check.IsClosedManifold();
    mesh["shells"] = report.Check.Shells;
    document["mesh"] = mesh;
    out << document.dump(2) << '\n';
  } else {
    summary.Print(out, input);
    out << "meshed: " << report.Triangles << " triangles, " << report.Check.Describe() << "\n  "
        << Figures(report, measures, false) << '\n';
  }
  WarnUnlessSound(report);
}
