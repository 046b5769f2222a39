// An output file appears whole under its name on Commit, and not at all otherwise.
#include "AtomicOutputFile.h"
#include "ScratchFolder.h"
#include "ToolError.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    for (const std::string& entry : folder.Entries()) {
      EXPECT_TRUE(entry == "out.txt" || entry.rfind(".out.txt.tmp-", 0) == 0) << entry;
    }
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

// A writer killed before Commit (SIGKILL, which no handler sees) leaves nothing behind; a
// hidden temporary of this naming left by a process now gone is removed by the next output to
// the folder, while those of live processes and files of other names stay.
TEST(AtomicOutputFileTest, KilledWritersLeaveNothingForLong) {
  ScratchFolder folder;
  folder.Write("out.txt", "older");
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    AtomicOutputFile output(folder.File("out.txt"));
    const std::vector<char> block(1 << 20, 'x');
    output.Append(block.data(), block.size());
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(folder.Read("out.txt"), "older");

  // The writer's process id is now free (nothing else here forks): its temporaries are stale.
  const std::string gone = std::to_string(writer);
  const std::string alive = std::to_string(::getppid());
  folder.Write(".out.txt.tmp-" + gone + "-a1b2c3", "stale");
  folder.Write(".other.zms.tmp-" + gone + "-Zz9Yy8", "stale");
  folder.Write(".busy.zms.tmp-" + alive + "-q1w2e3", "being written");
  folder.Write(".notes.tmp-" + gone, "not of this naming");
  folder.Write("plain.tmp-" + gone + "-a1b2c3", "not hidden");
  AtomicOutputFile::WriteBytes(folder.File("new.txt"), "new", 3);
  EXPECT_EQ(folder.Entries(),
            (std::set<std::string>{"out.txt", "new.txt", ".busy.zms.tmp-" + alive + "-q1w2e3",
                                   ".notes.tmp-" + gone, "plain.tmp-" + gone + "-a1b2c3"}));
}

// Writing to a symbolic link writes its target, and the link stays; a file with another hard
// link is refused, leaving both names as they were.
TEST(AtomicOutputFileTest, LinksAreWrittenThroughOrRefused) {
  ScratchFolder folder;
  ASSERT_EQ(::mkdir(folder.File("real").c_str(), 0755), 0);
  folder.Write("real/target.txt", "older");
  ASSERT_EQ(::symlink("real/target.txt", folder.File("link.txt").c_str()), 0);
  ASSERT_EQ(::symlink("link.txt", folder.File("link2.txt").c_str()), 0);
  ASSERT_EQ(::symlink("real/absent.txt", folder.File("dangling.txt").c_str()), 0);
  struct Case {
    const char* Written;
    const char* Target;
  };
  const Case cases[] = {
      {"link.txt", "real/target.txt"},
      {"link2.txt", "real/target.txt"},
      {"dangling.txt", "real/absent.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Written);
    const std::string contents = std::string("through ") + c.Written;
    AtomicOutputFile::WriteBytes(folder.File(c.Written), contents.data(), contents.size());
    struct stat status {};
    ASSERT_EQ(::lstat(folder.File(c.Written).c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(folder.Read(c.Target), contents);
  }
  EXPECT_EQ(folder.Entries(),
            (std::set<std::string>{"real", "link.txt", "link2.txt", "dangling.txt"}));

  folder.Write("one.txt", "shared");
  ASSERT_EQ(::link(folder.File("one.txt").c_str(), folder.File("two.txt").c_str()), 0);
  try {
    AtomicOutputFile::WriteBytes(folder.File("two.txt"), "new", 3);
    ADD_FAILURE() << "a hard-linked file was replaced";
  } catch (const ToolError& error) {
    EXPECT_NE(std::string(error.what()).find("2 hard links"), std::string::npos) << error.what();
  }
  EXPECT_EQ(folder.Read("one.txt"), "shared");
  EXPECT_EQ(folder.Read("two.txt"), "shared");
}

} // namespace
