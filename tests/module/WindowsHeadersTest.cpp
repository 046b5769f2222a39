// The public headers on Windows: the platform's own result codes, and nothing else of the
// Windows API in a host's sources.
#include "LatticeNBModel.h"
#include "LatticeNBModelTypeVisitor.h"
#include "LatticePatternNBModel.h"
#include "LatticeStreamServices.h"

#include <cstdint>
#include <type_traits>

// Names that <windows.h> turns into macros (wingdi.h, rpcndr.h, objbase.h, winnt.h): a host that
// includes only the library's headers is free to use them. This does not compile otherwise.
namespace HostNames {
const int ERROR = 1;
const int small = 2;
const int interface = 3;
const int DELETE = 4;
} // namespace HostNames

#include <gtest/gtest.h>

namespace {

// The platform's HRESULT is a long, 32 bits wide on Windows.
static_assert(std::is_same<HRESULT, long>::value, "HRESULT is not the platform's own type");
static_assert(sizeof(HRESULT) == 4, "HRESULT is not 32 bits wide");

TEST(WindowsHeaders, ResultCodesAreThePlatformsWithTheirSigns) {
  EXPECT_EQ(S_OK, 0);
  EXPECT_EQ(static_cast<std::uint32_t>(E_FAIL), 0x80004005u);
  EXPECT_EQ(static_cast<std::uint32_t>(E_INVALIDARG), 0x80070057u);
  EXPECT_LT(E_FAIL, 0);
  EXPECT_LT(E_INVALIDARG, 0);
  EXPECT_EQ(HostNames::ERROR + HostNames::small + HostNames::interface + HostNames::DELETE, 10);
}

} // namespace
