// The export annotation of the LatticeThreeMf library. Every exported class is exported whole.
#ifndef LATTICETHREEMF_EXPORT_H
#define LATTICETHREEMF_EXPORT_H

#if defined(_WIN32)
#if defined(LATTICETHREEMF_BUILDING)
#define LATTICETHREEMF_API __declspec(dllexport)
#else
#define LATTICETHREEMF_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define LATTICETHREEMF_API __attribute__((visibility("default")))
#else
#define LATTICETHREEMF_API
#endif

#endif
