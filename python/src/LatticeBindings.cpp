/*
 * Gives Python the Lattice and PatternLattice classes: adding nodes, beams and pattern copies,
 * reading them out as numpy arrays, and queries. Calls that touch the model hold a LatticeAccess
 * on the handle; the long ones then release the interpreter lock and work through raw pointers
 * taken beforehand. Bulk additions check their input, ask BulkAppend::Require for room and append
 * inside BulkAppend::AllOrNothing. Array read-outs walk the model with ForEachNode or ForEachBeam,
 * which may visit out of order and on several threads, so a visitor writes only to the row of the
 * index it is given.
 */
#include "LatticeBindings.h"

#include "ArrayInput.h"
#include "AvailableMemory.h"
#include "BulkAppend.h"
#include "LatticeAccess.h"
#include "LatticeHandle.h"
#include "LatticeNBModel.h"
#include "LatticePatternNBModel.h"
#include "MemoryCosts.h"
#include "PatternLatticeHandle.h"
#include "PythonErrors.h"
#include "StandardOutputSilencer.h"

#include <pybind11/numpy.h>

#include <algorithm>
#include <functional>
#include <system_error>
#include <thread>
#include <tuple>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace py = pybind11;

namespace {

using Mode = LatticeAccess::Mode;
using Vertex = LatticeNBModel::vertex_descriptor;

// Whether a node was ever added under id: the lookup gives the newest node of an id, and gives
// vertex 0 or the null vertex for an id never added.
bool IsKnownNode(const LatticeNBModel& model, std::uint32_t id) {
  const Vertex v = model.GetNodeFromId(id);
  // The range test must come first, since it keeps the null vertex and an empty model away from
  // model[v]. The id test then rejects the fallback to vertex 0: if id 5 is the only node, a
  // lookup of id 3 gives vertex 0, whose Id is 5, so 3 is unknown.
  return v < model.NumNodes() && model[v].Id == id;
}

// A refused beam comes back without its record; a beam between two nodes already joined comes
// back with the existing one.
bool NamesUnknownNode(const std::pair<LatticeNBModel::edge_descriptor, bool>& result) {
  // Testing second alone would also catch a beam whose nodes are already joined, which is refused
  // without a warning.
  return !result.second && result.first.get_property() == nullptr;
}

// ---- building

Vertex AddNode(const LatticeHandle& self, double x, double y, double z, py::handle id) {
  // Converted before the access is taken, so a bad id raises its own error even while another call
  // runs on the lattice.
  const std::uint32_t nodeId = ArrayInput::Id(id, "id");
  const LatticeAccess access(self, Mode::Write);
  return self.Model().AddNode(x, y, z, nodeId);
}

void AddNodes(const LatticeHandle& self, py::handle ids, py::handle positions) {
  const LatticeAccess access(self, Mode::Write);
  const auto nodeIds = ArrayInput::Ids(ids, "ids", ArrayInput::AnyRows, 0);
  // ids sets the row count, and positions is then required to match it with three columns.
  const py::ssize_t count = nodeIds.shape(0);
  const auto points = ArrayInput::Reals(positions, "positions", count, 3);
  // The pointers are taken while the interpreter lock is held; nodeIds and points keep the arrays
  // alive until the function ends, so the loop can read them without the lock.
  const std::uint32_t* id = nodeIds.data();
  const double* xyz = points.data();
  // Planned before the first node: a call too large for the budget adds none.
  BulkAppend::Require(self, static_cast<std::uint64_t>(count), 0,
                      "adding " + std::to_string(count) + " nodes");
  // Must be declared after access. Locals are destroyed in reverse order, so the interpreter lock
  // is back before access changes the handle's use counts, which that lock protects.
  const py::gil_scoped_release release;
  BulkAppend::AllOrNothing(self, [&](LatticeNBModel& model) {
    // Coordinates lie row after row: node i = 2 reads xyz[6], xyz[7] and xyz[8].
    for (py::ssize_t i = 0; i < count; ++i) {
      model.AddNode(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2], id[i]);
    }
  });
}

bool AddBeam(const LatticeHandle& self, py::handle startId, py::handle endId, py::handle id,
             double startRadius, double endRadius) {
  const std::uint32_t start = ArrayInput::Id(startId, "start_id");
  const std::uint32_t end = ArrayInput::Id(endId, "end_id");
  const std::uint32_t beamId = ArrayInput::Id(id, "id");
  // Both results outlive the inner block, so the warning can be issued after the block has ended.
  bool refused = false;
  bool accepted = false;
  {
    // The block ends the write mark and the silencer before any warning goes out, so the lattice
    // is no longer marked as changing by then.
    const LatticeAccess access(self, Mode::Write);
    const StandardOutputSilencer silencer;
    const auto result = self.Model().AddBeam(start, end, beamId, startRadius, endRadius);
    accepted = result.second;
    refused = NamesUnknownNode(result);
  }
  if (refused) {
    // Names one unknown id: the end if the start is known, otherwise the start. With nodes 1 and 2
    // only, a beam from 1 to 9 reports 9, and a beam from 8 to 9 reports 8.
    const std::uint32_t unknown = IsKnownNode(self.Model(), start) ? end : start;
    PythonErrors::Warn("beam " + std::to_string(beamId) + " was not added: node id " +
                       std::to_string(unknown) + " was never added");
  }
  return accepted;
}

