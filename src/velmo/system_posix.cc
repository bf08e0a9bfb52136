// The POSIX half of the system interface (see system.h).

#include "velmo/system.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <cassert>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "velmo/file_system.h"
#include "velmo/large_alloc.h"
#include "velmo/stream_file.h"

namespace velmo {
namespace sys {

namespace {

// The temporary file of the open output, for the handlers below.
const char* volatile pendingPath = nullptr;

// The timers and the user signals. A fuzzing build runs the program inside
// the fuzzing engine's process, whose timeouts and controls are these
// signals: there they stay the engine's.
#if defined(TAVRIN_FUZZING)
#define VELMO_TIMER_AND_USER_SIGNALS
#else
#define VELMO_TIMER_AND_USER_SIGNALS SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
#endif

// Every signal whose default action ends the process and that a handler
// may catch: the interrupts and requests to stop, the timers and limits,
// and the faults of a crash (which the sanitizers catch themselves).
const int kFatalSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, VELMO_TIMER_AND_USER_SIGNALS
#if !defined(TAVRIN_SANITIZED)
                             SIGABRT, SIGSEGV, SIGBUS, SIGFPE,  SIGILL,
#endif
};
const size_t kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

// The signals held back across the steps that create, name or commit the
// temporary file: those that come from outside the process.
const int kHeldSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, VELMO_TIMER_AND_USER_SIGNALS};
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

// Holds the fatal signals back while it lives, or for good once kept.
class SignalsHeld {
 public:
  SignalsHeld() : kept(false) {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : kHeldSignals)
      sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &saved);
  }
  ~SignalsHeld() {
    if (!kept)
      sigprocmask(SIG_SETMASK, &saved, nullptr);
  }

  // The signals stay held until the process ends; one that arrives is
  // never delivered.
  void Keep() { kept = true; }

 private:
  sigset_t saved;
  bool kept;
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
bool FollowSymbolicLinks(const std::string& path, std::string* end) {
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

// The descriptor that `path` names by number (/dev/fd/N, /proc/self/fd/N,
// /dev/stdin, /dev/stderr), or -1. A pipe or a socket behind it is reached
// through the descriptor: opening the path anew fails for a socket.
int DescriptorNamed(const char* path) {
  if (strcmp(path, "/dev/stdin") == 0)
    return STDIN_FILENO;
  if (strcmp(path, "/dev/stderr") == 0)
    return STDERR_FILENO;
  const char* digits = nullptr;
  for (const char* prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (strncmp(path, prefix, strlen(prefix)) == 0)
      digits = path + strlen(prefix);
  }
  if (digits == nullptr || *digits == '\0' || strlen(digits) > 9)
    return -1;
  int fd = 0;
  for (const char* p = digits; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9')
      return -1;
    fd = fd * 10 + (*p - '0');
  }
  return fd;
}

// The longest name a file in `folder` may have (as pathconf tells), or 0
// when the system does not say.
size_t MostNameBytes(const std::string& folder) {
  long most = pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
  return most > 0 ? static_cast<size_t>(most) : 0;
}

// A closed standard descriptor would be taken by the first file opened,
// and the messages meant for it would land in that file.
void OpenClosedStandardDescriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
      continue;
    int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

FileId_T IdOf(const struct stat& info) {
  FileId_T id;
  id.exists = true;
  id.known = true;
  id.regular = S_ISREG(info.st_mode);
  id.folder = S_ISDIR(info.st_mode);
  id.empty = id.regular && info.st_size == 0;
  id.mayBlock = S_ISFIFO(info.st_mode);
  id.volume = static_cast<uint64_t>(info.st_dev);
  id.file = static_cast<uint64_t>(info.st_ino);
  return id;
}

FileId_T IdOfDescriptor(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 ? IdOf(info) : FileId_T();
}

}  // namespace

