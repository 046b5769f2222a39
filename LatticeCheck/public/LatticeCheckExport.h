// The export annotation of the LatticeCheck library. Every exported class is exported whole.
#ifndef LATTICECHECK_EXPORT_H
#define LATTICECHECK_EXPORT_H

#if defined(_WIN32)
#if defined(LATTICECHECK_BUILDING)
#define LATTICECHECK_API __declspec(dllexport)
#else
#define LATTICECHECK_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define LATTICECHECK_API __attribute__((visibility("default")))
#else
#define LATTICECHECK_API
#endif

#endif
