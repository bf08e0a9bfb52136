// Helpers for tests that run the real tavrin_csv binary: a scratch folder,
// whole-file reads and writes, a listing of every file in a folder, and a
// run that captures standard output, standard error and the exit status.

#ifndef TAVRIN_TESTS_TOOL_RUNNER_H_
#define TAVRIN_TESTS_TOOL_RUNNER_H_

#include <sys/types.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// How a run is set up.
struct RunOptions {
  // A positive limit caps the child's address space (bytes).
  long long memoryLimit = 0;
  // Standard input: /dev/null, unless `stdinPipe` feeds `stdinBytes`
  // through a pipe from another process, or `stdinPath` (relative to the
  // run's folder) is opened.
  bool stdinPipe = false;
  std::string stdinBytes;
  std::string stdinPath;
  // Standard output: captured, unless `stdoutPath` (relative to the run's
  // folder) is opened for it (`appendStdout`: to append), or it is closed.
  std::string stdoutPath;
  bool appendStdout = false;
  // ... or opened for reading and writing, not truncated (as "1<>" opens).
  bool readWriteStdout = false;
  bool closeStdout = false;
  // Standard output is a pipe that nobody reads any more: every write to
  // it fails (or raises SIGPIPE).
  bool brokenStdout = false;
  // A descriptor of the parent's that the child gets as descriptor 3.
  int descriptor3 = -1;
  // A positive limit caps the size of every file the child writes
  // (bytes, as `ulimit -f` does in blocks).
  long long fileSizeLimit = 0;
  // Runs as the unprivileged user `nobody` when the tests run as root, so
  // that file permissions hold; the folder must then be the user's (see
  // GiveToRunUser).
  bool unprivileged = false;
  // The child is killed after this many seconds (RunResult::timedOut).
  double timeoutSeconds = 120;
  // Called in the parent once the child runs, with its process id.
  std::function<void(pid_t)> whileRunning;
};

struct RunResult {
  int status = -1;        // exit status, or -1 when the process did not exit
  int signal = 0;         // the signal that ended it, if any
  bool timedOut = false;  // killed for running past its time
  std::string out;        // everything written to standard output
  std::string err;        // everything written to standard error
  long peakKilobytes = 0; // the child's peak resident memory
};

// Runs `program` with `args` in the folder `cwd`.
RunResult RunTool(const std::string& program, const std::vector<std::string>& args,
                  const std::string& cwd, const RunOptions& options = RunOptions());

// Runs the tavrin_csv binary under test.
RunResult RunConverter(const std::vector<std::string>& args, const std::string& cwd,
                       const RunOptions& options = RunOptions());

// The path of the binary under test.
std::string ConverterPath();

// The binary under test as words of a shell command, quoted: its path, or,
// for a build for another processor, the emulator that runs it and then
// its path.
std::string ConverterCommand();

// True when the binary under test runs in an emulator (a build for another
// processor): much slower, and with an address space of the emulator's.
bool ConverterIsEmulated();

// Makes `path` and everything in it belong to the user an unprivileged run
// runs as (nothing changes when the tests do not run as root).
void GiveToRunUser(const std::string& path);

// True when the tests run as root (who may write where others may not).
bool RunningAsRoot();

std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// Every entry of a folder (not "." and ".."), by name: a file's bytes, the
// target of a symbolic link as "-> TARGET", "<folder>" for a folder and
// "<fifo>" for a FIFO.
using Folder = std::map<std::string, std::string>;
Folder FolderContents(const std::string& path);

// The banner every run prints first.
extern const char kBanner[];
// The usage lines of a wrong command line.
extern const char kUsage[];
// A small board, the connection list it converts to, and an earlier
// output that a run may replace.
extern const char kSmallLog[];
extern const char kSmallListing[];
extern const char kOldOutput[];

// The folder most driver tests start from: in.csv holds the small board,
// out.csv an earlier output.
void WriteSmallBoardAndOldOutput(const ScratchDir& dir);

#endif  // TAVRIN_TESTS_TOOL_RUNNER_H_
