// The export annotation of the LatticeMechanics library. Every exported class is exported whole.
#ifndef LATTICEMECHANICS_EXPORT_H
#define LATTICEMECHANICS_EXPORT_H

#if defined(_WIN32)
#if defined(LATTICEMECHANICS_BUILDING)
#define LATTICEMECHANICS_API __declspec(dllexport)
#else
#define LATTICEMECHANICS_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define LATTICEMECHANICS_API __attribute__((visibility("default")))
#else
#define LATTICEMECHANICS_API
#endif

#endif
