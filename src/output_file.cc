#include "output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// The temporary file of the open output, for the handlers below.
const char* volatile pendingPath = nullptr;

const int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP};
const size_t kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
struct sigaction savedActions[kSignalCount];
bool handled[kSignalCount];

void OnFatalSignal(int signal) {
  const char* path = pendingPath;
  if (path != nullptr)
    unlink(path);
  // The default action again, raised once the handler returns: the run ends
  // as that signal ends a process.
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
  raise(signal);
}

// Signals that the caller of the run ignores (nohup, a background job)
// stay ignored.
void InstallHandlers() {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = OnFatalSignal;
  sigemptyset(&action.sa_mask);
  for (size_t i = 0; i < kSignalCount; ++i) {
    handled[i] = false;
    if (sigaction(kFatalSignals[i], nullptr, &savedActions[i]) != 0 ||
        savedActions[i].sa_handler == SIG_IGN)
      continue;
    handled[i] = sigaction(kFatalSignals[i], &action, nullptr) == 0;
  }
}

void RestoreHandlers() {
  for (size_t i = 0; i < kSignalCount; ++i) {
    if (handled[i])
      sigaction(kFatalSignals[i], &savedActions[i], nullptr);
    handled[i] = false;
  }
}

// Holds the fatal signals back while it lives.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : kFatalSignals)
      sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &saved);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &saved, nullptr); }

 private:
  sigset_t saved;
};

// The folder part of `path`, with its slash ("" for a bare name).
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The target of the symbolic link `path`, or false.
bool ReadLink(const std::string& path, std::string* target) {
  std::vector<char> buffer(256);
  for (;;) {
    ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0)
      return false;
    if (static_cast<size_t>(length) < buffer.size()) {
      target->assign(buffer.data(), static_cast<size_t>(length));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Follows `path` through symbolic links to the path they end at, which
// need not exist. False for a loop of links.
bool FollowLinks(const std::string& path, std::string* end) {
  const int kMostLinks = 40;
  std::string at = path;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    struct stat info;
    std::string link;
    if (lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode) || !ReadLink(at, &link)) {
      *end = at;
      return true;
    }
    at = !link.empty() && link[0] == '/' ? link : FolderOf(at) + link;
  }
  return false;
}

mode_t Umask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

bool IsStandardOutput(const char* path) {
  if (strcmp(path, "-") == 0)
    return true;
  struct stat out;
  struct stat named;
  return fstat(STDOUT_FILENO, &out) == 0 && stat(path, &named) == 0 &&
         out.st_dev == named.st_dev && out.st_ino == named.st_ino;
}

OutputFile_T::OutputFile_T() : stream(nullptr), ownsStream(false), replacing(false), old() {}

OutputFile_T::~OutputFile_T() {
  Discard();
}

bool OutputFile_T::Open(const char* path) {
  if (IsStandardOutput(path)) {
    stream = stdout;
    ownsStream = false;
    return true;
  }
  std::string end;
  if (!FollowLinks(path, &end))
    return false;
  struct stat info;
  if (stat(end.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      stream = fopen(path, "w");
      ownsStream = true;
      return stream != nullptr;
    }
    // The rename would replace a file the user may not write.
    if (faccessat(AT_FDCWD, end.c_str(), W_OK, AT_EACCESS) != 0)
      return false;
    replacing = true;
    old = info;
  }
  return OpenTemporary(end);
}

bool OutputFile_T::OpenTemporary(const std::string& path) {
  // A hidden name beside the target; the target's own name is cut so that
  // a long one still leaves room for the suffix.
  const size_t kMostNameBytes = 200;
  std::string name = path.substr(FolderOf(path).size(), kMostNameBytes);
  std::string pattern = FolderOf(path) + "." + name + ".XXXXXX";
  std::vector<char> made(pattern.begin(), pattern.end());
  made.push_back('\0');
  // The handlers are in place before the file exists, so that no signal
  // can leave it behind.
  InstallHandlers();
  int fd = mkstemp(made.data());
  if (fd < 0) {
    RestoreHandlers();
    return false;
  }
  target = path;
  temporary = made.data();
  pendingPath = temporary.c_str();
  stream = fdopen(fd, "w");
  if (stream == nullptr) {
    close(fd);
    ForgetTemporary();
    return false;
  }
  ownsStream = true;
  return true;
}

// Removes the temporary file and puts the handlers back.
void OutputFile_T::ForgetTemporary() {
  {
    SignalsHeld held;
    unlink(temporary.c_str());
    pendingPath = nullptr;
  }
  RestoreHandlers();
  temporary.clear();
}

bool OutputFile_T::Commit() {
  if (stream == nullptr)
    return false;
  bool written = fflush(stream) == 0 && ferror(stream) == 0;
  if (!ownsStream) {
    stream = nullptr;
    return written;
  }
  if (!temporary.empty() && written) {
    int fd = fileno(stream);
    if (replacing) {
      if ((old.st_uid != geteuid() || old.st_gid != getegid()) &&
          fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Another owner is a privilege: the file is the user's own then.
      }
      fchmod(fd, old.st_mode & 07777);
    } else {
      fchmod(fd, 0666 & ~Umask());
    }
  }
  written = fclose(stream) == 0 && written;
  stream = nullptr;
  if (temporary.empty())
    return written;
  if (!written) {
    ForgetTemporary();
    return false;
  }
  bool renamed;
  {
    SignalsHeld held;
    renamed = rename(temporary.c_str(), target.c_str()) == 0;
    if (!renamed)
      unlink(temporary.c_str());
    pendingPath = nullptr;
  }
  RestoreHandlers();
  temporary.clear();
  return renamed;
}

void OutputFile_T::Discard() {
  if (stream != nullptr && ownsStream)
    fclose(stream);
  else if (stream != nullptr)
    fflush(stream);
  stream = nullptr;
  if (!temporary.empty())
    ForgetTemporary();
}

void OutputFile_T::RemovePending() {
  const char* path = pendingPath;
  if (path != nullptr)
    unlink(path);
}
