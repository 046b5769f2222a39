/*
 * Writes a frame and its axial or custom load case as a CalculiX input deck with one static step.
 * FrameModel supplies the geometry and LoadPlan the held components and forces, and the settings
 * are checked before anything is written. One pass over the beams writes their inner nodes
 * straight out while collecting the elements by section; the elements, sections, boundary
 * conditions and loads then follow from what was collected. Deck numbers start at 1, so every
 * zero-based node index is written plus one.
 */
#include "CalculixDeck.h"

#include "FrameModel.h"
#include "FrameSolver.h"
#include "LoadPlan.h"
#include "MechanicsError.h"

#include <cmath>
#include <iomanip>
#include <map>
#include <tuple>
#include <vector>

namespace LatticeMechanics {

namespace {

// The section's first direction: as the frame's beam elements choose it, across the beam.
Eigen::Vector3d FirstDirection(const Eigen::Vector3d& along) {
  const Eigen::Vector3d ex = along.normalized();
  // A beam within about 26 degrees of x takes y as helper, since x would leave almost nothing once
  // its part along the beam is removed. A beam along z gets (1, 0, 0).
  const Eigen::Vector3d helper =
      std::fabs(ex.x()) < 0.9 ? Eigen::Vector3d::UnitX() : Eigen::Vector3d::UnitY();
  return (helper - helper.dot(ex) * ex).normalized();
}

// Turns a value into a whole number of units, so that values differing only by rounding noise
// usually give the same map key.
std::int64_t Rounded(double value, double unit) {
  return static_cast<std::int64_t>(std::llround(value / unit));
}

// Node lists of *NSET, sixteen to a line.
void WriteSet(std::ostream& out, const char* name, const std::vector<std::uint32_t>& nodes) {
  out << "*NSET, NSET=" << name << '\n';
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // The line ends after the last node or every sixteenth; one test covers both, so a list of
    // exactly sixteen gets no blank line.
    out << nodes[i] + 1 << (i + 1 == nodes.size() || i % 16 == 15 ? "\n" : ", ");
  }
}

} // namespace

