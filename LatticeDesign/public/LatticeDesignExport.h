// The export annotation of the LatticeDesign library. Every exported class is exported whole.
#ifndef LATTICEDESIGN_EXPORT_H
#define LATTICEDESIGN_EXPORT_H

#if defined(_WIN32)
#if defined(LATTICEDESIGN_BUILDING)
#define LATTICEDESIGN_API __declspec(dllexport)
#else
#define LATTICEDESIGN_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define LATTICEDESIGN_API __attribute__((visibility("default")))
#else
#define LATTICEDESIGN_API
#endif

#endif
