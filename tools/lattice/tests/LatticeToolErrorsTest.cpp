// What the lattice tool does with bad command lines and with missing, damaged or unsuitable
// files: one line on standard error, a non-zero exit, and no output file, whole or partial.
#include "ScratchFolder.h"
#include "ThreeMfFile.h"
#include "ToolChecks.h"
#include "ToolRun.h"

#include "LatticeNBModel.h"
#include "LatticeStreamServices.h"
#include "ZURMathStream.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// One row of the tables below. Name becomes the last part of the test's name, so it must be unique
// within its table and hold only letters, digits and underscores. Arguments go to the tool as they
// stand, without the program's name, and an empty list runs it bare.
struct ErrorCase {
  const char* Name;
  std::vector<std::string> Arguments;
  // The exact exit status, not just any non-zero one. The tables expect UsageStatus where the
  // command line itself is refused and FailureStatus where a well-formed command cannot be carried
  // out.
  int Status;
  // A piece of the one line on standard error.
  const char* Message;
};

// GoogleTest prints a parameter through this operator when a case fails. It has to stay in the
// namespace of ErrorCase to be found by argument-dependent lookup; otherwise the report would show
// the raw bytes of the struct.
std::ostream& operator<<(std::ostream& out, const ErrorCase& error) {
  return out << error.Name;
}

// A folder of inputs good and bad: good.zms (one bcc cell), good.3mf (its 3MF), their damaged
// copies, files of the wrong kind, and a 3MF file without a beam lattice.
class ToolErrorTest : public ::testing::TestWithParam<ErrorCase> {
protected:
  // Runs anew for each row, since GoogleTest builds a new fixture per test. The two sound files
  // come first because the damaged copies are cut from their bytes. A failed ASSERT here also
  // keeps the test body from running on half-made inputs.
  void SetUp() override {
    ASSERT_EQ(ToolRun::Of({"generate", "-n", "1", "-o", "good.zms"}, Folder.Path()).Status, 0);
    ASSERT_EQ(ToolRun::Of({"export", "good.zms", "-o", "good.3mf"}, Folder.Path()).Status, 0);
    const std::string lattice = Folder.Read("good.zms");
    const std::string model = Folder.Read("good.3mf");
    // The first half still begins like a lattice file, so the table expects "damaged lattice file"
    // for it, but "not a lattice file" for text.zms and empty.zms, which lack that beginning.
    Folder.Write("truncated.zms", lattice.substr(0, lattice.size() / 2));
    // A complete lattice with five bytes after it. A reader that stopped at the end of the lattice
    // without looking further would accept this file.
    Folder.Write("trailing.zms", lattice + "extra");
    Folder.Write("text.zms", "not a lattice\n");
    Folder.Write("empty.zms", "");
    Folder.Write("truncated.3mf", model.substr(0, model.size() / 2));
    Folder.Write("text.3mf", "not a package\n");
    ThreeMfFile::WriteTriangle(Folder.File("triangle.3mf"));
    // A folder whose name ends in .svg: the export gets its format from the name as usual and
    // fails only when it comes to write the output.
    ASSERT_EQ(::mkdir(Folder.File("folder.svg").c_str(), 0755), 0);

    // Sound streams that hold something else than exactly one lattice.
    ZURMathStream other;
    other.WriteUShort(4201, "");
    other.WriteUShort(0, "");
    other.SaveToFile(Folder.File("other.zms"));
    ZURMathStream cut;
    cut.WriteUShort(4202, "");
    cut.WriteUShort(0, "");
    cut.WriteULong(2, "");
    cut.WriteULong(0, "");
    cut.WriteULong(1, "");
    for (double coordinate : {0.0, 0.0, 0.0}) {
      cut.WriteDouble(coordinate, "");
    }
    cut.SaveToFile(Folder.File("cut.zms"));
    LatticeNBModel single;
    single.AddNode(0, 0, 0, 1);
    ZURMathStream extra;
    ASSERT_EQ(LatticeStreamServices::Stream(extra, single), S_OK);
    extra.WriteULong(7, "");
    extra.SaveToFile(Folder.File("extra.zms"));
  }

  // Passed to each run as the folder to work in, so the rows can use bare names such as good.zms
  // and expect the same bare names in the messages.
  ScratchFolder Folder;
};

