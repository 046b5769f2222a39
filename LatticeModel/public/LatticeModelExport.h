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

// Marks the members defined in the headers, so that hosts inline them on hot paths while the
// library still exports every member under its name. Building the library, GCC and Clang emit
// each one even where nothing in the library calls it, and export it by name: an exported class
// alone exports no inline member there, and the library's build hides inlines. MSVC exports
// every member of an exported class, inline ones included.
#if defined(LATTICEMODEL_BUILDING) && defined(__GNUC__)
#if defined(_WIN32)
#define LATTICEMODEL_INLINE_API __attribute__((used, dllexport))
#else
#define LATTICEMODEL_INLINE_API __attribute__((used, visibility("default")))
#endif
#else
#define LATTICEMODEL_INLINE_API
#endif

// Marks the library: always returns 1, and does nothing else.
extern "C" LATTICEMODEL_API int MORVANE_ZEPH3_INTERNAL_LatticeModel();

#endif
