/*
 * Opens a 3MF package from memory and offers its meshes and their placements in the build. The
 * constructor first drops references to missing parts, then takes a census that refuses a package
 * too large for memory, and only then lets lib3mf read it. Placements come from the census,
 * matched by object id to the mesh handles lib3mf lists. Mesh data is copied out of lib3mf on
 * first request by MeshAt and kept. The private Lib3mf struct owns the handles, the copied meshes
 * and the bytes lib3mf reads from.
 */
#include "PackageContents.h"

#include "AvailableMemory.h"
#include "Lib3mfCalls.h"
#include "MemoryCosts.h"
#include "ThreeMfError.h"
#include "ThreeMfRelationships.h"
#include "ZipArchive.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <unordered_map>

namespace LatticeThreeMf {

namespace {

// Past this many build items and components, lib3mf is given the package without them: it
// registers each in a list that it searches whole, which takes seconds for some ten thousand.
// The placements come from the census either way.
constexpr std::uint64_t ManyPlacingElements = 256;

// The package's census, after refusing what would not fit when read for use.
ThreeMfCensus CheckedCensus(const std::vector<std::uint8_t>& package, const std::string& name,
                            PackageContents::Use use) {
  ThreeMfCensus census;
  try {
    // The census knows only bytes, so its errors are thrown again with the package's name in
    // front.
    census = ThreeMfCensus::Of(package.data(), package.size());
  } catch (const ThreeMfError& error) {
    throw ThreeMfError(name + ": not a readable 3MF file (" + error.what() + ")");
  }
  const bool solid = use == PackageContents::Use::Solid;
  const std::string counts = std::to_string(census.Vertices) + " vertices, " +
                             std::to_string(census.Beams) + " beams, " +
                             std::to_string(census.Triangles) + " triangles";
  // An incomplete census has only partial counts, which would make the memory check below too low,
  // so it is refused here.
  if (!census.Complete) {
    throw ThreeMfError(name + " (counted so far: " + counts + ") needs more than the " +
                       LatticeMemory::BytesText(LatticeMemory::AvailableBytes()) +
                       " of memory available");
  }
  // The figure follows the use: placed triangles for Solid, otherwise placed vertices and beams
  // together. It can be far above the plain counts, as a mesh counts once for each placement.
  const std::string placed =
      std::to_string(solid ? census.PlacedTriangles : census.PlacedVertices + census.PlacedBeams);
  // The package's own size is added because its bytes stay held while lib3mf reads them.
  LatticeMemory::Require(LatticeMemory::Plus(package.size(), solid ? census.SolidMemoryNeeded()
                                                                   : census.MemoryNeeded()),
                         name + " (" + counts + "; " + placed +
                             (solid ? " triangles as the build places them)"
                                    : " nodes and beams as the build places them)"));
  return census;
}

// The package without its build items and components (the census holds them), for lib3mf to
// read the mesh objects alone; the package unchanged where its archive is not one this library
// rebuilds (lib3mf then reads it all).
std::vector<std::uint8_t> WithoutPlacing(std::vector<std::uint8_t> package,
                                         const ThreeMfCensus& census, const std::string& name) {
  const std::vector<ZipEntry> entries = ZipEntriesOf(package);
  if (entries.empty()) {
    return package;
  }
  // The model parts are held inflated once more while they are cut.
  LatticeMemory::Require(LatticeMemory::Plus(LatticeMemory::Times(package.size(), 2),
                                             LatticeMemory::Times(census.ModelBytes, 2)),
                         "reading the build of " + name);
  // Takes only the entries that have something to cut, keyed by entry name.
  std::map<std::string, std::string> replaced;
  for (const ZipEntry& entry : entries) {
    const auto ranges = census.PlacingRanges.find(entry.Name);
    if (ranges == census.PlacingRanges.end() || ranges->second.empty()) {
      continue;
    }
    const std::string text = ZipContents(package, entry, census.ModelBytes);
    // From here on, an entry that cannot be cut gives back the whole package, even if earlier
    // entries were cut already: the cuts are applied together in ZipRebuilt or not at all.
    if (text.empty()) {
      return package;
    }
    std::string kept;
    kept.reserve(text.size());
    // Copies what lies between the ranges. With 50 bytes and ranges 10 to 20 and 30 to 40 (ends
    // excluded), it keeps 0 to 9, 20 to 29 and, after the loop, 40 to 49.
    std::uint64_t at = 0;
    for (const auto& [first, last] : ranges->second) {
      // Ranges must be ascending, must not overlap and must end within the text. Without this
      // check first - at could wrap around to a huge length.
      if (first < at || last > text.size()) {
        return package;
      }
      kept.append(text, at, first - at);
      at = last;
    }
    kept.append(text, at, std::string::npos);
    replaced.emplace(entry.Name, std::move(kept));
  }
  return ZipRebuilt(package, entries, replaced);
}

// A lib3mf handle released when it goes out of scope.
class Handle {
public:
  Handle() = default;
  ~Handle() {
    if (Instance != nullptr) {
      NMR::lib3mf_release(Instance);
    }
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  NMR::PLib3MFBase** Out() { return &Instance; }
  NMR::PLib3MFBase* Get() const { return Instance; }

private:
  NMR::PLib3MFBase* Instance = nullptr;
};

} // namespace

// lib3mf's model and its mesh objects, and the meshes read from them so far.
struct PackageContents::Lib3mf {
  // Meshes are released before their model. This body runs before the members are destroyed, so
  // Bytes outlives everything in lib3mf that may refer to it.
  ~Lib3mf() {
    for (NMR::PLib3MFBase* mesh : Meshes) {
      NMR::lib3mf_release(mesh);
    }
    if (Model != nullptr) {
      NMR::lib3mf_release(Model);
    }
  }
  NMR::PLib3MFBase* Model = nullptr;
  std::vector<NMR::PLib3MFBase*> Meshes;
  // One slot for each entry of Meshes, null until MeshAt fills it.
  std::vector<std::unique_ptr<PackageContents::Mesh>> Read;
  // The bytes lib3mf read from, which it may still refer to.
  std::vector<std::uint8_t> Bytes;
};

// Model is built in the initializer list, so if a later step throws, its destructor still releases
// the handles gathered so far.
PackageContents::PackageContents(std::vector<std::uint8_t> package, const std::string& name,
                                 Use use, const std::function<void(const std::string&)>& warn)
    : Name(name), Model(std::make_unique<Lib3mf>()) {
  // Done before the census, so that the census and lib3mf both work on the repaired package.
  RepairedPackage repaired = WithoutMissingTargets(std::move(package));
  for (const std::string& target : repaired.MissingTargets) {
    std::string note = name;
    note += ": the package names the part ";
    note += target;
    note += ", which it does not hold; the model is read without it";
    if (warn) {
      warn(note);
    }
  }
  // Must come before lib3mf gets the bytes: a package that would not fit is refused before lib3mf
  // spends memory on it.
  Counts = CheckedCensus(repaired.Package, name, use);
  // Exactly 256 elements still go to lib3mf; 257 do not.
  const bool withoutPlacing = Counts.PlacingElements > ManyPlacingElements;
  Model->Bytes = withoutPlacing ? WithoutPlacing(std::move(repaired.Package), Counts, name)
                                : std::move(repaired.Package);

  if (NMR::lib3mf_createmodel(&Model->Model) != 0) {
    throw ThreeMfError("cannot create a 3MF model");
  }
  {
    // The block releases the reader as soon as the package is read.
    Handle reader;
    if (NMR::lib3mf_model_queryreader(Model->Model, "3mf", reader.Out()) != 0) {
      throw ThreeMfError("cannot read 3MF: " + Lib3mfLastError(Model->Model));
    }
    // lib3mf reads from a buffer it does not change, though its interface does not say so.
    if (NMR::lib3mf_reader_readfrombuffer(reader.Get(), Model->Bytes.data(), Model->Bytes.size()) !=
        0) {
      throw ThreeMfError(name + ": not a readable 3MF file (" + Lib3mfLastError(reader.Get()) +
                         ")");
    }
  }

  Handle iterator;
  if (NMR::lib3mf_model_getmeshobjects(Model->Model, iterator.Out()) != 0) {
    throw ThreeMfError(name + ": cannot list the 3MF mesh objects (" +
                       Lib3mfLastError(Model->Model) + ")");
  }
  // From resource id, as decimal text like the census uses, to index in Meshes. If the second mesh
  // listed has id 7, "7" maps to 1.
  std::unordered_map<std::string, std::size_t> meshById;
  BOOL hasNext = 0;
  while (NMR::lib3mf_resourceiterator_movenext(iterator.Get(), &hasNext) == 0 && hasNext) {
    NMR::PLib3MFModelResource* mesh = nullptr;
    if (NMR::lib3mf_resourceiterator_getcurrent(iterator.Get(), &mesh) == 0) {
      DWORD id = 0;
      NMR::lib3mf_resource_getresourceid(mesh, &id);
      meshById.emplace(std::to_string(id), Model->Meshes.size());
      // Meshes now owns the handle, and ~Lib3mf releases it.
      Model->Meshes.push_back(mesh);
    }
  }
  // MeshAt indexes Read without a check, so it must be as long as Meshes.
  Model->Read.resize(Model->Meshes.size());

  if (!withoutPlacing) {
    // lib3mf read the same build: it must see the items the census saw.
    std::size_t items = 0;
    Handle build;
    if (NMR::lib3mf_model_getbuilditems(Model->Model, build.Out()) == 0) {
      while (NMR::lib3mf_builditemiterator_movenext(build.Get(), &hasNext) == 0 && hasNext) {
        ++items;
      }
    }
    // Only the number of items is compared. The check is skipped when withoutPlacing is set, since
    // lib3mf may then have been given a package with its items cut out.
    if (items != Counts.Items.size()) {
      throw ThreeMfError(name +
                         ": not a readable 3MF file (its build items could not be told apart)");
    }
  }

  // Every placement, expanded through the components with an explicit stack; the census has
  // refused components that lead back to their object, and bounded the count.
  Placed.reserve(static_cast<std::size_t>(Counts.PlacedMeshes));
  const auto refuse = [&](const std::string& object) {
    throw ThreeMfError(name + ": the build names object " + object +
                       ", which is no mesh or components object of the package");
  };
  // References still to expand, each with its full map to the build's coordinates. The pointers
  // lead into Counts, which must not change during the loop.
  std::vector<std::pair<const ThreeMfCensus::Reference*, Transform>> stack;
  for (const ThreeMfCensus::Reference& item : Counts.Items) {
    stack.emplace_back(&item, item.Map);
    while (!stack.empty()) {
      // Copied, not bound by reference, because pop_back destroys the entry.
      const auto [reference, map] = stack.back();
      stack.pop_back();
      const auto object = Counts.Objects.find(reference->Object);
      const auto mesh = meshById.find(reference->Object);
      if (mesh != meshById.end()) {
        Placed.push_back({mesh->second, map});
      } else if (object == Counts.Objects.end() || object->second.Mesh) {
        refuse(reference->Object);
      }
      if (object != Counts.Objects.end()) {
        // Pushed last to first, so that they come out in the file's order.
        const std::vector<ThreeMfCensus::Reference>& components = object->second.Components;
        // For an item whose object has components B and C, C is pushed first and B comes out next.
        // B's own components are then expanded before C, which gives depth-first order.
        for (auto component = components.rbegin(); component != components.rend(); ++component) {
          // The map reached so far goes first and the component's own second, as a point passes
          // through the component's map before its parent's. Swapping them would misplace nested
          // parts.
          stack.emplace_back(&*component, Compose(map, component->Map));
        }
      }
    }
  }
}

// Defined here because the unique_ptr to Lib3mf needs the complete type to delete it.
PackageContents::~PackageContents() = default;

std::size_t PackageContents::MeshCount() const {
  return Model->Meshes.size();
}

// The index must be below MeshCount; neither this nor the other methods that take one check it.
std::uint64_t PackageContents::VertexCount(std::size_t mesh) const {
  DWORD count = 0;
  CheckLib3mf(NMR::lib3mf_meshobject_getvertexcount(Model->Meshes[mesh], &count),
              Model->Meshes[mesh], Name);
  return count;
}

std::uint64_t PackageContents::BeamCount(std::size_t mesh) const {
  DWORD count = 0;
  CheckLib3mf(NMR::lib3mf_meshobject_getbeamcount(Model->Meshes[mesh], &count), Model->Meshes[mesh],
              Name);
  return count;
}

std::uint64_t PackageContents::TriangleCount(std::size_t mesh) const {
  DWORD count = 0;
  CheckLib3mf(NMR::lib3mf_meshobject_gettrianglecount(Model->Meshes[mesh], &count),
              Model->Meshes[mesh], Name);
  return count;
}

// Copies a mesh out of lib3mf at the first call for its index and returns the stored copy after
// that. The reference stays valid as long as this object lives, since Read is not resized after
// construction. Though const, the first call writes to Read without a lock, so first calls for one
// index must come one at a time.
const PackageContents::Mesh& PackageContents::MeshAt(std::size_t index) const {
  std::unique_ptr<Mesh>& read = Model->Read[index];
  if (read) {
    return *read;
  }
  NMR::PLib3MFBase* object = Model->Meshes[index];
  auto mesh = std::make_unique<Mesh>();
  // The counts serve both as buffer sizes and as the limits passed to lib3mf, so the two cannot
  // differ.
  const auto vertices = static_cast<DWORD>(VertexCount(index));
  const auto triangles = static_cast<DWORD>(TriangleCount(index));
  const auto beams = static_cast<DWORD>(BeamCount(index));
  // A count of zero skips the call and leaves the array empty, here and for triangles and beams.
  if (vertices > 0) {
    std::vector<NMR::MODELMESHVERTEX> points(vertices);
    CheckLib3mf(NMR::lib3mf_meshobject_getvertices(object, points.data(), vertices, nullptr),
                object, Name);
    mesh->Points.reserve(3 * std::size_t{vertices});
    for (const NMR::MODELMESHVERTEX& point : points) {
      // Three floats in a row for each vertex: vertex 1 fills places 3 to 5. Triangles are laid
      // out the same way with their corner indices.
      mesh->Points.insert(mesh->Points.end(), point.m_fPosition, point.m_fPosition + 3);
    }
  }
  if (triangles > 0) {
    std::vector<NMR::MODELMESHTRIANGLE> corners(triangles);
    CheckLib3mf(
        NMR::lib3mf_meshobject_gettriangleindices(object, corners.data(), triangles, nullptr),
        object, Name);
    mesh->Triangles.reserve(3 * std::size_t{triangles});
    for (const NMR::MODELMESHTRIANGLE& corner : corners) {
      mesh->Triangles.insert(mesh->Triangles.end(), corner.m_nIndices, corner.m_nIndices + 3);
    }
  }
  if (beams > 0) {
    std::vector<NMR::MODELMESHBEAM> records(beams);
    CheckLib3mf(NMR::lib3mf_meshobject_getbeamindices(object, records.data(), beams, nullptr),
                object, Name);
    mesh->Beams.reserve(beams);
    for (const NMR::MODELMESHBEAM& beam : records) {
      mesh->Beams.push_back(
          {beam.m_nIndices[0], beam.m_nIndices[1], beam.m_dRadius[0], beam.m_dRadius[1]});
    }
    // Asked only when there are beams; a mesh without any keeps the LatticeRadius that Mesh starts
    // with.
    CheckLib3mf(NMR::lib3mf_meshobject_getbeamlattice_radius(object, &mesh->LatticeRadius), object,
                Name);
  }
  // Stored only once every read has succeeded. After a throw the slot is still null, so the next
  // call starts afresh and never sees a half-filled mesh.
  read = std::move(mesh);
  return *read;
}

} // namespace LatticeThreeMf
