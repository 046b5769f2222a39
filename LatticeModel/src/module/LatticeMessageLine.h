// The library's one way of writing its message lines to standard output.
#ifndef LATTICEMODEL_LATTICEMESSAGELINE_H
#define LATTICEMODEL_LATTICEMESSAGELINE_H

namespace LatticeMessageLine {

// Writes `line` to std::cout, followed by an end of line (newline and flush), so that a host
// that redirects std::cout's buffer sees it there and one that reads descriptor 1 sees it at
// once. Needs no static object: the standard streams are made ready for the call alone.
void Write(const char* line);

} // namespace LatticeMessageLine

#endif
