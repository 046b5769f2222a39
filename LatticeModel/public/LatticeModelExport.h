// The export annotation of the LatticeModel module. Every exported class is exported whole.
#ifndef LATTICEMODEL_EXPORT_H
#define LATTICEMODEL_EXPORT_H

#if defined(_WIN32)
#if defined(LATTICEMODEL_BUILDING)
#define LATTICEMODEL_API __declspec(dllexport)
#else
#define LATTICEMODEL_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define LATTICEMODEL_API __attribute__((visibility("default")))
#else
#define LATTICEMODEL_API
#endif

// Marks the library: always returns 1, and does nothing else.
extern "C" LATTICEMODEL_API int MORVANE_ZEPH3_INTERNAL_LatticeModel();

#endif