py::array_t<bool> AddBeams(const LatticeHandle& self, py::handle ids, py::handle nodeIds,
                           py::handle radii) {
  // These live outside the block because the warning is built from them after the interpreter lock
  // has been taken again.
  py::ssize_t count = 0;
  py::ssize_t refused = 0;
  py::ssize_t firstRefused = -1;
  py::array_t<bool> accepted;
  std::uint32_t firstEnds[2] = {0, 0};
  {
    const LatticeAccess access(self, Mode::Write);
    const auto beamIds = ArrayInput::Ids(ids, "ids", ArrayInput::AnyRows, 0);
    count = beamIds.shape(0);
    const auto ends = ArrayInput::Ids(nodeIds, "node_ids", count, 2);
    const auto endRadii = ArrayInput::Reals(radii, "radii", count, 2);
    // Allocated here because creating a numpy array needs the interpreter lock, which the loop
    // below runs without.
    accepted = py::array_t<bool>(count);
    const std::uint32_t* id = beamIds.data();
    const std::uint32_t* end = ends.data();
    const double* radius = endRadii.data();
    bool* taken = accepted.mutable_data();
    // Planned before the first beam: a call too large for the budget adds none.
    BulkAppend::Require(self, 0, static_cast<std::uint64_t>(count),
                        "adding " + std::to_string(count) + " beams");
    // Comes after access and the arrays, so on the way out, also by an exception, the lock is held
    // again before the arrays and the access are released.
    const py::gil_scoped_release release;
    const StandardOutputSilencer silencer;
    BulkAppend::AllOrNothing(self, [&](LatticeNBModel& model) {
      for (py::ssize_t i = 0; i < count; ++i) {
        // Two values per row: beam i = 3 takes its nodes from end[6] and end[7] and its radii from
        // radius[6] and radius[7].
        const auto result =
            model.AddBeam(end[2 * i], end[2 * i + 1], id[i], radius[2 * i], radius[2 * i + 1]);
        // A pair of nodes already joined gives False here too, but is not counted as refused.
        taken[i] = result.second;
        if (NamesUnknownNode(result)) {
          // The old count is compared, so only the first refusal stores its row and ends. If
          // entries 3 and 7 of 10 name unknown nodes, refused ends at 2 and firstRefused stays 3.
          if (refused++ == 0) {
            firstRefused = i;
            firstEnds[0] = end[2 * i];
            firstEnds[1] = end[2 * i + 1];
          }
        }
      }
    });
  }
  // One warning covers the whole call, however many beams were refused, and the array returned
  // tells which rows were added.
  if (refused > 0) {
    PythonErrors::Warn(std::to_string(refused) + " of " + std::to_string(count) +
                       " beams were not added: they name node ids that were never added (the "
                       "first is entry " +
                       std::to_string(firstRefused) + ", between node ids " +
                       std::to_string(firstEnds[0]) + " and " + std::to_string(firstEnds[1]) + ")");
  }
  return accepted;
}

void AddPattern(const PatternLatticeHandle& self, double dx, double dy, double dz) {
  const LatticeAccess access(self, Mode::Write);
  self.PatternModel().AddPattern(dx, dy, dz);
}

void AddPatterns(const PatternLatticeHandle& self, py::handle offsets) {
  const LatticeAccess access(self, Mode::Write);
  const auto moves = ArrayInput::Reals(offsets, "offsets", ArrayInput::AnyRows, 3);
  const double* move = moves.data();
  const py::ssize_t count = moves.shape(0);
  // Planned before the first copy: a call too large for the budget stamps none.
  const LatticeNBModel& pattern = self.PatternModel().GetPattern();
  // Each copy brings the pattern's full node and beam counts: 1000 offsets for a pattern of 8
  // nodes and 12 beams ask for room for 8000 nodes and 12000 beams.
  BulkAppend::Require(self,
                      LatticeMemory::Times(static_cast<std::uint64_t>(count), pattern.NumNodes()),
                      LatticeMemory::Times(static_cast<std::uint64_t>(count), pattern.NumBeams()),
                      "stamping " + std::to_string(count) + " copies of the pattern");
  const py::gil_scoped_release release;
  BulkAppend::AllOrNothing(self, [&](LatticeNBModel& model) {
    // AllOrNothing passes the model by its base type. The cast is not checked at run time; it
    // relies on self being a PatternLatticeHandle, which Bind creates around a
    // LatticePatternNBModel.
    auto& stamped = static_cast<LatticePatternNBModel&>(model);
    for (py::ssize_t i = 0; i < count; ++i) {
      // The order of the rows matters, since a copy's ids depend on the largest ids before it. By
      // the shift of node_sup_id + 1, a pattern with node ids 0 to 7 stamped into an empty lattice
      // gets ids 1 to 8, and the next copy 9 to 16.
      stamped.AddPattern(move[3 * i], move[3 * i + 1], move[3 * i + 2]);
    }
  });
}

