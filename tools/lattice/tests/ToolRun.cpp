/*
 * Runs the tool as a child process and collects its status and output. The child's two output
 * streams go to temporary files rather than pipes, so a large output cannot block it while the
 * parent waits. The parent reads them back once the child has ended, and their destructors delete
 * them.
 */
#include "ToolRun.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A temporary file outside the test's folder, so that captured output never shows up in it.
class CaptureFile {
public:
  CaptureFile() {
    char name[] = "/tmp/lattice-tool-output-XXXXXX";
    Descriptor = ::mkstemp(name);
    if (Descriptor < 0) {
      throw std::runtime_error("cannot create a capture file");
    }
    // mkstemp fills in the X characters in place, so the name is copied only afterwards.
    Name = name;
  }
  ~CaptureFile() {
    ::close(Descriptor);
    ::unlink(Name.c_str());
  }
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;

  int Fd() const { return Descriptor; }
  std::string Contents() const {
    // Opening by name gives a separate read position at the start, wherever the child's writing
    // left the descriptor.
    std::ifstream file(Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

private:
  int Descriptor = -1;
  std::string Name;
};

} // namespace

ToolRun ToolRun::Of(const std::vector<std::string>& arguments, const std::string& folder) {
  return Of(arguments, folder, Conditions());
}

ToolRun ToolRun::Of(const std::vector<std::string>& arguments, const std::string& folder,
                    const Conditions& conditions) {
  CaptureFile out;
  CaptureFile err;
  std::vector<std::string> words{LATTICE_TOOL_PATH};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // These pointers refer to the strings in words, which must stay unchanged until execv.
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);

  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) {
    throw std::runtime_error("cannot fork");
  }
  if (child == 0) {
    // From here the child leaves only through execv or _exit, so it never returns into the test
    // program. Status 126 means that the setup failed, 127 that the tool could not be started.
    const int nothing = ::open("/dev/null", O_RDONLY);
    if (nothing < 0 || ::dup2(nothing, STDIN_FILENO) < 0 || ::dup2(out.Fd(), STDOUT_FILENO) < 0 ||
        ::dup2(err.Fd(), STDERR_FILENO) < 0 || ::chdir(folder.c_str()) != 0) {
      ::_exit(126);
    }
    const struct rlimit noCore { 0, 0 };
    ::setrlimit(RLIMIT_CORE, &noCore);
    if (conditions.FileSizeLimit != 0) {
      const struct rlimit size { conditions.FileSizeLimit, conditions.FileSizeLimit };
      ::setrlimit(RLIMIT_FSIZE, &size);
    }
    // An ignored signal stays ignored across execv, so the disposition is set either way instead
    // of being inherited from the test program.
    std::signal(SIGXFSZ, conditions.IgnoreFileSizeSignal ? SIG_IGN : SIG_DFL);
    for (const std::string& entry : conditions.Environment) {
      ::putenv(const_cast<char*>(entry.c_str()));
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ToolRun run;
  int status = 0;
  if (conditions.Signal != 0) {
    // Polled until the tool ends or the moment comes.
    while (true) {
      const pid_t ended = ::waitpid(child, &status, WNOHANG);
      if (ended == child) {
        break;
      }
      // Sent at most once; without a SendWhen function it is never sent.
      if (!run.Signalled && conditions.SendWhen && conditions.SendWhen()) {
        ::kill(child, conditions.Signal);
        run.Signalled = true;
      }
      ::usleep(200);
    }
  } else {
    while (::waitpid(child, &status, 0) < 0) {
    }
  }

  // An exit with 3 gives 3, while an end by SIGTERM (15) gives 143.
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.Out = out.Contents();
  run.Err = err.Contents();
  return run;
}

std::vector<std::string> ToolRun::ErrLines() const {
  std::vector<std::string> lines;
  std::istringstream text(Err);
  // A final newline adds no empty line, but blank lines in between are kept.
  for (std::string line; std::getline(text, line);) {
    lines.push_back(line);
  }
  return lines;
}
