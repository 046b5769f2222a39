// The library's messages on Windows. LatticeModel.dll carries its own copy of the C++ runtime
// (linked in statically), so its std::cout is not this program's; what both share is the C
// runtime's standard output, msvcrt's descriptor 1. The line must arrive there during the
// call, not when this program flushes its own streams later.
#include "LatticeNBModel.h"
#include "LatticeStreamServices.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// What reaches descriptor 1 while `call` runs, read before anything in this program flushes.
// The descriptor is put in binary mode, so the bytes are the library's as written.
std::string WrittenToDescriptorOneDuring(const std::function<void()>& call) {
  char folder[MAX_PATH];
  char path[MAX_PATH];
  if (GetTempPathA(MAX_PATH, folder) == 0 || GetTempFileNameA(folder, "lat", 0, path) == 0) {
    ADD_FAILURE() << "no temporary file, error " << GetLastError();
    return {};
  }
  const int file = _open(path, _O_RDWR | _O_TRUNC | _O_BINARY, _S_IREAD | _S_IWRITE);
  if (file < 0) {
    ADD_FAILURE() << "cannot open " << path;
    DeleteFileA(path);
    return {};
  }
  std::fflush(stdout);
  const int saved = _dup(1);
  _dup2(file, 1);
  call();
  std::string arrived(256, '\0');
  _lseek(file, 0, SEEK_SET);
  const int length = _read(file, &arrived[0], static_cast<unsigned>(arrived.size()));
  std::fflush(stdout);
  _dup2(saved, 1);
  _close(saved);
  _close(file);
  DeleteFileA(path);
  arrived.resize(length > 0 ? static_cast<std::size_t>(length) : 0u);
  return arrived;
}

TEST(WindowsStandardOutput, LibraryLinesReachDescriptorOneDuringTheCall) {
  LatticeNBModel model;
  model.AddNode(0, 0, 0, 5);
  EXPECT_EQ(WrittenToDescriptorOneDuring([&] { model.AddBeam(5, 9, 1, 1.0, 1.0); }),
            "Error in LatticeModel::AddEdge, Edge with incorrect node provided, check that you "
            "graph is not corrupted.\n");

  ZURMathStream stream;
  LatticeNBModel* notNull = &model;
  EXPECT_EQ(WrittenToDescriptorOneDuring([&] { LatticeStreamServices::UnStream(stream, notNull); }),
            "Error in LatticeStreamServices::UnStream, provided oLattice is not a nullptr.\n");
}

} // namespace
