/*
 * Runs a program in a child process and collects what it printed, how it ended and its peak
 * memory, next to the folder and file helpers that set up a run and compare its results.
 * RunConverter picks the binary or a copy of it, RunBinary puts the emulator's words in front if
 * there are some, and RunTool does the forking, redirecting and waiting. Output goes to unlinked
 * temporary files that are read after the child has ended, so the parent needs no reader while it
 * waits. Set-up failures in the parent abort the test program, while those in the child become
 * exit codes 125 to 127.
 */
#include "tool_runner.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

const char kBanner[] = "CSV(netlist log) -> CSV(connect list) converter Ver 1.00\n\n";
const char kUsage[] =
    "use:tavrin_csv in.csv out.csv\n"
    "ex :tavrin_csv tavrin.csv conlist.csv\n";
const char kSmallLog[] = "#node,N1\n#con,U1,1,U2,3\n#all_list\n";
const char kSmallListing[] = "#module,U1\n,#port,1,N1,U2.3\n#module,U2\n,#port,3,N1,U1.1\n";
const char kOldOutput[] = "#module,OLD\n";

namespace {

// GiveToRunUser spells the same two numbers out in its chown command; change them together.
const uid_t kNobody = 65534;
const gid_t kNoGroup = 65534;

[[noreturn]] void Fail(const char* what) {
  perror(what);
  abort();
}

// A file that nothing else sees, for a child's captured output: a child
// writing a lot never blocks on a pipe we are not reading yet.
int AnonymousFile() {
  char name[] = "/tmp/tavrin_out.XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0)
    Fail("mkstemp");
  // The file has no name from here on, and its space is freed when the last descriptor on it
  // closes.
  unlink(name);
  return fd;
}

// Takes over `fd` and closes it. The child wrote through the same open file and moved its offset,
// hence the seek back to the start.
std::string ReadAll(int fd) {
  std::string bytes;
  lseek(fd, 0, SEEK_SET);
  char chunk[65536];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0)
    bytes.append(chunk, static_cast<size_t>(n));
  close(fd);
  return bytes;
}

// A process that writes `bytes` into the pipe `writeEnd` and exits.
pid_t StartFeeder(int writeEnd, int readEnd, const std::string& bytes) {
  pid_t pid = fork();
  if (pid == 0) {
    // With its own read end open, the feeder would never see the pipe break and could block for
    // good once it is full.
    close(readEnd);
    // A reader that quits early then shows up as a failed write, which ends the loop.
    signal(SIGPIPE, SIG_IGN);
    size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(writeEnd, bytes.data() + done, bytes.size() - done);
      if (n <= 0)
        break;
      done += static_cast<size_t>(n);
    }
    _exit(0);
  }
  return pid;
}

// In the child: open `path` (relative to the folder) on descriptor `fd`.
void OpenOn(int fd, const std::string& path, int flags) {
  int opened = open(path.c_str(), flags, 0666);
  if (opened < 0)
    _exit(125);
  dup2(opened, fd);
  close(opened);
}

}  // namespace

ScratchDir::ScratchDir() {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tavrin_test.XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr)
    Fail("mkdtemp");
  path_ = buffer.data();
}

ScratchDir::~ScratchDir() {
  // A test may have taken permissions away, and rm cannot empty a folder it may not enter or
  // write.
  std::string command = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
  if (system(command.c_str()) != 0) {
    // Leave it behind; the test result does not depend on the clean-up.
  }
}

bool RunningAsRoot() {
  return geteuid() == 0;
}

void GiveToRunUser(const std::string& path) {
  if (!RunningAsRoot())
    return;
  std::string command = "chown -R 65534:65534 '" + path + "'";
  if (system(command.c_str()) != 0)
    Fail("chown");
}

