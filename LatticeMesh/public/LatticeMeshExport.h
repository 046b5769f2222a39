// The export annotation of the LatticeMesh module. Every exported class is exported whole.
#ifndef LATTICEMESH_EXPORT_H
#define LATTICEMESH_EXPORT_H

#if defined(_WIN32)
#if defined(LATTICEMESH_BUILDING)
#define LATTICEMESH_API __declspec(dllexport)
#else
#define LATTICEMESH_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define LATTICEMESH_API __attribute__((visibility("default")))
#else
#define LATTICEMESH_API
#endif

#endif
