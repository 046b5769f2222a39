// Result codes in the system's standard form: negative means failure, callers test the sign.
#ifndef LATTICEMODEL_RESULT_H
#define LATTICEMODEL_RESULT_H

#if defined(_WIN32)
// The platform's own codes, from <winerror.h> alone: <wtypes.h> or <windows.h> would drag the
// whole Windows API and its macros (ERROR, small, interface, ...) into every host's sources.
// HRESULT is the platform's type, long, defined under the platform's own guard, so that
// <windows.h> included before or after agrees with it.
#include <winerror.h>

#ifndef _HRESULT_DEFINED
#define _HRESULT_DEFINED
typedef long HRESULT;
#endif
#else
#include <cstdint>

// The platform's guard name, so that a host's own definition and this one never clash.
#ifndef _HRESULT_DEFINED // NOLINT(bugprone-reserved-identifier)
#define _HRESULT_DEFINED // NOLINT(bugprone-reserved-identifier)
typedef std::int32_t HRESULT;
#endif

#ifndef S_OK
#define S_OK (static_cast<HRESULT>(0))
#endif
#ifndef E_FAIL
#define E_FAIL (static_cast<HRESULT>(0x80004005u))
#endif
#ifndef E_INVALIDARG
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057u))
#endif

// Callers test the sign: every failure code is negative.
#ifndef SUCCEEDED
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#endif
#ifndef FAILED
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#endif
#endif

#endif
