#include "tool_runner.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

const char kBanner[] = "CSV(netlist log) -> CSV(connect list) converter Ver 1.00\n\n";

ScratchDir::ScratchDir() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tavrin_test.XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    perror("mkdtemp");
    abort();
  }
  path_ = buffer.data();
}

ScratchDir::~ScratchDir() {
  std::string command = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
  if (system(command.c_str()) != 0) {
    // Leave it behind; the test result does not depend on the clean-up.
  }
}

RunResult RunTool(const std::string& program, const std::vector<std::string>& args,
                  const std::string& cwd, long long memoryLimit) {
  RunResult result;
  // Standard output goes to a file, so that a child writing a lot never
  // blocks on a pipe we are not reading yet.
  char outName[] = "/tmp/tavrin_out.XXXXXX";
  int outFd = mkstemp(outName);
  if (outFd < 0) {
    perror("mkstemp");
    abort();
  }
  unlink(outName);

  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0)
      _exit(127);
    dup2(outFd, STDOUT_FILENO);
    int devNull = open("/dev/null", O_RDONLY);
    if (devNull >= 0)
      dup2(devNull, STDIN_FILENO);
    if (memoryLimit > 0) {
      struct rlimit limit;
      limit.rlim_cur = static_cast<rlim_t>(memoryLimit);
      limit.rlim_max = static_cast<rlim_t>(memoryLimit);
      setrlimit(RLIMIT_AS, &limit);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
      argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus))
    result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus))
    result.signal = WTERMSIG(wstatus);

  lseek(outFd, 0, SEEK_SET);
  char chunk[65536];
  ssize_t n;
  while ((n = read(outFd, chunk, sizeof chunk)) > 0)
    result.out.append(chunk, static_cast<size_t>(n));
  close(outFd);
  return result;
}

RunResult RunConverter(const std::vector<std::string>& args, const std::string& cwd,
                       long long memoryLimit) {
  return RunTool(TAVRIN_CSV_BINARY, args, cwd, memoryLimit);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}
