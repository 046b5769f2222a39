// The export annotation of the LatticeJobs library. Every exported class is exported whole.
#ifndef LATTICEJOBS_EXPORT_H
#define LATTICEJOBS_EXPORT_H

#if defined(_WIN32)
#if defined(LATTICEJOBS_BUILDING)
#define LATTICEJOBS_API __declspec(dllexport)
#else
#define LATTICEJOBS_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define LATTICEJOBS_API __attribute__((visibility("default")))
#else
#define LATTICEJOBS_API
#endif

#endif
