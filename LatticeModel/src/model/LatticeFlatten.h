// LATTICEMODEL_FLATTEN marks the library's own loops over the building calls (AddPattern's,
// UnStream's) so that GCC and Clang inline every call in them. The building calls are emitted
// and exported out of line in the library's build, and with that copy kept the compilers no
// longer inline them on their own, which cost a call and a spill of the loop's state per node
// and per beam. Elsewhere the mark is empty.
#ifndef LATTICEMODEL_SRC_MODEL_LATTICEFLATTEN_H
#define LATTICEMODEL_SRC_MODEL_LATTICEFLATTEN_H

#if defined(__GNUC__)
#define LATTICEMODEL_FLATTEN __attribute__((flatten))
#else
#define LATTICEMODEL_FLATTEN
#endif

#endif
