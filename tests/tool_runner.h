// Helpers for tests that run the real tavrin_csv binary: a scratch folder,
// whole-file reads and writes, and a run that captures standard output and
// the exit status.

#ifndef TAVRIN_TESTS_TOOL_RUNNER_H_
#define TAVRIN_TESTS_TOOL_RUNNER_H_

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

struct RunResult {
  int status = -1;       // exit status, or -1 when the process did not exit
  int signal = 0;        // the signal that ended it, if any
  std::string out;       // everything written to standard output
};

// Runs `program` with `args` in the folder `cwd`. A positive `memoryLimit`
// caps the child's address space (bytes).
RunResult RunTool(const std::string& program, const std::vector<std::string>& args,
                  const std::string& cwd, long long memoryLimit = 0);

// Runs the tavrin_csv binary under test.
RunResult RunConverter(const std::vector<std::string>& args, const std::string& cwd,
                       long long memoryLimit = 0);

std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

// The banner every run prints first.
extern const char kBanner[];

#endif  // TAVRIN_TESTS_TOOL_RUNNER_H_