Process_T::Process_T(int argc, char** argv) {
  OpenClosedStandardDescriptors();
  // A write into a pipe nobody reads, or past the file size limit, fails
  // as a write ("file write error") instead of ending the process, which
  // would leave its temporary file.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  for (int i = 0; i < argc; ++i)
    arguments.emplace_back(argv[i]);
  for (std::string& argument : arguments)
    pointers.push_back(&argument[0]);
  pointers.push_back(nullptr);
}

uint64_t RandomSeed() {
  uint64_t value = 0;
  if (getrandom(&value, sizeof value, 0) == static_cast<ssize_t>(sizeof value))
    return value;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  value = static_cast<uint64_t>(now.tv_nsec) * 0x9e3779b97f4a7c15u ^
          static_cast<uint64_t>(now.tv_sec) ^ static_cast<uint64_t>(getpid()) << 32;
  return value;
}

bool AsksForHelp(const char*) {
  return false;
}

size_t NameStart(const std::string& path) {
  return FolderOf(path).size();
}

bool WriteMessage(FILE* stream, const char* text, size_t length) {
  return fwrite(text, 1, length, stream) == length;
}

// A terminal shows the bytes as its own character set reads them.
bool WriteName(FILE* stream, const char* name, size_t length, bool) {
  return WriteMessage(stream, name, length);
}

bool MessagesWritten(FILE* stream) {
  return fflush(stream) == 0 && ferror(stream) == 0;
}

uint64_t FileBytes(FILE* stream) {
  struct stat info;
  const int fd = fileno(stream);
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
    return 0;
  return static_cast<uint64_t>(info.st_size);
}

#if defined(__linux__) && !defined(TAVRIN_SANITIZED)

bool CanMapBlocks() {
  return true;
}

void* MapBlocks(size_t bytes) {
  // A block more is mapped and the unaligned head and tail are given back,
  // so the storage is aligned to a block and costs exactly its size in
  // address space too.
  const size_t block = kLargeBytes;
  for (;;) {
    const size_t span = bytes + block;
    void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped != MAP_FAILED) {
      const uintptr_t raw = reinterpret_cast<uintptr_t>(mapped);
      const uintptr_t start = (raw + block - 1) & ~(uintptr_t{block} - 1);
      const size_t head = start - raw;
      if (head > 0)
        munmap(mapped, head);
      if (span - head - bytes > 0)
        munmap(reinterpret_cast<char*>(start) + bytes, span - head - bytes);
#if defined(MADV_HUGEPAGE)
      madvise(reinterpret_cast<void*>(start), bytes, MADV_HUGEPAGE);  // a hint only
#endif
      return reinterpret_cast<void*>(start);
    }
    // Out of memory as operator new is: the new-handler, or bad_alloc.
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr)
      throw std::bad_alloc();
    handler();
  }
}

void UnmapBlocks(void* storage, size_t bytes) {
  munmap(storage, bytes);
}

#else

// Under the sanitizers every array is the heap's own, so that it is
// checked; elsewhere there is no such mapping to ask for.
bool CanMapBlocks() {
  return false;
}

void* MapBlocks(size_t) {
  return nullptr;
}

void UnmapBlocks(void*, size_t) {}

#endif

namespace {

// A temporary file made by mkstemp beside its target. While it exists its
// path is `pendingPath`, and the handlers of the fatal signals remove it.
class PosixTemporary final : public TemporaryFile_T {
 public:
  // REQUIRES: `pattern` ends in "XXXXXX".
  PosixTemporary(const std::string& target, const std::string& pattern, bool replacing);
  ~PosixTemporary() override;

  // Makes the file; false when the folder takes none.
  bool Make();

  bool Write(const char* data, size_t length) override { return file->Write(data, length); }
  bool Flush() override { return file->Flush(); }
  bool CarryOver() override;
  bool Close() override;
  bool Commit() override;
  void Remove() override;

