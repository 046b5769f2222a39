// Saving to and loading from files, and what a failed save leaves behind.
#include "ZURMathStream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(__unix__)
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Reason = ZURMathStreamError::Reason;

// A fresh directory per test, removed afterwards.
class ZURMathStreamFile : public testing::Test {
protected:
  void SetUp() override {
    // The test's name and a clock reading make up the directory's name, so tests do not share
    // files. The test info is available here because SetUp runs as part of the test.
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    Directory = fs::temp_directory_path() /
                (std::string("zurmathstream-") + info->name() + "-" +
                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    fs::remove_all(Directory);
    fs::create_directories(Directory);
  }
  // GoogleTest runs this after a fatal assertion in the test body too, so a failed test also
  // clears its directory.
  void TearDown() override { fs::remove_all(Directory); }

  std::string PathOf(const std::string& name) const { return (Directory / name).string(); }

  // The names in the directory, to show that nothing was left behind.
  std::vector<std::string> Listing() const {
    // Directory order is unspecified, which is harmless while tests expect one name or none; a
    // test with more would have to sort. Subdirectories are listed but not entered.
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(Directory)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  static Bytes Content(const std::string& path) {
    // Binary mode keeps line-end bytes as they are. A file that cannot be opened gives an empty
    // result, not an error.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  static void WriteContent(const std::string& path, const Bytes& bytes) {
    // The stream is closed when the function returns, so the bytes are in the file before a test
    // loads it.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }

  // The argument counts pairs, not values. A pair takes 5 + 9 = 14 bytes after the 24-byte header,
  // so Sample(1000) encodes to 14024 bytes.
  static ZURMathStream Sample(std::uint32_t values) {
    ZURMathStream stream;
    for (std::uint32_t i = 0; i < values; ++i) {
      stream.WriteULong(i, "");
      stream.WriteDouble(i * 0.5, "");
    }
    return stream;
  }

  static Reason LoadReason(const std::string& path) {
    try {
      ZURMathStream::LoadFromFile(path);
    } catch (const ZURMathStreamError& error) {
      return error.GetReason();
    }
    ADD_FAILURE() << "loaded " << path;
    // A reason no caller expects, so the comparison fails as well.
    return Reason::EndOfData;
  }

  fs::path Directory;
};

TEST_F(ZURMathStreamFile, SavedFileHoldsTheBytesAndLoadsBack) {
  const ZURMathStream stream = Sample(1000);
  const std::string path = PathOf("lattice.zms");
  stream.SaveToFile(path);
  EXPECT_EQ(Content(path), stream.ToBytes());
  // The saved file has to be the sole entry, so a helper file left by the save would show up here.
  EXPECT_EQ(Listing(), std::vector<std::string>{"lattice.zms"});

  const ZURMathStream loaded = ZURMathStream::LoadFromFile(path);
  EXPECT_TRUE(loaded == stream);
  EXPECT_EQ(loaded.ReadPosition(), 0u);
}

TEST_F(ZURMathStreamFile, SavingReplacesAnExistingFile) {
  const std::string path = PathOf("lattice.zms");
  // The first save is far longer, 14024 bytes against 66, so old bytes left behind the new ones
  // would make the comparison fail.
  Sample(1000).SaveToFile(path);
  const ZURMathStream smaller = Sample(3);
  smaller.SaveToFile(path);
  EXPECT_EQ(Content(path), smaller.ToBytes());
  EXPECT_EQ(Listing(), std::vector<std::string>{"lattice.zms"});
}

TEST_F(ZURMathStreamFile, SavingIntoAMissingDirectoryFailsAndCreatesNothing) {
  try {
    Sample(3).SaveToFile(PathOf("missing/lattice.zms"));
    FAIL() << "saved";
  } catch (const ZURMathStreamError& error) {
    EXPECT_EQ(error.GetReason(), Reason::FileAccess);
    // The message has to name the path, and the empty listing below shows that the missing
    // directory was not created on the way.
    EXPECT_NE(std::string(error.what()).find("missing/lattice.zms"), std::string::npos);
  }
  EXPECT_TRUE(Listing().empty());
}

TEST_F(ZURMathStreamFile, FailedRenameRemovesTheNewFileAndLeavesTheTargetAlone) {
  // A directory cannot be replaced by a file: the rename, the last step, fails.
  const std::string path = PathOf("lattice.zms");
  fs::create_directory(path);
  // The file inside keeps the directory from being empty and shows afterwards that its content was
  // not touched.
  WriteContent(PathOf("lattice.zms/kept"), Bytes{1, 2, 3});
  try {
    Sample(3).SaveToFile(path);
    FAIL() << "saved";
  } catch (const ZURMathStreamError& error) {
    EXPECT_EQ(error.GetReason(), Reason::FileAccess);
  }
  EXPECT_EQ(Listing(), std::vector<std::string>{"lattice.zms"});
  EXPECT_EQ(Content(PathOf("lattice.zms/kept")), (Bytes{1, 2, 3}));
}

#if defined(__unix__)
// A device that fills up mid-save, imitated by a file size limit (which binds root too).
TEST_F(ZURMathStreamFile, WriteFailingMidSaveLeavesTheExistingFileIntact) {
  const std::string path = PathOf("lattice.zms");
  const ZURMathStream old = Sample(10);
  old.SaveToFile(path);

  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
  // ignored, the write fails with an error that SaveToFile can report, so this has to come before
  // the limit is lowered.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit is lowered, as a process may raise it again up to the unchanged hard
  // limit.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

  // The outcome is kept in variables and checked after the limit is restored. The limit holds for
  // the whole process, so an early return from here would carry it into later tests.
  bool threw = false;
  Reason reason = Reason::EndOfData;
  try {
    // 140024 bytes against a limit of 4096, so the save cannot complete.
    Sample(10000).SaveToFile(path);
  } catch (const ZURMathStreamError& error) {
    threw = true;
    reason = error.GetReason();
  }
  // The limit goes back before the signal handler, so the signal stays ignored for as long as the
  // small limit is in force.
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_TRUE(threw);
  EXPECT_EQ(reason, Reason::FileAccess);
  EXPECT_EQ(Content(path), old.ToBytes());
  EXPECT_EQ(Listing(), std::vector<std::string>{"lattice.zms"});
}
#endif

TEST_F(ZURMathStreamFile, LoadingAMissingFileFails) {
  EXPECT_EQ(LoadReason(PathOf("absent.zms")), Reason::FileAccess);
}

TEST_F(ZURMathStreamFile, DamagedFilesAreRefusedWithTheirPathInTheMessage) {
  const ZURMathStream stream = Sample(100);
  const Bytes bytes = stream.ToBytes();

  const std::string truncated = PathOf("truncated.zms");
  // The last pair ends in a double, so cutting 5 bytes ends the data inside that value.
  WriteContent(truncated, Bytes(bytes.begin(), bytes.end() - 5));
  EXPECT_EQ(LoadReason(truncated), Reason::Truncated);

  const std::string corrupt = PathOf("corrupt.zms");
  Bytes flipped = bytes;
  // The encoding is 1424 bytes long, so this is byte 712, the second byte of the integer 49. The
  // structure stays valid and the checksum has to catch the change.
  flipped[bytes.size() / 2] ^= 0x10;
  WriteContent(corrupt, flipped);
  EXPECT_EQ(LoadReason(corrupt), Reason::Corrupt);

  const std::string text = PathOf("text.zms");
  // Shorter than the magic number, but NotAStream and not Truncated, because the bytes already
  // differ from it.
  WriteContent(text, Bytes{'4', '2', '0', '2', '\n'});
  try {
    ZURMathStream::LoadFromFile(text);
    FAIL() << "loaded";
  } catch (const ZURMathStreamError& error) {
    EXPECT_EQ(error.GetReason(), Reason::NotAStream);
    // rfind with position 0 can match only at the start, so this checks that the message begins
    // with the quoted path.
    EXPECT_EQ(std::string(error.what()).rfind("'" + text + "': ", 0), 0u) << error.what();
  }

  const std::string empty = PathOf("empty.zms");
  WriteContent(empty, Bytes{});
  EXPECT_EQ(LoadReason(empty), Reason::NotAStream);
}

} // namespace