RunResult RunTool(const std::string& program, const std::vector<std::string>& args,
                  const std::string& cwd, const RunOptions& options) {
  RunResult result;
  int outFd = AnonymousFile();
  int errFd = AnonymousFile();
  int feed[2] = {-1, -1};
  pid_t feeder = -1;
  if (options.stdinPipe) {
    if (pipe(feed) != 0)
      Fail("pipe");
    feeder = StartFeeder(feed[1], feed[0], options.stdinBytes);
    // The feeder must hold the only write end, or the child would never reach the end of its
    // input.
    close(feed[1]);
  }

  int broken[2] = {-1, -1};
  if (options.brokenStdout) {
    if (pipe(broken) != 0)
      Fail("pipe");
    // Closed before the fork, so no process has a read end and the child's writes fail from the
    // first one.
    close(broken[0]);
  }

  pid_t pid = fork();
  if (pid == 0) {
    // This comes before the redirections because their paths are relative to the run's folder.
    if (chdir(cwd.c_str()) != 0)
      _exit(127);
    if (options.stdinPipe) {
      dup2(feed[0], STDIN_FILENO);
      close(feed[0]);
    } else {
      OpenOn(STDIN_FILENO, options.stdinPath.empty() ? "/dev/null" : options.stdinPath,
             O_RDONLY);
    }
    // The first option that applies wins: closed, broken pipe, a path, and otherwise the capture
    // file.
    if (options.closeStdout)
      close(STDOUT_FILENO);
    else if (options.brokenStdout)
      dup2(broken[1], STDOUT_FILENO);
    else if (!options.stdoutPath.empty())
      OpenOn(STDOUT_FILENO, options.stdoutPath,
             options.readWriteStdout ? O_RDWR | O_CREAT
                                     : O_WRONLY | O_CREAT | (options.appendStdout ? O_APPEND : O_TRUNC));
    else
      dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    // Done after the standard streams are in place, since outFd or errFd may itself be number 3
    // and would be replaced here.
    if (options.descriptor3 >= 0)
      dup2(options.descriptor3, 3);
    if (options.memoryLimit > 0) {
      struct rlimit limit;
      limit.rlim_cur = static_cast<rlim_t>(options.memoryLimit);
      limit.rlim_max = static_cast<rlim_t>(options.memoryLimit);
      setrlimit(RLIMIT_AS, &limit);
    }
    // A run that a signal ends with a core dump leaves no core file in the
    // folder the test compares.
    struct rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (options.fileSizeLimit > 0) {
      struct rlimit limit;
      limit.rlim_cur = static_cast<rlim_t>(options.fileSizeLimit);
      limit.rlim_max = static_cast<rlim_t>(options.fileSizeLimit);
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The groups go first, because after setuid the process may no longer change them. The
    // redirections above were already opened with the rights of the tests' own user.
    if (options.unprivileged && geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNoGroup) != 0 || setuid(kNobody) != 0))
      _exit(126);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
      argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // execv returns only when it fails, so 127 means that the program did not start.
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  if (options.stdinPipe)
    close(feed[0]);
  if (options.brokenStdout)
    close(broken[1]);
  // The time limit starts after this call returns, so time spent in the callback does not count.
  // The child may not have reached execv yet.
  if (options.whileRunning)
    options.whileRunning(pid);

  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::duration<double>(options.timeoutSeconds);
  int wstatus = 0;
  struct rusage usage;
  memset(&usage, 0, sizeof usage);
  // wait4 gives 0 while the child runs, and on its end fills in the usage of that child alone.
  // After the deadline the child is killed and then waited for without WNOHANG, so it is reaped
  // and its usage is still known.
  while (wait4(pid, &wstatus, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      wait4(pid, &wstatus, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  result.peakKilobytes = usage.ru_maxrss;
  // The run can end without reading all its input. A feeder that has already exited keeps its
  // process id until waitpid, so the kill cannot hit another process.
  if (feeder > 0) {
    kill(feeder, SIGKILL);
    waitpid(feeder, nullptr, 0);
  }
  if (WIFEXITED(wstatus))
    result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus))
    result.signal = WTERMSIG(wstatus);
  result.out = ReadAll(outFd);
  result.err = ReadAll(errFd);
  return result;
}

std::string ConverterPath() {
  return TAVRIN_CSV_BINARY;
}

namespace {

// The emulator's command words (TAVRIN_EMULATOR, separated by '|'), or none.
std::vector<std::string> EmulatorWords() {
  std::vector<std::string> words;
#if defined(TAVRIN_EMULATOR)
  std::string list = TAVRIN_EMULATOR;
  // Empty words are dropped: "a||b" gives "a" at 0, nothing at 2 and "b" at 3, then start becomes
  // 5, past the size of 4, and the loop ends.
  for (size_t start = 0; start <= list.size();) {
    size_t end = list.find('|', start);
    if (end == std::string::npos)
      end = list.size();
    if (end > start)
      words.push_back(list.substr(start, end - start));
    start = end + 1;
  }
#endif
  return words;
}

// Runs the binary at `binary`, through the emulator if there is one.
RunResult RunBinary(const std::string& binary, const std::vector<std::string>& args,
                    const std::string& cwd, const RunOptions& options) {
  std::vector<std::string> words = EmulatorWords();
  if (words.empty())
    return RunTool(binary, args, cwd, options);
  // The first word is the program to run, and the others go before the binary: words {e, x} and
  // argument in.csv run e with x, the binary and in.csv.
  std::vector<std::string> all(words.begin() + 1, words.end());
  all.push_back(binary);
  all.insert(all.end(), args.begin(), args.end());
  return RunTool(words[0], all, cwd, options);
}

}  // namespace

bool ConverterIsEmulated() {
  return !EmulatorWords().empty();
}

std::string ConverterCommand() {
  std::string command;
  for (const std::string& word : EmulatorWords())
    command += "'" + word + "' ";
  return command + "'" + ConverterPath() + "'";
}

RunResult RunConverter(const std::vector<std::string>& args, const std::string& cwd,
                       const RunOptions& options) {
  if (!options.unprivileged || !RunningAsRoot())
    return RunBinary(ConverterPath(), args, cwd, options);
  // The build folder need not be open to other users: they run a copy.
  static ScratchDir* shared = nullptr;
  // The first unprivileged run makes the copy and later ones reuse it. mkdtemp creates a folder
  // only its owner can enter, so the folder needs the chmod as much as the file.
  if (shared == nullptr) {
    shared = new ScratchDir();
    std::string copy = "cp '" + ConverterPath() + "' '" + (*shared / "tavrin_csv") +
                       "' && chmod 755 '" + shared->path() + "' '" + (*shared / "tavrin_csv") + "'";
    if (system(copy.c_str()) != 0)
      Fail("copy of the binary");
  }
  return RunBinary(*shared / "tavrin_csv", args, cwd, options);
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string, just like an empty file; FileExists
  // tells a missing one apart.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool FileExists(const std::string& path) {
  struct stat info;
  // stat follows symbolic links, so a link whose target is gone counts as not existing.
  return stat(path.c_str(), &info) == 0;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void WriteSmallBoardAndOldOutput(const ScratchDir& dir) {
  WriteFile(dir / "in.csv", kSmallLog);
  WriteFile(dir / "out.csv", kOldOutput);
}

Folder FolderContents(const std::string& path) {
  Folder contents;
  DIR* dir = opendir(path.c_str());
  // A folder that cannot be opened gives the same empty map as an empty one.
  if (dir == nullptr)
    return contents;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..")
      continue;
    std::string full = path + "/" + name;
    struct stat info;
    // lstat looks at the entry itself, so a link is listed as a link and not as the file it points
    // to.
    if (lstat(full.c_str(), &info) != 0)
      continue;
    if (S_ISLNK(info.st_mode)) {
      char target[4096];
      ssize_t n = readlink(full.c_str(), target, sizeof target);
      // readlink adds no terminating null, so the length has to come from its result.
      contents[name] = "-> " + std::string(target, n > 0 ? static_cast<size_t>(n) : 0);
    } else if (S_ISDIR(info.st_mode)) {
      contents[name] = "<folder>";
    } else if (S_ISFIFO(info.st_mode)) {
      contents[name] = "<fifo>";  // reading it would wait for a writer
    } else {
      contents[name] = ReadFile(full);
    }
  }
  closedir(dir);
  return contents;
}