// ---- arrays out: each allocated with the interpreter lock, then filled without it

enum class Rows { Nodes, Beams };

// A new array of one row per node or beam (1-D when columns is 0), filled by
// fill(model, data) with the interpreter lock released.
template <class T, class Fill>
py::array_t<T> ReadOut(const LatticeHandle& self, Rows per, py::ssize_t columns, Fill fill) {
  // Taken before the rows are counted and held until the array is filled, so no other call can add
  // rows in between and make the walk run past the array.
  const LatticeAccess access(self, Mode::Read);
  const LatticeNBModel& model = self.Model();
  const py::ssize_t rows = per == Rows::Nodes ? model.NumNodes() : model.NumBeams();
  // The array starts uninitialised, so fill has to write each of its elements.
  py::array_t<T> out = columns == 0 ? py::array_t<T>(rows) : py::array_t<T>({rows, columns});
  T* data = out.mutable_data();
  {
    // The block gives the interpreter lock back before out is returned and the access ends. Inside
    // it, fill may use only the model and the raw pointer, no Python objects.
    const py::gil_scoped_release release;
    fill(model, data);
  }
  return out;
}

// Hints the processor to fetch the record that lies as far past here as `ahead` records of the
// last step's distance. The beams' records sit in one linked list whose nodes are usually
// allocated one after the other at a fixed distance; when they are, the hint brings each record
// in well before the walk reaches it, and when they are not it is a wasted hint, never a wrong
// read (a prefetch of any address is allowed and faults on none).
inline void PrefetchAhead(std::uintptr_t here, std::uintptr_t& last) {
#if defined(__GNUC__) || defined(__clang__)
  // With records 64 bytes apart, here = 10064 and last = 10000 give 10064 + 16 * 64 = 11088.
  // Walking backwards, here = 9936 wraps the unsigned difference and still gives 9936 - 1024 =
  // 8912. On the first step last is 0, so that hint points nowhere useful.
  constexpr std::uintptr_t ahead = 16;
  // The address is a guess that is never read through, so it is made as an integer: pointer
  // arithmetic past the record would not be defined.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  __builtin_prefetch(reinterpret_cast<const void*>(here + ahead * (here - last)));
#endif
  // Stays outside the conditional, so last follows the walk whether or not a hint is issued.
  last = here;
}

// Rows below which a read-out stays on one thread: starting a thread costs more than it saves.
constexpr std::size_t RowsWorthAThread = std::size_t{1} << 16;
// The threads a read-out of the nodes uses at most, the calling one included. The walk is bound
// by memory traffic, which a few cores share out well and many do not.
constexpr std::size_t NodeReadThreads = 4;

// Runs each of parts (callables taking no argument) on a thread of its own, the last on the
// calling thread, and returns when all are done. A part whose thread cannot be started runs on
// the calling thread instead.
template <class Part>
void RunTogether(std::vector<Part>& parts) {
  // parts must hold at least one callable, since the last one is called without a test. A part
  // must not throw: an exception that leaves a thread's function ends the program.
  std::vector<std::thread> helpers;
  // Written as k + 1 < size so that the last part is left for the calling thread.
  for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
    try {
      // The thread gets its own copy of the part, so if it cannot start, parts[k] is still
      // untouched and can run from its beginning below.
      helpers.emplace_back(parts[k]);
    } catch (const std::system_error&) {
      parts[k]();
    }
  }
  parts.back()();
  // Destroying a thread that was not joined would end the program. The wait also lets parts hold
  // references to their caller's locals.
  for (std::thread& helper : helpers) {
    helper.join();
  }
}