 private:
  std::string target;
  std::string path;  // the pattern, then the name mkstemp gave
  bool replacing;    // `target` exists: `old` describes it
  struct stat old;
  std::unique_ptr<StreamFile_T> file;  // null once closed
  bool present;  // the file is there, made and neither committed nor removed
};

PosixTemporary::PosixTemporary(const std::string& into, const std::string& pattern,
                               bool exists)
    : target(into), path(pattern), replacing(exists), old(), present(false) {
  assert(path.size() >= 6 && path.compare(path.size() - 6, 6, "XXXXXX") == 0);
  replacing = replacing && stat(target.c_str(), &old) == 0;
}

PosixTemporary::~PosixTemporary() {
  if (present || file != nullptr)
    Remove();
}

bool PosixTemporary::Make() {
  int fd;
  {
    // From before the file exists until the handlers know its path, no
    // signal may end the run: it would leave the file behind.
    SignalsHeld held;
    InstallHandlers();
    fd = mkstemp(&path[0]);
    if (fd >= 0) {
      present = true;
      pendingPath = path.c_str();
    }
  }
  if (fd < 0) {
    RestoreHandlers();
    return false;
  }
  FILE* stream = fdopen(fd, "w");
  if (stream == nullptr) {
    close(fd);
    Remove();
    return false;
  }
  file.reset(new StreamFile_T(stream, true));
  return true;
}

// The new file gets the old one's owner (where the system allows) and
// permission bits, or those a new file gets.
bool PosixTemporary::CarryOver() {
  assert(file != nullptr);
  const int fd = fileno(file->Stream());
  mode_t mode = 0666 & ~Umask();
  if (replacing) {
    if ((old.st_uid != geteuid() || old.st_gid != getegid()) &&
        fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Another owner is a privilege: the file is the user's own then.
    }
    mode = old.st_mode & 07777;
  }
  // A file system that keeps no permission bits (FAT) refuses them: its
  // files all have what it gives them, the old one too. mkstemp made the
  // file for its owner alone, so a refusal never opens it to others.
  return fchmod(fd, mode) == 0 || errno == EPERM || errno == EOPNOTSUPP;
}

bool PosixTemporary::Close() {
  assert(file != nullptr);
  const bool closed = file->Close();
  file.reset();
  return closed;
}

bool PosixTemporary::Commit() {
  assert(present && file == nullptr);
  bool renamed;
  {
    SignalsHeld held;
    renamed = rename(path.c_str(), target.c_str()) == 0;
    if (renamed) {
      pendingPath = nullptr;
      held.Keep();
    }
  }
  if (renamed) {
    present = false;
    RestoreHandlers();
  }
  return renamed;
}

void PosixTemporary::Remove() {
  if (file != nullptr)
    Close();
  if (!present)
    return;
  {
    SignalsHeld held;
    unlink(path.c_str());
    pendingPath = nullptr;
  }
  present = false;
  RestoreHandlers();
}

class PosixFileSystem final : public FileSystem_T {
 public:
  FileId_T IdOfPath(const char* path) override {
    struct stat info;
    return stat(path, &info) == 0 ? IdOf(info) : FileId_T();
  }
  FileId_T IdOfStandardInput() override { return IdOfDescriptor(STDIN_FILENO); }
  FileId_T IdOfStandardOutput() override { return IdOfDescriptor(STDOUT_FILENO); }
  bool NamesStandardOutput(const char* path) override {
    return strcmp(path, "-") == 0 || strcmp(path, "/dev/stdout") == 0 ||
           strcmp(path, "/dev/fd/1") == 0 || strcmp(path, "/proc/self/fd/1") == 0;
  }

  bool FollowLinks(const char* path, std::string* end) override {
    return FollowSymbolicLinks(path, end);
  }
  bool NamesDescriptor(const char* path) override { return DescriptorNamed(path) >= 0; }
  bool NameFits(const std::string& path) override;
  // The rename replaces the file: this user must be allowed to write it.
  bool MayWrite(const std::string& path) override {
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
  }

