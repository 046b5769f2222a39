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

#endif
