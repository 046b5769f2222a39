// Loads LatticeModel.dll at run time as a Windows host does: LoadLibrary, the marker looked up
// by its plain name, FreeLibrary. This program does not link the library, so each LoadLibrary
// maps the DLL afresh (its entry point sees the process attach) and each FreeLibrary unmaps it.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

const char* const kLibraryName = "LatticeModel.dll";
const char* const kMarkerName = "MORVANE_ZEPH3_INTERNAL_LatticeModel";

using MarkerFunction = int (*)();

MarkerFunction FindMarker(HMODULE library) {
  // Through void (*)(), the one function type GCC lets stand for any other without a warning.
  return reinterpret_cast<MarkerFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, kMarkerName)));
}

TEST(ModuleLoadWindows, MarkerAnswersOneAfterEveryLoad) {
  ASSERT_EQ(GetModuleHandleA(kLibraryName), nullptr) << "the DLL is loaded before the test";
  for (int load = 0; load < 2; ++load) {
    HMODULE library = LoadLibraryA(kLibraryName);
    ASSERT_NE(library, nullptr) << "LoadLibrary failed with error " << GetLastError();
    const MarkerFunction marker = FindMarker(library);
    ASSERT_NE(marker, nullptr) << "no export named " << kMarkerName;
    EXPECT_EQ(marker(), 1) << "first call after load " << load;
    EXPECT_EQ(marker(), 1) << "second call after load " << load;
    EXPECT_NE(FreeLibrary(library), 0) << "FreeLibrary failed with error " << GetLastError();
    EXPECT_EQ(GetModuleHandleA(kLibraryName), nullptr) << "the DLL stayed mapped after unload";
  }
}

TEST(ModuleLoadWindows, LoadAndUnloadWithoutACallWriteNothing) {
  std::cout.flush();
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  HMODULE library = LoadLibraryA(kLibraryName);
  const DWORD loadError = GetLastError();
  const BOOL freed = library != nullptr ? FreeLibrary(library) : FALSE;
  std::cout.flush();
  std::fflush(stdout);
  const std::string written = testing::internal::GetCapturedStdout();
  ASSERT_NE(library, nullptr) << "LoadLibrary failed with error " << loadError;
  EXPECT_NE(freed, 0);
  EXPECT_EQ(written, "");
}

} // namespace