  // Text and bytes are written alike.
  std::unique_ptr<WritableFile_T> OpenStandardOutput(bool) override {
    return std::unique_ptr<WritableFile_T>(new StreamFile_T(stdout, false));
  }
  std::unique_ptr<WritableFile_T> OpenDirect(const char* path, bool text) override;
  std::unique_ptr<TemporaryFile_T> NewTemporary(const std::string& target, bool replacing,
                                                bool text) override;
  std::unique_ptr<ScratchFile_T> NewScratch(const char* path) override;
  FILE* OpenToRead(const char* path) override;
  FILE* OpenOutputToRead(const char* path, bool* regular) override;

  void HoldEndingSignals() override {
    SignalsHeld held;
    held.Keep();
  }
  void RemovePending() override {
    const char* path = pendingPath;
    if (path != nullptr)
      unlink(path);
  }
};

bool PosixFileSystem::NameFits(const std::string& path) {
  const std::string folder = FolderOf(path);
  const size_t bytes = path.size() - folder.size();
  const size_t most = MostNameBytes(folder);
  return bytes > 0 && (most == 0 || bytes <= most);
}

// A file that is not regular is written as it is: through the descriptor
// its path names, or opened by its path.
std::unique_ptr<WritableFile_T> PosixFileSystem::OpenDirect(const char* path, bool) {
  FILE* stream;
  const int named = DescriptorNamed(path);
  if (named >= 0) {
    const int fd = dup(named);
    stream = fd < 0 ? nullptr : fdopen(fd, "w");
    if (stream == nullptr && fd >= 0)
      close(fd);
  } else {
    stream = fopen(path, "w");
  }
  if (stream == nullptr)
    return nullptr;
  return std::unique_ptr<WritableFile_T>(new StreamFile_T(stream, true));
}

std::unique_ptr<TemporaryFile_T> PosixFileSystem::NewTemporary(const std::string& target,
                                                               bool replacing, bool) {
  assert(pendingPath == nullptr);
  // A hidden name beside the target, ".NAME.XXXXXX"; the target's own name
  // is cut so that a long one still leaves room for the rest.
  const std::string folder = FolderOf(target);
  const std::string name = target.substr(folder.size());
  const size_t most = MostNameBytes(folder);
  const size_t kSuffixBytes = 8;
  size_t kept = 200;
  if (most > kSuffixBytes && most - kSuffixBytes < kept)
    kept = most - kSuffixBytes;
  std::unique_ptr<PosixTemporary> made(
      new PosixTemporary(target, folder + "." + name.substr(0, kept) + ".XXXXXX", replacing));
  if (!made->Make())
    return nullptr;
  return made;
}

// A scratch file without a name: made and unlinked at once (no signal in
// between), and reached by its descriptor's name in /proc.
class PosixScratch final : public ScratchFile_T {
 public:
  PosixScratch(int descriptor, const std::string& in) : fd(descriptor), folder(in) {
    path = "/proc/self/fd/" + std::to_string(fd);
  }
  ~PosixScratch() override { close(fd); }

  const std::string& Path() const override { return path; }
  const std::string& Folder() const override { return folder; }
  FILE* OpenToRead() override { return fopen(path.c_str(), "rb"); }