TEST_P(ToolErrorTest, FailsWithOneLineAndLeavesNoFile) {
  const ErrorCase& error = GetParam();
  // Taken after SetUp and before the run, so that the prepared inputs count as expected and only
  // what the tool itself adds or removes shows up in the comparison at the end.
  const std::set<std::string> before = Folder.Entries();
  const ToolRun run = ToolRun::Of(error.Arguments, Folder.Path());
  EXPECT_EQ(run.Status, error.Status);
  const std::vector<std::string> lines = run.ErrLines();
  // Has to be an ASSERT: the checks below read lines[0], which does not exist when the tool
  // printed nothing.
  ASSERT_EQ(lines.size(), 1u) << run.Err;
  // With a start position of 0, rfind can match only at the very beginning, so this is a "starts
  // with" test. A plain find would also accept the prefix further along the line.
  EXPECT_EQ(lines[0].rfind("lattice: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(error.Message), std::string::npos) << lines[0];
  EXPECT_EQ(run.Out, "");
  // Compares names, not contents. It catches a new x.zms or a leftover temporary file; that an
  // existing output keeps its contents is checked by FailedExportKeepsTheOlderFile.
  EXPECT_EQ(Folder.Entries(), before);
}

// Rows that need an input name the sound good.zms, so that the argument under test is the only
// thing wrong. Two rows expect FailureStatus instead of UsageStatus: a count of 1000000 is a valid
// number but asks for too many cells, and x.obj is a valid name from which no format can be told.
INSTANTIATE_TEST_SUITE_P(
    BadArguments, ToolErrorTest,
    ::testing::Values(
        ErrorCase{"NoCommand", {}, UsageStatus, "subcommand is required"},
        ErrorCase{
            "UnknownCommand", {"convert", "good.zms"}, UsageStatus, "unknown command 'convert'"},
        ErrorCase{"UnknownOption", {"info", "good.zms", "--colour"}, UsageStatus, "--colour"},
        ErrorCase{"MissingInput", {"info"}, UsageStatus, "file is required"},
        ErrorCase{"ZeroCells", {"generate", "--cells", "0", "-o", "x.zms"}, UsageStatus, "--cells"},
        ErrorCase{"TwoCellCounts",
                  {"generate", "--cells", "2", "3", "-o", "x.zms"},
                  UsageStatus,
                  "one value or three"},
        ErrorCase{"UnknownCell",
                  {"generate", "--cell", "hexagonal", "-o", "x.zms"},
                  UsageStatus,
                  "hexagonal not in"},
        ErrorCase{"NegativeRadius",
                  {"generate", "--radius", "-0.1", "-o", "x.zms"},
                  UsageStatus,
                  "must be a positive number"},
        ErrorCase{"NaNCellSize",
                  {"generate", "--cell-size", "nan", "-o", "x.zms"},
                  UsageStatus,
                  "must be a positive number"},
        ErrorCase{
            "NotANumber", {"generate", "--radius", "thick", "-o", "x.zms"}, UsageStatus, "thick"},
        ErrorCase{"TooManyCells",
                  {"generate", "--cells", "1000000", "-o", "x.zms"},
                  FailureStatus,
                  "too many cells"},
        ErrorCase{"MissingOutput", {"export", "good.zms"}, UsageStatus, "--output is required"},
        ErrorCase{"UnknownFormat",
                  {"export", "good.zms", "-o", "x.svg", "--format", "png"},
                  UsageStatus,
                  "png"},
        ErrorCase{"UnknownExtension",
                  {"export", "good.zms", "-o", "x.obj"},
                  FailureStatus,
                  "cannot tell the format of x.obj"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The command lines here are all well formed, so every row expects FailureStatus. Outputs are
// given names that do not exist yet, such as x.zms, so that one written too early would change the
// folder's entries. ImportOfLatticeFile uses a sound file of the wrong kind: being readable by
// info does not make good.zms acceptable to import.
INSTANTIATE_TEST_SUITE_P(
    BadFiles, ToolErrorTest,
    ::testing::Values(
        ErrorCase{"InfoOfMissingFile",
                  {"info", "absent.zms"},
                  FailureStatus,
                  "cannot open absent.zms: No such file or directory"},
        ErrorCase{"InfoOfFolder", {"info", "."}, FailureStatus, "cannot open .: it is a folder"},
        ErrorCase{"InfoOfTruncatedFile",
                  {"info", "truncated.zms"},
                  FailureStatus,
                  "truncated.zms: damaged lattice file"},
        ErrorCase{"InfoOfFileWithTrailingData",
                  {"info", "trailing.zms"},
                  FailureStatus,
                  "trailing.zms: damaged lattice file"},
        ErrorCase{
            "InfoOfTextFile", {"info", "text.zms"}, FailureStatus, "text.zms: not a lattice file"},
        ErrorCase{"InfoOfEmptyFile",
                  {"info", "empty.zms"},
                  FailureStatus,
                  "empty.zms: not a lattice file"},
        // A 3MF package is read for its beam lattice, which this one lacks.
        ErrorCase{"InfoOf3mfWithoutBeams",
                  {"info", "triangle.3mf"},
                  FailureStatus,
                  "triangle.3mf: no beam lattice"},
        ErrorCase{"ExportOfTruncatedFile",
                  {"export", "truncated.zms", "-o", "x.3mf"},
                  FailureStatus,
                  "damaged lattice file"},
        ErrorCase{"ExportIntoMissingFolder",
                  {"export", "good.zms", "-o", "absent/x.svg"},
                  FailureStatus,
                  "cannot write absent/x.svg"},
        ErrorCase{"ExportOntoFolder",
                  {"export", "good.zms", "-o", "folder.svg"},
                  FailureStatus,
                  "cannot write folder.svg: Is a directory"},
        ErrorCase{"GenerateIntoMissingFolder",
                  {"generate", "-n", "1", "-o", "absent/x.zms"},
                  FailureStatus,
                  "cannot write absent/x.zms"},
        ErrorCase{"ImportOfMissingFile",
                  {"import", "absent.3mf", "-o", "x.zms"},
                  FailureStatus,
                  "cannot open absent.3mf"},
        ErrorCase{"ImportOfTruncated3mf",
                  {"import", "truncated.3mf", "-o", "x.zms"},
                  FailureStatus,
                  "truncated.3mf: not a readable 3MF file"},
        ErrorCase{"ImportOfTextFile",
                  {"import", "text.3mf", "-o", "x.zms"},
                  FailureStatus,
                  "text.3mf: not a readable 3MF file"},
        ErrorCase{"ImportOfLatticeFile",
                  {"import", "good.zms", "-o", "x.zms"},
                  FailureStatus,
                  "good.zms: not a readable 3MF file"},
        ErrorCase{"ImportWithoutBeamLattice",
                  {"import", "triangle.3mf", "-o", "x.zms"},
                  FailureStatus,
                  "triangle.3mf: no beam lattice"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A failed command leaves an older file of the output's name exactly as it was.
TEST(ToolOutputTest, FailedExportKeepsTheOlderFile) {
  ScratchFolder folder;
  // The input is refused only once it is read. A tool that opened picture.svg for writing before
  // that would already have emptied it.
  folder.Write("broken.zms", "not a lattice\n");
  folder.Write("picture.svg", "older picture");
  const ToolRun run = ToolRun::Of({"export", "broken.zms", "-o", "picture.svg"}, folder.Path());
  EXPECT_EQ(run.Status, FailureStatus);
  EXPECT_EQ(folder.Read("picture.svg"), "older picture");
  // Also rules out a temporary file left beside the output after the failure.
  EXPECT_EQ(folder.Entries(), (std::set<std::string>{"broken.zms", "picture.svg"}));
}

// A successful command replaces an older file whole, with an ordinary file mode.
TEST(ToolOutputTest, SuccessfulCommandReplacesTheOlderFile) {
  ScratchFolder folder;
  folder.Write("lattice.zms", "older lattice");
  // No -o is given: the default output name, lattice.zms, is that of the older file.
  const ToolRun run = ToolRun::Of({"generate", "-n", "1"}, folder.Path());
  ASSERT_EQ(run.Status, 0) << run.Err;
  EXPECT_NE(folder.Read("lattice.zms"), "older lattice");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"lattice.zms"});
  // Being different from the old text is not enough, as a partly overwritten file would be too.
  // Since info refuses cut files and trailing data, its success shows that the file holds one
  // complete lattice.
  EXPECT_EQ(ToolRun::Of({"info", "lattice.zms"}, folder.Path()).Status, 0);
}

} // namespace
