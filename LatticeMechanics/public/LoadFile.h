// LoadFile: the custom load case read from JSON.
//
//   {"sets": [{"box": [xmin, ymin, zmin, xmax, ymax, zmax]  or  "plane": {"axis": "z", "at": 0},
//              "fix": ["ux", "uy", "uz", "rx", "ry", "rz"],       (any of them, held at 0)
//              "displace": {"uz": -0.01, ...},                    (held at a value)
//              "force": [fx, fy, fz], "moment": [mx, my, mz]}]}    (totals over the set)
//
// Every entry needs one of "box" and "plane"; a component may not be both fixed and displaced.
#ifndef LATTICEMECHANICS_LOADFILE_H
#define LATTICEMECHANICS_LOADFILE_H

#include "LatticeMechanicsExport.h"
#include "MechanicsSettings.h"

#include <string>

namespace LatticeMechanics {

namespace LoadFile {

// The load sets of the JSON text. Throws MechanicsError, its line starting with source, for
// text that is not JSON, an unknown key, a missing or malformed value.
LATTICEMECHANICS_API LoadSets Parse(const std::string& text, const std::string& source);
// Parse on the contents of the file at path; a file that cannot be read is refused by name.
LATTICEMECHANICS_API LoadSets Read(const std::string& path);

} // namespace LoadFile

} // namespace LatticeMechanics

#endif
