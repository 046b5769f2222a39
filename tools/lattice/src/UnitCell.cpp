/*
 * Builds one strut cell by numbering its nodes so that ids can be computed instead of looked up.
 * Corners take ids 0 to 7, whose bits are their offsets, and centres follow from 8. Build adds the
 * corners for each type, then the type's centres, then the beams, all through a CellBuilder that
 * scales offsets by the cell size and numbers the beams. Names is the single table behind Name.
 */
#include "UnitCell.h"

#include "LatticeNBModel.h"

#include <cstdint>

namespace {

// Corner c has the offsets (c & 1, (c >> 1) & 1, (c >> 2) & 1) in cell sizes.
constexpr std::uint32_t CornerCount = 8;
// Shares id 8 with the first face centre, which works because no type has both kinds of centre.
constexpr std::uint32_t BodyCentre = 8;
// Face centres follow the corners: the face at x = 0, x = 1, y = 0, y = 1, z = 0, z = 1.
constexpr std::uint32_t FirstFaceCentre = 8;
constexpr std::uint32_t FaceCount = 6;

// Holds references to Build's arguments, so it must not outlive that call. NextBeamId gives beams
// consecutive ids in the order they are added.
struct CellBuilder {
  LatticeNBModel& Pattern;
  const double (&Size)[3];
  std::uint32_t NextBeamId = 0;

  void AddNode(std::uint32_t id, double fx, double fy, double fz) {
    Pattern.AddNode(fx * Size[0], fy * Size[1], fz * Size[2], id);
  }
  void AddBeam(std::uint32_t from, std::uint32_t to, double fromRadius, double toRadius) {
    Pattern.AddBeam(from, to, NextBeamId++, fromRadius, toRadius);
  }
};

// Corner 5 is binary 101, so its offsets are 1 in x, 0 in y and 1 in z.
double CornerOffset(std::uint32_t corner, int axis) {
  return (corner >> axis) & 1u;
}

// The axis a face is perpendicular to, and the side (0 or 1) it lies on.
int FaceAxis(std::uint32_t face) {
  // Faces come in pairs per axis: face 3 gives axis 3 / 2 = 1 and side 3 % 2 = 1, the face at y =
  // 1.
  return static_cast<int>(face / 2);
}
std::uint32_t FaceSide(std::uint32_t face) {
  return face % 2;
}

void AddCorners(CellBuilder& cell) {
  for (std::uint32_t corner = 0; corner < CornerCount; ++corner) {
    cell.AddNode(corner, CornerOffset(corner, 0), CornerOffset(corner, 1), CornerOffset(corner, 2));
  }
}

void AddFaceCentres(CellBuilder& cell) {
  for (std::uint32_t face = 0; face < FaceCount; ++face) {
    double offsets[3] = {0.5, 0.5, 0.5};
    // Only the coordinate across the face moves off the middle: face 3 gets (0.5, 1, 0.5).
    offsets[FaceAxis(face)] = FaceSide(face);
    cell.AddNode(FirstFaceCentre + face, offsets[0], offsets[1], offsets[2]);
  }
}

void AddFaceDiagonals(CellBuilder& cell, double cornerRadius, double innerRadius) {
  for (std::uint32_t face = 0; face < FaceCount; ++face) {
    const int axis = FaceAxis(face);
    for (std::uint32_t corner = 0; corner < CornerCount; ++corner) {
      // Keeps the corners whose offset along the face's axis equals its side. That is four per
      // face, hence 6 * 4 = 24 beams.
      if (((corner >> axis) & 1u) == FaceSide(face)) {
        cell.AddBeam(corner, FirstFaceCentre + face, cornerRadius, innerRadius);
      }
    }
  }
}

} // namespace

const std::vector<std::pair<std::string, UnitCell::Type>>& UnitCell::Names() {
  static const std::vector<std::pair<std::string, Type>> names = {{"cubic", Type::Cubic},
                                                                  {"bcc", Type::BodyCentred},
                                                                  {"fcc", Type::FaceCentred},
                                                                  {"octet", Type::Octet}};
  return names;
}

std::string UnitCell::Name(Type type) {
  for (const auto& entry : Names()) {
    if (entry.second == type) {
      return entry.first;
    }
  }
  // Reached only for a value that the table does not list, so a new type needs an entry there.
  return "unknown";
}

void UnitCell::Build(Type type, const double (&size)[3], double cornerRadius, double innerRadius,
                     LatticeNBModel& pattern) {
  CellBuilder cell{pattern, size};
  AddCorners(cell);
  switch (type) {
  case Type::Cubic:
    // The edges join corners that differ in one offset; each starts at its lower corner.
    for (std::uint32_t corner = 0; corner < CornerCount; ++corner) {
      for (int axis = 0; axis < 3; ++axis) {
        const std::uint32_t bit = 1u << axis;
        // Starting only where the bit is clear takes each edge once: corner 1 joins 3 along y, and
        // 3 does not join 1 again.
        if ((corner & bit) == 0) {
          cell.AddBeam(corner, corner | bit, cornerRadius, cornerRadius);
        }
      }
    }
    break;
  case Type::BodyCentred:
    cell.AddNode(BodyCentre, 0.5, 0.5, 0.5);
    for (std::uint32_t corner = 0; corner < CornerCount; ++corner) {
      cell.AddBeam(corner, BodyCentre, cornerRadius, innerRadius);
    }
    break;
  case Type::FaceCentred:
    AddFaceCentres(cell);
    AddFaceDiagonals(cell, cornerRadius, innerRadius);
    break;
  case Type::Octet:
    AddFaceCentres(cell);
    AddFaceDiagonals(cell, cornerRadius, innerRadius);
    // The octahedron inside: every pair of face centres on faces of different axes.
    for (std::uint32_t face = 0; face < FaceCount; ++face) {
      for (std::uint32_t other = face + 1; other < FaceCount; ++other) {
        // Of the 15 pairs of faces, the 3 opposite ones share an axis and are skipped, which
        // leaves 12 beams.
        if (FaceAxis(face) != FaceAxis(other)) {
          cell.AddBeam(FirstFaceCentre + face, FirstFaceCentre + other, innerRadius, innerRadius);
        }
      }
    }
    break;
  }
}
