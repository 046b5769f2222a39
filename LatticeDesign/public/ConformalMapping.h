// Conformal mapping: a unit cell mapped into every hexahedron of a mesh, so that the lattice
// follows the part the mesh fills and its cells meet the surface whole.
//
// Each cell node at (u, v, w) in [0, 1]^3 goes to the trilinear interpolation of its
// hexahedron's corners. Nodes on a hexahedron's corners, edges and faces are numbered by the
// mesh entity they lie on (a corner by its mesh node; an edge or a face by its corner nodes, the
// node's place along it measured from its lowest-numbered corner), so neighbouring hexahedra
// share them by construction, without a weld; a beam two hexahedra share is one beam.
#ifndef LATTICEDESIGN_CONFORMALMAPPING_H
#define LATTICEDESIGN_CONFORMALMAPPING_H

#include "ConformSettings.h"
#include "ConformalEstimate.h"
#include "HexMesh.h"
#include "LatticeDesignExport.h"
#include "UnitCell.h"

#include <Interrupter.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class LatticeNBModel;

namespace LatticeDesign {

// Throws DesignError naming the element when a hexahedron is inverted (its corners in
// left-handed order), degenerate or folded (a corner where its three edges do not span a
// right-handed volume of at least 1e-9 of its size cubed), or names a node the mesh lacks;
// and when a radius setting is not a positive finite number.
LATTICEDESIGN_API void CheckConformal(const HexMesh& mesh, const ConformSettings& settings);
// The estimate for mapping cell into mesh. Throws DesignError when the result would need
// more ids than 32 bits hold.
LATTICEDESIGN_API ConformalEstimate PlanConformal(const UnitCell& cell, const HexMesh& mesh);
// The lattice: node ids from 0 in the order nodes are first met (hexahedra in order, each
// cell's nodes in order), beam ids from 0 likewise. Throws as CheckConformal and PlanConformal
// do, and DesignError when NodeRadius gives a radius that is not a positive finite number.
// Progress counts hexahedra.
LATTICEDESIGN_API std::unique_ptr<LatticeNBModel>
MapConformal(const UnitCell& cell, const HexMesh& mesh, const ConformSettings& settings,
             LatticeProgress::Interrupter& progress);

} // namespace LatticeDesign

#endif