 private:
  const int fd;
  const std::string folder;
  std::string path;
};

std::unique_ptr<ScratchFile_T> PosixFileSystem::NewScratch(const char* output) {
  struct stat info;
  std::string folder;
  if (!NamesStandardOutput(output) && (stat(output, &info) != 0 || S_ISREG(info.st_mode))) {
    folder = FolderOf(output);
    if (folder.empty())
      folder = ".";
  } else {
    const char* temporary = getenv("TMPDIR");
    folder = temporary != nullptr && *temporary != '\0' ? temporary : "/tmp";
  }
  std::string pattern = folder + "/.tavrin_csv.XXXXXX";
  int fd;
  {
    SignalsHeld held;
    fd = mkstemp(&pattern[0]);
    if (fd >= 0)
      unlink(pattern.c_str());
  }
  if (fd < 0)
    return nullptr;
  std::unique_ptr<ScratchFile_T> made(new PosixScratch(fd, folder));
  // Without /proc the file could be reached by no name.
  if (access(made->Path().c_str(), W_OK) != 0)
    return nullptr;
  return made;
}

FILE* PosixFileSystem::OpenToRead(const char* path) {
  FILE* file = fopen(path, "rb");
  if (file == nullptr)
    return nullptr;
  // A folder opens for reading on Linux but fails every read.
  struct stat info;
  if (fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
    fclose(file);
    return nullptr;
  }
  return file;
}

FILE* PosixFileSystem::OpenOutputToRead(const char* path, bool* regular) {
  *regular = false;
  if (!NamesStandardOutput(path)) {
    struct stat info;
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode))
      return nullptr;
    *regular = true;
    return fopen(path, "r");
  }
  // Descriptor 1 may be open for writing only (">> log.csv"): the file is
  // opened anew through the system's name for the descriptor, and taken
  // only when it is the same file.
  struct stat out;
  if (fstat(STDOUT_FILENO, &out) != 0 || !S_ISREG(out.st_mode))
    return nullptr;
  *regular = true;
  for (const char* name : {"/proc/self/fd/1", "/dev/fd/1"}) {
    FILE* file = fopen(name, "r");
    if (file == nullptr)
      continue;
    struct stat opened;
    if (fstat(fileno(file), &opened) == 0 && opened.st_dev == out.st_dev &&
        opened.st_ino == out.st_ino)
      return file;
    fclose(file);
  }
  return nullptr;
}

// The signals held by a HeldSignals_T, and the mask before it.
sigset_t heldSaved;

}  // namespace

HeldSignals_T::HeldSignals_T() {
  sigset_t held;
  sigemptyset(&held);
  for (int signal : kHeldSignals)
    sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &heldSaved);
}

HeldSignals_T::~HeldSignals_T() {
  sigprocmask(SIG_SETMASK, &heldSaved, nullptr);
}

void* OpenShared(const char* name) {
  return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

void* SharedFunction(void* library, const char* name) {
  return dlsym(library, name);
}

void CloseShared(void* library) {
  dlclose(library);
}

// The converter, as an iconv_t; (iconv_t)-1 when the system has none.
CodePage932_T::CodePage932_T() : converter(iconv_open("UTF-32LE", "CP932")) {}

CodePage932_T::~CodePage932_T() {
  if (converter != reinterpret_cast<void*>(-1))
    iconv_close(static_cast<iconv_t>(converter));
}

uint32_t CodePage932_T::Decode(unsigned char lead, unsigned char trail) {
  const uint32_t kReplacement = 0xFFFD;
  if (converter == reinterpret_cast<void*>(-1))
    return kReplacement;
  iconv_t system = static_cast<iconv_t>(converter);
  char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  unsigned char out[8] = {};
  char* from = in;
  char* to = reinterpret_cast<char*>(out);
  size_t inLeft = sizeof in;
  size_t outLeft = sizeof out;
  iconv(system, nullptr, nullptr, nullptr, nullptr);
  if (iconv(system, &from, &inLeft, &to, &outLeft) == static_cast<size_t>(-1) || inLeft != 0 ||
      outLeft != 4)
    return kReplacement;
  return static_cast<uint32_t>(out[0]) | static_cast<uint32_t>(out[1]) << 8 |
         static_cast<uint32_t>(out[2]) << 16 | static_cast<uint32_t>(out[3]) << 24;
}

FileSystem_T* FileSystem_T::Default() {
  static PosixFileSystem files;
  return &files;
}

}  // namespace sys
}  // namespace velmo