// Hands visit(v, record) every vertex v of the model and its record, in contiguous ranges on up
// to NodeReadThreads threads at once (visit must write only where v says).
template <class Visit>
void ForEachNode(const LatticeNBModel& model, Visit visit) {
  const std::size_t count = model.NumNodes();
  // One thread per full 65536 nodes, at least one and at most four: 50000 nodes give 0, raised to
  // 1; 200000 give 3; 1000000 give 15, cut to 4.
  const std::size_t threads =
      std::max<std::size_t>(1, std::min(NodeReadThreads, count / RowsWorthAThread));
  std::vector<std::function<void()>> parts;
  for (std::size_t k = 0; k < threads; ++k) {
    // A part ends where the next begins, so no vertex is missed or visited twice: 200000 nodes on
    // 3 threads split at 66666 and 133333. The bounds are computed here and stored by value
    // because k moves on, while visit is shared by all parts and has to bear calls at the same
    // time.
    parts.emplace_back(
        [&model, &visit, begin = count * k / threads, end = count * (k + 1) / threads] {
          for (std::size_t v = begin; v < end; ++v) {
            visit(v, model[v]);
          }
        });
  }
  RunTogether(parts);
}

// Hands every beam to visit with its index in the order the beams were accepted (visit must
// write only where the index says). The beams sit in a linked list, so a walk waits on memory,
// one record after the other; it is walked from both ends at once, which keeps two independent
// chains of reads in flight: on two threads for a large lattice, interleaved on one otherwise.
template <class Visit>
void ForEachBeam(const LatticeNBModel& model, Visit visit) {
  LatticeNBModel::edge_iterator front;
  LatticeNBModel::edge_iterator back;
  std::tie(front, back) = model.GetBeams();
  // The walks below stop by this count and never compare iterators, so it must equal the length of
  // the beam list.
  const std::size_t count = model.NumBeams();
  // Two threads start at 131072 beams, which leaves at least 65536 for either half.
  if (count >= 2 * RowsWorthAThread) {
    // An odd count gives the extra beam to the back half: of 131073 beams, the front walk takes 0
    // to 65535 and the back walk 65536 to 131072.
    const std::size_t middle = count / 2;
    std::vector<std::function<void()>> halves;
    // mutable lets the lambda step its own copy of back; the two halves share only visit.
    halves.emplace_back([&visit, back, count, middle]() mutable {
      std::uintptr_t last = 0;
      for (std::size_t i = count; i > middle;) {
        // back starts one past the last beam, so it steps down before it is read. i steps with it,
        // which keeps the index equal to the beam's place in the list.
        --back;
        --i;
        const auto beam = *back;
        PrefetchAhead(reinterpret_cast<std::uintptr_t>(beam.get_property()), last);
        visit(i, beam);
      }
    });
    // Placed last, so RunTogether runs this half on the calling thread.
    halves.emplace_back([&visit, front, middle]() mutable {
      std::uintptr_t last = 0;
      for (std::size_t i = 0; i < middle; ++i, ++front) {
        const auto beam = *front;
        PrefetchAhead(reinterpret_cast<std::uintptr_t>(beam.get_property()), last);
        visit(i, beam);
      }
    });
    RunTogether(halves);
    return;
  }
  std::size_t low = 0;
  std::size_t high = count;
  std::uintptr_t lastFront = 0;
  std::uintptr_t lastBack = 0;
  // Takes one beam from either end per turn while two remain. Five beams are visited as 0, 4, 1,
  // 3, and the check after the loop takes 2.
  while (high - low >= 2) {
    --back;
    --high;
    const auto frontBeam = *front;
    const auto backBeam = *back;
    PrefetchAhead(reinterpret_cast<std::uintptr_t>(frontBeam.get_property()), lastFront);
    PrefetchAhead(reinterpret_cast<std::uintptr_t>(backBeam.get_property()), lastBack);
    visit(low, frontBeam);
    visit(high, backBeam);
    ++front;
    ++low;
  }
  // Only an odd count leaves a beam here; an empty lattice skips both the loop and this read.
  if (low < high) {
    visit(low, *front);
  }
}

py::array_t<double> Positions(const LatticeHandle& self) {
  return ReadOut<double>(self, Rows::Nodes, 3, [](const LatticeNBModel& model, double* xyz) {
    // Vertex v owns elements 3v to 3v + 2, so threads working on different vertices never write
    // the same element.
    ForEachNode(model, [xyz](std::size_t v, const auto& node) {
      xyz[3 * v] = node.X;
      xyz[3 * v + 1] = node.Y;
      xyz[3 * v + 2] = node.Z;
    });
  });
}

py::array_t<std::uint32_t> NodeIds(const LatticeHandle& self) {
  return ReadOut<std::uint32_t>(
      self, Rows::Nodes, 0, [](const LatticeNBModel& model, std::uint32_t* ids) {
        ForEachNode(model, [ids](std::size_t v, const auto& node) { ids[v] = node.Id; });
      });
}

py::array_t<double> NodeRadii(const LatticeHandle& self) {
  return ReadOut<double>(self, Rows::Nodes, 0, [](const LatticeNBModel& model, double* radii) {
    ForEachNode(model, [radii](std::size_t v, const auto& node) { radii[v] = node.Radius; });
  });
}

