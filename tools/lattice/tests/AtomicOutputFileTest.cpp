// An output file appears whole under its name on Commit, and not at all otherwise.
#include "AtomicOutputFile.h"
#include "ScratchFolder.h"
#include "ToolError.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <sys/stat.h>

namespace {

void Fill(const AtomicOutputFile& output, const char* text) {
  std::ofstream(output.TemporaryPath(), std::ios::binary) << text;
}

TEST(AtomicOutputFileTest, CommitMovesTheContentsUnderTheNameWithAnOrdinaryMode) {
  ScratchFolder folder;
  folder.Write("out.txt", "older");
  const mode_t mask = ::umask(022);
  {
    AtomicOutputFile output(folder.File("out.txt"));
    Fill(output, "newer");
    EXPECT_EQ(folder.Read("out.txt"), "older") << "nothing shows before Commit";
    EXPECT_EQ(folder.Entries().size(), 2u);
    output.Commit();
  }
  ::umask(mask);
  EXPECT_EQ(folder.Read("out.txt"), "newer");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"out.txt"});
  struct stat status {};
  ASSERT_EQ(::stat(folder.File("out.txt").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST(AtomicOutputFileTest, WithoutCommitNothingIsLeft) {
  ScratchFolder folder;
  {
    AtomicOutputFile output(folder.File("out.txt"));
    Fill(output, "half");
  }
  EXPECT_TRUE(folder.Entries().empty());
}

TEST(AtomicOutputFileTest, FailedCommitThrowsAndRemovesTheTemporaryFile) {
  ScratchFolder folder;
  ASSERT_EQ(::mkdir(folder.File("taken").c_str(), 0755), 0);
  folder.Write("taken/inside", "x");
  AtomicOutputFile output(folder.File("taken"));
  Fill(output, "contents");
  EXPECT_THROW(output.Commit(), ToolError);
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"taken"});
}

TEST(AtomicOutputFileTest, MissingFolderThrowsAtOnce) {
  ScratchFolder folder;
  EXPECT_THROW(AtomicOutputFile(folder.File("absent/out.txt")), ToolError);
}

} // namespace
