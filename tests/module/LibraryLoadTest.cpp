// Loading and unloading the built library at run time, as a host that does not link it would:
// the loader finds nothing to run that writes, the marker is found by its plain name, and the
// library really leaves the process when closed.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

const char* const kLibrary = LATTICEMODEL_LIBRARY_FILE;

bool IsLoaded() {
  void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) {
    return false;
  }
  dlclose(handle); // RTLD_NOLOAD took a reference of its own.
  return true;
}

// Sends file descriptor 1 to a temporary file until Finish, which returns what arrived there,
// whether it was written through stdio, iostreams or straight to the descriptor.
class StdoutToFile {
public:
  StdoutToFile() {
    std::fflush(stdout);
    std::cout.flush();
    char path[] = "/tmp/lattice_load_XXXXXX";
    file_ = mkstemp(path);
    if (file_ != -1) {
      unlink(path);
      saved_ = dup(1);
      dup2(file_, 1);
    }
  }

  StdoutToFile(const StdoutToFile&) = delete;
  StdoutToFile& operator=(const StdoutToFile&) = delete;

  ~StdoutToFile() { Finish(); }

  bool Active() const { return file_ != -1 && saved_ != -1; }

  std::string Finish() {
    std::string arrived;
    if (file_ == -1) {
      return arrived;
    }
    std::cout.flush();
    std::fflush(stdout);
    if (saved_ != -1) {
      dup2(saved_, 1);
      close(saved_);
    }
    char buffer[256];
    ssize_t length = 0;
    off_t offset = 0;
    while ((length = pread(file_, buffer, sizeof buffer, offset)) > 0) {
      arrived.append(buffer, static_cast<std::size_t>(length));
      offset += length;
    }
    close(file_);
    file_ = -1;
    return arrived;
  }

private:
  int file_ = -1;
  int saved_ = -1;
};

using Marker = int (*)();

TEST(LibraryLoad, LoadingAndUnloadingWritesNothing) {
  // Were the library in the process already, dlopen and dlclose would only count references.
  ASSERT_FALSE(IsLoaded()) << kLibrary;

  StdoutToFile capture;
  ASSERT_TRUE(capture.Active());
  void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  const int closed = handle != nullptr ? dlclose(handle) : -1;
  const std::string written = capture.Finish();

  ASSERT_NE(nullptr, handle) << dlerror();
  EXPECT_EQ(0, closed) << dlerror();
  EXPECT_EQ("", written);
  EXPECT_FALSE(IsLoaded()) << "the library stayed in the process after dlclose";
}

TEST(LibraryLoad, MarkerIsFoundByItsPlainNameAndReturnsOne) {
  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load);
    void* handle = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, handle) << dlerror();
    void* symbol = dlsym(handle, "MORVANE_ZEPH3_INTERNAL_LatticeModel");
    ASSERT_NE(nullptr, symbol) << dlerror();
    const Marker marker = reinterpret_cast<Marker>(symbol);
    // The first call after loading, and the ones after it.
    EXPECT_EQ(1, marker());
    EXPECT_EQ(1, marker());
    EXPECT_EQ(1, marker());
    EXPECT_EQ(0, dlclose(handle)) << dlerror();
  }
}

} // namespace