py::array_t<std::uint32_t> BeamIds(const LatticeHandle& self) {
  return ReadOut<std::uint32_t>(
      self, Rows::Beams, 0, [](const LatticeNBModel& model, std::uint32_t* ids) {
        // i is the beam's place in the list, not its id; ids[i] receives the id from the beam's
        // record.
        ForEachBeam(model, [&](std::size_t i, const auto& e) { ids[i] = model[e].Id; });
      });
}

py::array_t<std::uint32_t> BeamNodeIds(const LatticeHandle& self) {
  return ReadOut<std::uint32_t>(self, Rows::Beams, 2,
                                [](const LatticeNBModel& model, std::uint32_t* ids) {
                                  ForEachBeam(model, [&](std::size_t i, const auto& e) {
                                    // These are the ids stored in the beam's record. Since an id
                                    // can be given to several nodes, they need not tell the
                                    // vertices apart; BeamVertices does that.
                                    const auto& beam = model[e];
                                    ids[2 * i] = beam.StartId;
                                    ids[2 * i + 1] = beam.EndId;
                                  });
                                });
}

py::array_t<std::int64_t> BeamVertices(const LatticeHandle& self) {
  return ReadOut<std::int64_t>(self, Rows::Beams, 2,
                               [](const LatticeNBModel& model, std::int64_t* vertices) {
                                 ForEachBeam(model, [&](std::size_t i, const auto& e) {
                                   // Read from the graph rather than from the beam's record, then
                                   // turned into signed 64-bit integers, the type the array holds.
                                   const auto ends = model.GetNodes(e);
                                   vertices[2 * i] = static_cast<std::int64_t>(ends.first);
                                   vertices[2 * i + 1] = static_cast<std::int64_t>(ends.second);
                                 });
                               });
}

py::array_t<double> BeamRadii(const LatticeHandle& self) {
  return ReadOut<double>(self, Rows::Beams, 2, [](const LatticeNBModel& model, double* radii) {
    ForEachBeam(model, [&](std::size_t i, const auto& e) {
      const auto& beam = model[e];
      radii[2 * i] = beam.StartRadius;
      radii[2 * i + 1] = beam.EndRadius;
    });
  });
}

// The four beam arrays from one walk of the beams, which costs about what one of them does.
py::tuple BeamArrays(const LatticeHandle& self) {
  // Does by hand what ReadOut does for one array: access first, all allocation under the
  // interpreter lock, then the walk without it.
  const LatticeAccess access(self, Mode::Read);
  const LatticeNBModel& model = self.Model();
  const auto rows = static_cast<py::ssize_t>(model.NumBeams());
  py::array_t<std::uint32_t> idArray(rows);
  py::array_t<std::uint32_t> endIdArray({rows, py::ssize_t{2}});
  py::array_t<std::int64_t> vertexArray({rows, py::ssize_t{2}});
  py::array_t<double> radiusArray({rows, py::ssize_t{2}});
  std::uint32_t* ids = idArray.mutable_data();
  std::uint32_t* endIds = endIdArray.mutable_data();
  std::int64_t* vertices = vertexArray.mutable_data();
  double* radii = radiusArray.mutable_data();
  {
    const py::gil_scoped_release release;
    // One visit fills a row in all four arrays: beam i = 3 writes ids[3] and elements 6 and 7 of
    // the other three.
    ForEachBeam(model, [&](std::size_t i, const auto& e) {
      const auto& beam = model[e];
      const auto ends = model.GetNodes(e);
      ids[i] = beam.Id;
      endIds[2 * i] = beam.StartId;
      endIds[2 * i + 1] = beam.EndId;
      vertices[2 * i] = static_cast<std::int64_t>(ends.first);
      vertices[2 * i + 1] = static_cast<std::int64_t>(ends.second);
      radii[2 * i] = beam.StartRadius;
      radii[2 * i + 1] = beam.EndRadius;
    });
  }
  // Callers unpack by position, so this order is part of the interface.
  return py::make_tuple(idArray, endIdArray, vertexArray, radiusArray);
}

// ---- queries

py::tuple BoundingBox(const LatticeHandle& self) {
  const LatticeAccess access(self, Mode::Read);
  double low[3];
  double high[3];
  self.Model().GetBoundingBox(low, high);
  py::array_t<double> lowArray(3);
  py::array_t<double> highArray(3);
  // Copied into arrays of their own because low and high vanish when the function returns.
  std::copy(low, low + 3, lowArray.mutable_data());
  std::copy(high, high + 3, highArray.mutable_data());
  return py::make_tuple(lowArray, highArray);
}

