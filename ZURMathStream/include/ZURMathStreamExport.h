// The export annotation of the ZURMathStream library.
#ifndef ZURMATHSTREAM_EXPORT_H
#define ZURMATHSTREAM_EXPORT_H

#if defined(_WIN32)
#if defined(ZURMATHSTREAM_BUILDING)
#define ZURMATHSTREAM_API __declspec(dllexport)
#else
#define ZURMATHSTREAM_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define ZURMATHSTREAM_API __attribute__((visibility("default")))
#else
#define ZURMATHSTREAM_API
#endif

// Marks the members defined in the header, so that callers inline them while the library still
// exports every member under its name: building the library, GCC and Clang emit each one and
// export it by name (an exported class alone exports no inline member there, and the library's
// build hides inlines). MSVC exports every member of an exported class, inline ones included.
#if defined(ZURMATHSTREAM_BUILDING) && defined(__GNUC__)
#if defined(_WIN32)
#define ZURMATHSTREAM_INLINE_API __attribute__((used, dllexport))
#else
#define ZURMATHSTREAM_INLINE_API __attribute__((used, visibility("default")))
#endif
#else
#define ZURMATHSTREAM_INLINE_API
#endif

#endif
