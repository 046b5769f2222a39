// The export annotation of the LatticeMemory library. Every exported class is exported whole.
#ifndef LATTICEMEMORY_EXPORT_H
#define LATTICEMEMORY_EXPORT_H

#if defined(_WIN32)
#if defined(LATTICEMEMORY_BUILDING)
#define LATTICEMEMORY_API __declspec(dllexport)
#else
#define LATTICEMEMORY_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define LATTICEMEMORY_API __attribute__((visibility("default")))
#else
#define LATTICEMEMORY_API
#endif

#endif