void SetMinRadius(const LatticeHandle& self, double radius) {
  // A write, since raising radii changes node and beam records that a read-out could be copying at
  // that moment.
  const LatticeAccess access(self, Mode::Write);
  const py::gil_scoped_release release;
  self.Model().SetMinRadius(radius);
}

py::tuple Components(const LatticeHandle& self) {
  const LatticeAccess access(self, Mode::Read);
  // GetNbConnectedComponents sets both pointers to arrays that this function then has to see
  // freed.
  int* labels = nullptr;
  int* sizes = nullptr;
  int count = 0;
  {
    const py::gil_scoped_release release;
    count = self.Model().GetNbConnectedComponents(labels, sizes);
  }
  // The arrays become numpy's, released by their capsules with the array delete they need.
  const py::capsule ownsLabels(labels, [](void* p) { delete[] static_cast<int*>(p); });
  // Each array needs its own capsule, as Python code may keep labels and drop sizes, or the
  // reverse.
  const py::capsule ownsSizes(sizes, [](void* p) { delete[] static_cast<int*>(p); });
  // Passing a capsule as the base makes numpy use the memory in place, without a copy. The array
  // holds a reference to the capsule, so the memory outlives this function's own handle to it.
  const py::array_t<int> labelArray(static_cast<py::ssize_t>(self.Model().NumNodes()), labels,
                                    ownsLabels);
  const py::array_t<int> sizeArray(count, sizes, ownsSizes);
  return py::make_tuple(labelArray, sizeArray);
}

py::object NodeFromId(const LatticeHandle& self, py::handle id) {
  const std::uint32_t nodeId = ArrayInput::Id(id, "id");
  const LatticeAccess access(self, Mode::Read);
  // Without this test an id never added could come back as vertex 0, which looks like a real
  // answer.
  if (!IsKnownNode(self.Model(), nodeId)) {
    return py::none();
  }
  return py::int_(self.Model().GetNodeFromId(nodeId));
}

py::array_t<std::int64_t> Neighbors(const LatticeHandle& self, std::int64_t vertex) {
  const LatticeAccess access(self, Mode::Read);
  const LatticeNBModel& model = self.Model();
  // The index is signed so that a negative one is refused instead of counting from the end as in a
  // Python list. With 8 nodes, 0 to 7 pass, while -1 and 8 raise IndexError.
  if (vertex < 0 || static_cast<std::uint64_t>(vertex) >= model.NumNodes()) {
    throw py::index_error("vertex " + std::to_string(vertex) + " is not in [0, " +
                          std::to_string(model.NumNodes()) + ")");
  }
  // The number of neighbours is not known before the walk, so they are collected here and the
  // array is made to size afterwards.
  std::vector<std::int64_t> found;
  LatticeNBModel::adjacency_iterator next;
  LatticeNBModel::adjacency_iterator last;
  for (std::tie(next, last) = model.GetAdjacentNodes(static_cast<Vertex>(vertex)); next != last;
       ++next) {
    found.push_back(static_cast<std::int64_t>(*next));
  }
  py::array_t<std::int64_t> out(static_cast<py::ssize_t>(found.size()));
  std::copy(found.begin(), found.end(), out.mutable_data());
  return out;
}

py::object BeamBetween(const LatticeHandle& self, py::handle idA, py::handle idB) {
  const std::uint32_t a = ArrayInput::Id(idA, "id_a");
  const std::uint32_t b = ArrayInput::Id(idB, "id_b");
  const LatticeAccess access(self, Mode::Read);
  const LatticeNBModel& model = self.Model();
  // The lookup answers for ids never added as for the node they fall back on.
  if (!IsKnownNode(model, a) || !IsKnownNode(model, b)) {
    return py::none();
  }
  const auto found = model.GetBeamFromNodeIds(a, b);
  if (!found.second) {
    return py::none();
  }
  const auto& beam = model[found.first];
  // The beam may be stored in the other direction, so the radii are matched to the caller's order.
  // A beam from 4 to 7 with radii 0.1 and 0.2 gives 0.1, 0.2 when asked as (4, 7) and 0.2, 0.1
  // when asked as (7, 4).
  const bool forward = beam.StartId == a;
  return py::make_tuple(beam.Id, forward ? beam.StartRadius : beam.EndRadius,
                        forward ? beam.EndRadius : beam.StartRadius);
}

std::string Describe(const LatticeHandle& self) {
  // Even printing a lattice counts as a read, so repr raises RuntimeError while another thread's
  // call changes it.
  const LatticeAccess access(self, Mode::Read);
  const LatticeNBModel& model = self.Model();
  return std::string("<latticemodel.") + (self.IsPatternLattice() ? "PatternLattice" : "Lattice") +
         ": " + std::to_string(model.NumNodes()) + " nodes, " + std::to_string(model.NumBeams()) +
         " beams>";
}

