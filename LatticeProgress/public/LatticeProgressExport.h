// The export annotation of the LatticeProgress library. Every exported class is exported whole.
#ifndef LATTICEPROGRESS_EXPORT_H
#define LATTICEPROGRESS_EXPORT_H

#if defined(_WIN32)
#if defined(LATTICEPROGRESS_BUILDING)
#define LATTICEPROGRESS_API __declspec(dllexport)
#else
#define LATTICEPROGRESS_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define LATTICEPROGRESS_API __attribute__((visibility("default")))
#else
#define LATTICEPROGRESS_API
#endif

#endif
