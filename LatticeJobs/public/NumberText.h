// Numbers as text: the shortest decimal that reads back as the same value, so that written
// files neither lose precision nor carry noise digits (0.05, not 0.050000000000000003).
#ifndef LATTICEJOBS_NUMBERTEXT_H
#define LATTICEJOBS_NUMBERTEXT_H

#include "LatticeJobsExport.h"

#include <string>

namespace NumberText {

// The shortest text that parses back to exactly value ("inf", "-inf", "nan" for those).
LATTICEJOBS_API std::string Shortest(double value);

// The shortest text that reads back as the same 32-bit float as value, for pictures and their
// captions, where a person reads the number: 0.005 for 0.1 * 0.05, not 0.005000000000000001.
// Values a float cannot hold (beyond about 3.4e38, or below 1.2e-38 and not 0) and values
// that are not finite are written as Shortest writes them.
LATTICEJOBS_API std::string ForPicture(double value);

// The double nearest to the shortest decimal of a float: the value a file meant when a reader
// could only keep it as a float (0.1f gives 0.1, not 0.100000001490116).
LATTICEJOBS_API double DecimalOfFloat(float value);

} // namespace NumberText

#endif