void CalculixDeck::Write(const LatticeNBModel& lattice, const MechanicsSettings& settings,
                         int elementsPerBeam, std::ostream& out) {
  FrameSolver::CheckSettings(settings);
  if (settings.Case == LoadCase::Periodic) {
    throw MechanicsError("a CalculiX deck holds the axial and custom load cases, not the "
                         "periodic one");
  }
  if (elementsPerBeam < 1 || elementsPerBeam > DeckLimits::MostElementsPerBeam) {
    throw MechanicsError("the elements per beam must lie from 1 to " +
                         std::to_string(DeckLimits::MostElementsPerBeam) + ", not " +
                         std::to_string(elementsPerBeam));
  }
  const FrameModel frame(lattice);
  LoadPlan plan = settings.Case == LoadCase::Axial ? LoadPlan::Axial(frame, settings)
                                                   : LoadPlan::Custom(frame, settings);
  plan.CheckHeld(frame);

  const auto pieces = static_cast<std::uint64_t>(elementsPerBeam);
  // Fifteen digits: exact for every value typed in decimal, within 1e-15 for computed ones.
  out << std::setprecision(15);
  out << "** A lattice frame: " << frame.NumNodes() << " nodes, " << frame.NumBeams() << " beams, "
      << elementsPerBeam << " B32 elements per beam\n";
  out << "*NODE, NSET=NALL\n";
  for (std::size_t node = 0; node < frame.NumNodes(); ++node) {
    const Eigen::Vector3d& p = frame.Position(node);
    out << node + 1 << ", " << p.x() << ", " << p.y() << ", " << p.z() << '\n';
  }
  // Inner nodes: 2 n - 1 per beam, numbered after the lattice's.
  std::uint64_t next = frame.NumNodes() + 1;
  struct Element {
    // In B32 order: one end, the middle node, the other end.
    std::uint64_t Nodes[3];
  };
  // Maps a rounded radius and direction to an index shared by sectionData and elementsOf, which
  // must grow together.
  std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>, std::size_t>
      sections;
  std::vector<std::tuple<double, Eigen::Vector3d>> sectionData;
  std::vector<std::vector<Element>> elementsOf;
  // Radii are compared relative to the frame's diagonal: a diagonal of 10 gives a unit of 1e-11.
  // The floor keeps the unit above zero, as Rounded divides by it.
  const double lengthUnit = 1e-12 * std::max((frame.Max() - frame.Min()).norm(), 1e-300);
  for (const FrameModel::Beam& beam : frame.AllBeams()) {
    const Eigen::Vector3d& a = frame.Position(beam.Start);
    const Eigen::Vector3d& b = frame.Position(beam.End);
    const Eigen::Vector3d direction = FirstDirection(b - a);
    // Neighbouring elements share an end node, so two elements need a chain of five: 0-1-2 and
    // 2-3-4.
    std::vector<std::uint64_t> chain(2 * pieces + 1);
    chain.front() = beam.Start + 1ULL;
    chain.back() = beam.End + 1ULL;
    for (std::uint64_t k = 1; k < 2 * pieces; ++k) {
      const double t = static_cast<double>(k) / static_cast<double>(2 * pieces);
      const Eigen::Vector3d p = a + t * (b - a);
      // These lines continue the *NODE block opened above, so no other keyword may be written
      // until the beam loop ends. With 8 lattice nodes and two elements per beam, the first beam's
      // inner nodes are 9 to 11 and the second's 12 to 14.
      out << next << ", " << p.x() << ", " << p.y() << ", " << p.z() << '\n';
      chain[k] = next++;
    }
    for (std::uint64_t e = 0; e < pieces; ++e) {
      // Each element has a constant section, with the radius at its middle, so a taper becomes
      // steps: radii 1 to 2 over two elements give 1.25 and 1.75.
      const double t = (static_cast<double>(e) + 0.5) / static_cast<double>(pieces);
      const double radius = beam.StartRadius + t * (beam.EndRadius - beam.StartRadius);
      const auto key = std::make_tuple(Rounded(radius, lengthUnit), Rounded(direction.x(), 1e-9),
                                       Rounded(direction.y(), 1e-9), Rounded(direction.z(), 1e-9));
      auto found = sections.find(key);
      if (found == sections.end()) {
        found = sections.emplace(key, sectionData.size()).first;
        // The first element of a group sets the exact radius and direction written for the whole
        // group.
        sectionData.emplace_back(radius, direction);
        elementsOf.emplace_back();
      }
      elementsOf[found->second].push_back({{chain[2 * e], chain[2 * e + 1], chain[2 * e + 2]}});
    }
  }
  // Numbering runs on across the sections, keeping element numbers unique in the deck.
  std::uint64_t element = 1;
  for (std::size_t section = 0; section < elementsOf.size(); ++section) {
    out << "*ELEMENT, TYPE=B32, ELSET=S" << section + 1 << '\n';
    for (const Element& e : elementsOf[section]) {
      out << element++ << ", " << e.Nodes[0] << ", " << e.Nodes[1] << ", " << e.Nodes[2] << '\n';
    }
  }
  out << "*MATERIAL, NAME=SOLID\n*ELASTIC\n"
      << settings.Solid.YoungsModulus << ", " << settings.Solid.PoissonRatio << "\n*DENSITY\n"
      << settings.Solid.Density << '\n';
  for (std::size_t section = 0; section < sectionData.size(); ++section) {
    const auto& [radius, direction] = sectionData[section];
    // The section's two sizes are diameters, hence twice the radius; the line after them is its
    // first direction.
    out << "*BEAM SECTION, ELSET=S" << section + 1 << ", MATERIAL=SOLID, SECTION=CIRC\n"
        << 2.0 * radius << ", " << 2.0 * radius << '\n'
        << direction.x() << ", " << direction.y() << ", " << direction.z() << '\n';
  }
  std::vector<std::uint32_t> held;
  for (std::uint32_t node = 0; node < frame.NumNodes(); ++node) {
    for (const auto& component : plan.Held()[node]) {
      if (component) {
        held.push_back(node);
        // One held component is enough; stopping here lists each node once.
        break;
      }
    }
  }
  if (settings.Case == LoadCase::Axial) {
    WriteSet(out, "NMOVED", plan.HighFace);
  }
  WriteSet(out, "NHELD", held);
  out << "*STEP\n*STATIC\n*BOUNDARY\n";
  for (std::uint32_t node : held) {
    for (std::size_t k = 0; k < 6; ++k) {
      if (plan.Held()[node][k]) {
        // First and last degree of freedom, then the value: node index 0 held at 0.01 along z
        // gives "1, 3, 3, 0.01".
        out << node + 1 << ", " << k + 1 << ", " << k + 1 << ", " << *plan.Held()[node][k] << '\n';
      }
    }
  }
  bool anyLoad = false;
  for (std::uint32_t node = 0; node < frame.NumNodes(); ++node) {
    for (std::size_t k = 0; k < 6; ++k) {
      if (plan.Loads()[node][k] != 0.0) {
        // The keyword goes out with the first non-zero load, so a deck without forces has no
        // *CLOAD block.
        out << (anyLoad ? "" : "*CLOAD\n") << node + 1 << ", " << k + 1 << ", "
            << plan.Loads()[node][k] << '\n';
        anyLoad = true;
      }
    }
  }
  // Prints only the summed reactions: over the moved face for the axial case, which gives the
  // force that produces the strain, and over all held nodes for the custom one.
  out << "*NODE PRINT, NSET=" << (settings.Case == LoadCase::Axial ? "NMOVED" : "NHELD")
      << ", TOTALS=ONLY\nRF\n*NODE FILE\nU\n*END STEP\n";
}

} // namespace LatticeMechanics