template <class Value>
Value ReadScalar(const LatticeHandle& self, Value (LatticeNBModel::*read)() const) {
  // The access guards single numbers too, because a bulk addition on another thread may be
  // changing them with the interpreter lock released.
  const LatticeAccess access(self, Mode::Read);
  return (self.Model().*read)();
}

} // namespace

// Lattice is registered in full before PatternLattice, which names it as its base.
void LatticeBindings::Bind(py::module_& module) {
  py::class_<LatticeHandle> lattice(module, "Lattice", R"doc(
A 3-D lattice: nodes under 32-bit ids joined by straight beams, each beam with a radius at
either end.

Vertices are the nodes' indices, 0 to num_nodes - 1 in the order the nodes were added. Ids
are integers in [0, 2**32). Every array read from a lattice is a new numpy array that the
caller owns; nothing is ever removed from a lattice.

A lattice may be read from several threads at once. A call that changes it while another
thread's call runs on it (or the other way round) raises RuntimeError rather than racing.
)doc");
  lattice.def(py::init([]() { return LatticeHandle(std::make_unique<LatticeNBModel>()); }),
              "An empty lattice: no nodes, no beams, radii and box at their sentinels.");

  lattice.def("add_node", &AddNode, py::arg("x"), py::arg("y"), py::arg("z"), py::arg("id"),
              R"doc(
Adds a node at (x, y, z) under id and returns its vertex.

A repeated id adds another node; the id then names the newest one. Node ids are looked up
through a table as long as the largest id, so keep ids small and dense.
Raises ValueError for an id outside [0, 2**32), TypeError for one that is not an integer.
)doc");
  lattice.def("add_nodes", &AddNodes, py::arg("ids"), py::arg("positions"), R"doc(
Adds len(ids) nodes, as add_node would one by one in the order given.

ids: integers of shape (N,), each in [0, 2**32); positions: real numbers of shape (N, 3).
Both are checked in full (ValueError) before any node is added. Their vertices are
num_nodes to num_nodes + N - 1, taken before the call.
)doc");
  lattice.def("add_beam", &AddBeam, py::arg("start_id"), py::arg("end_id"), py::arg("id"),
              py::arg("start_radius"), py::arg("end_radius"), R"doc(
Joins the nodes start_id and end_id with beam id, with a radius at each end.

Returns True if the beam was added; False if the two nodes are already joined (silently), or
if a node id was never added, which also issues a LatticeWarning. Either way the two radii
count in min_radius and max_radius.
)doc");
  lattice.def("add_beams", &AddBeams, py::arg("ids"), py::arg("node_ids"), py::arg("radii"),
              R"doc(
Adds len(ids) beams, as add_beam would one by one in the order given.

ids: integers of shape (B,); node_ids: integers of shape (B, 2), start and end node ids;
radii: real numbers of shape (B, 2), start and end radius. All three are checked in full
(ValueError) before any beam is added. Returns a bool array of shape (B,): which beams were
added. Beams that name a node id never added are left out with one LatticeWarning for the
call, which counts them.
)doc");

  // Though these look like attributes, an access runs the getter and walks the lattice again, so
  // code that needs the values repeatedly should keep the array.
  lattice.def_property_readonly("positions", &Positions,
                                "The nodes' x, y, z by vertex: float64, shape (num_nodes, 3).");
  lattice.def_property_readonly("node_ids", &NodeIds,
                                "The nodes' ids by vertex: uint32, shape (num_nodes,).");
  lattice.def_property_readonly(
      "node_radii", &NodeRadii,
      "Each node's largest beam end radius at that node (0 with no beam): float64, shape "
      "(num_nodes,).");
  lattice.def_property_readonly(
      "beam_ids", &BeamIds,
      "The beams' ids in the order they were added: uint32, shape (num_beams,).");
  lattice.def_property_readonly("beam_node_ids", &BeamNodeIds,
                                "Each beam's start and end node id: uint32, shape (num_beams, 2).");
  lattice.def_property_readonly(
      "beam_vertices", &BeamVertices,
      "Each beam's start and end vertex: int64, shape (num_beams, 2), ready to index positions.");
  lattice.def_property_readonly("radii", &BeamRadii,
                                "Each beam's start and end radius: float64, shape (num_beams, 2).");

  lattice.def("beam_arrays", &BeamArrays, R"doc(
(beam_ids, beam_node_ids, beam_vertices, radii) from one walk over the beams: the four arrays
for about the time of one.
)doc");

  // The getters belong to the model while Python holds a handle, so a small lambda passes the
  // chosen member function to ReadScalar, which reaches the model under a read access.
  lattice.def_property_readonly(
      "num_nodes",
      [](const LatticeHandle& self) { return ReadScalar(self, &LatticeNBModel::NumNodes); },
      "The number of nodes (one per node added).");
  lattice.def_property_readonly(
      "num_beams",
      [](const LatticeHandle& self) { return ReadScalar(self, &LatticeNBModel::NumBeams); },
      "The number of beams added.");
  lattice.def_property_readonly(
      "node_sup_id",
      [](const LatticeHandle& self) { return ReadScalar(self, &LatticeNBModel::NodeSupId); },
      "The largest node id ever added; 0 for an empty lattice.");
  lattice.def_property_readonly(
      "beam_sup_id",
      [](const LatticeHandle& self) { return ReadScalar(self, &LatticeNBModel::BeamSupId); },
      "The largest id of a beam added; 0 for a lattice without beams.");
  lattice.def_property_readonly(
      "min_radius",
      [](const LatticeHandle& self) { return ReadScalar(self, &LatticeNBModel::GetMinRadius); },
      "The smallest beam end radius passed to add_beam(s) or set by set_min_radius; the largest "
      "finite float before any.");
  lattice.def_property_readonly(
      "max_radius",
      [](const LatticeHandle& self) { return ReadScalar(self, &LatticeNBModel::GetMaxRadius); },
      "The largest beam end radius passed to add_beam(s); minus the largest finite float before "
      "any.");
  // Asks the handle directly and takes no access, so kind answers even while another thread's call
  // changes the lattice.
  lattice.def_property_readonly(
      "kind", [](const LatticeHandle& self) { return self.Kind(); },
      "\"plain\" for a Lattice, \"pattern\" for a PatternLattice.");

  lattice.def("bounding_box", &BoundingBox, R"doc(
The box of the node positions grown by max_radius on every side, as (min, max), two float64
arrays of shape (3,). Inverted (min above max) for a lattice without beams or nodes.
)doc");
  lattice.def("set_min_radius", &SetMinRadius, py::arg("radius"), R"doc(
Sets min_radius to radius and raises every node and beam end radius below it to it.
A NaN only replaces min_radius.
)doc");
  lattice.def("components", &Components, R"doc(
The connected parts, as (labels, sizes): labels (int32, shape (num_nodes,)) gives each
vertex's part, parts numbered 0, 1, ... in the order of their lowest vertex; sizes (int32,
one per part) gives each part's vertex count.
)doc");
  lattice.def("node_from_id", &NodeFromId, py::arg("id"),
              "The vertex of the newest node added under id, or None if none was.");
  lattice.def("neighbors", &Neighbors, py::arg("vertex"), R"doc(
The vertices joined to vertex by a beam, ascending: int64 array.
Raises IndexError for a vertex outside [0, num_nodes).
)doc");
  lattice.def("beam_between", &BeamBetween, py::arg("id_a"), py::arg("id_b"), R"doc(
The beam joining the nodes id_a and id_b (in either order), as (beam id, radius at id_a's
end, radius at id_b's end), or None if they are not joined or either id was never added.
)doc");
  lattice.def("__repr__", &Describe);

  // Naming LatticeHandle as the base gives a PatternLattice the methods and properties bound
  // above, and lets it be passed wherever a LatticeHandle is expected.
  py::class_<PatternLatticeHandle, LatticeHandle> pattern(module, "PatternLattice", R"doc(
A lattice that carries a small lattice of its own, its pattern, and stamps moved copies of it
into itself under fresh ids.

The pattern is built like any lattice; the queries of the PatternLattice see the stamped
copies only, never the pattern.
)doc");
  // The model has to be a LatticePatternNBModel, as the cast in AddPatterns depends on it.
  pattern.def(py::init([]() {
                return PatternLatticeHandle(
                    LatticeHandle(std::make_unique<LatticePatternNBModel>()));
              }),
              "An empty pattern lattice with an empty pattern.");
  pattern.def_property_readonly(
      "pattern",
      [](const PatternLatticeHandle& self) {
        // Covers only the fetching of the pattern's handle; later calls on the returned Lattice
        // take their own access through that handle.
        const LatticeAccess access(self, Mode::Read);
        return self.Pattern();
      },
      "The pattern, a Lattice that stays valid as long as any object refers to it.");
  pattern.def("add_pattern", &AddPattern, py::arg("dx"), py::arg("dy"), py::arg("dz"), R"doc(
Stamps one copy of the pattern moved by (dx, dy, dz): every node id is shifted by
node_sup_id + 1 and every beam id by beam_sup_id + 1 (taken before the stamp, modulo 2**32).
)doc");
  // Bound on the derived class only, so a plain Lattice has no such method and the cast in
  // AddPatterns never meets one.
  pattern.def("add_patterns", &AddPatterns, py::arg("offsets"), R"doc(
Stamps one copy per row of offsets (real numbers, shape (K, 3)), as add_pattern would one by
one in the order given. offsets is checked (ValueError) before anything is stamped.
)doc");
}
