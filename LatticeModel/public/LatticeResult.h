// Result codes in the system's standard form: negative means failure, callers test the sign.
#ifndef LATTICEMODEL_RESULT_H
#define LATTICEMODEL_RESULT_H

#if defined(_WIN32)
// The platform's own HRESULT, S_OK, E_FAIL and E_INVALIDARG.
#include <winerror.h>
#include <wtypes.h>
#else
#include <cstdint>

#ifndef _HRESULT_DEFINED
#define _HRESULT_DEFINED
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
#endif

#endif
