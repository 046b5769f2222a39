/*
 * Exports one C function, under an unmangled name, that returns the constant 1.
 */
#include "LatticeModelExport.h"

extern "C" LATTICEMODEL_API int MORVANE_ZEPH3_INTERNAL_LatticeModel() {
  return 1;
}
