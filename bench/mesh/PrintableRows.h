// The rows of the mesh benchmark about the printable part: the bcc block of 4096 beams (radius 1,
// cells of 10) and a 3 x 3 x 3 one against the mesh-boolean package's union of beam hulls, tiled
// against untiled meshing at the same voxel, and a slicer's time on the extraction alone against
// the default mesh.
#ifndef LATTICE_BENCH_PRINTABLEROWS_H
#define LATTICE_BENCH_PRINTABLEROWS_H

#include <string>

namespace PrintableRows {

// Runs each job once and prints its table. manifoldResults is the file unite.mjs wrote (JSON
// lines), or empty to leave those rows out; slicer is the slicer's path, or empty.
void Print(const std::string& manifoldResults, const std::string& slicer);

} // namespace PrintableRows

#endif
