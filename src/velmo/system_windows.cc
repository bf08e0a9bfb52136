// The Windows half of the system interface (see system.h).
//
// Paths are UTF-8 texts in the program and UTF-16 at the system. The output
// of a run is written into a temporary file marked for deletion from the
// moment it exists, so that whatever ends the process (Ctrl-C, a closed
// console window, a kill, a crash) the system removes it with the last
// handle; the commit clears the mark and renames the file by its handle
// over the old one.

#include "velmo/system.h"

#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "velmo/file_system.h"
#include "velmo/stream_file.h"

namespace velmo {
namespace sys {

namespace {

// `length` bytes of text in `codePage` as UTF-16.
std::wstring Decoded(const char* text, size_t length, UINT codePage) {
  if (length == 0)
    return std::wstring();
  const int count = MultiByteToWideChar(codePage, 0, text, static_cast<int>(length), nullptr, 0);
  std::wstring wide(static_cast<size_t>(count), L'\0');
  MultiByteToWideChar(codePage, 0, text, static_cast<int>(length), &wide[0], count);
  return wide;
}

std::wstring Wide(const char* utf8, size_t length) {
  return Decoded(utf8, length, CP_UTF8);
}

std::wstring Wide(const char* utf8) {
  return Wide(utf8, strlen(utf8));
}

std::wstring Wide(const std::string& utf8) {
  return Wide(utf8.data(), utf8.size());
}

std::string Narrow(const wchar_t* wide, size_t length) {
  if (length == 0)
    return std::string();
  const int count = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0,
                                        nullptr, nullptr);
  std::string narrow(static_cast<size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), &narrow[0], count, nullptr,
                      nullptr);
  return narrow;
}

// The place of the name in `path`: after its last \ or /, or after a drive
// "X:" that no separator follows.
template <typename Char>
size_t NameStartIn(const std::basic_string<Char>& path) {
  const Char separators[] = {Char('\\'), Char('/'), Char(0)};
  const size_t slash = path.find_last_of(separators);
  if (slash != std::basic_string<Char>::npos)
    return slash + 1;
  return path.size() >= 2 && path[1] == Char(':') ? 2 : 0;
}

// A C stream of `mode` on `handle`, opened with the descriptor `flags`; the
// stream then owns the handle. Null when it cannot be made, the handle
// closed.
FILE* StreamOnHandle(HANDLE handle, int flags, const char* mode) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  FILE* stream = _fdopen(fd, mode);
  if (stream == nullptr)
    _close(fd);  // closes the handle with it
  return stream;
}

// The system handle behind a C stream, or INVALID_HANDLE_VALUE.
HANDLE HandleOf(FILE* stream) {
  const int fd = _fileno(stream);
  return fd < 0 ? INVALID_HANDLE_VALUE : reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool IsConsole(HANDLE handle) {
  DWORD mode;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

// Whether `handle` is one the process holds: a handle value left from a
// standard stream that was closed may be taken by the next file opened.
bool IsOpenHandle(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
    return false;
  SetLastError(NO_ERROR);
  return GetFileType(handle) != FILE_TYPE_UNKNOWN || GetLastError() == NO_ERROR;
}

// The steps that make, unmark or rename the temporary file hold this lock,
// so that a console event never ends the run with one half done (a file
// made but not yet marked for deletion is left behind); `runSucceeded`
// tells, from the commit on, that events are held.
SRWLOCK fileSteps = SRWLOCK_INIT;
bool runSucceeded = false;

// Holds `fileSteps` while it lives.
class StepGuard {
 public:
  StepGuard() { AcquireSRWLockExclusive(&fileSteps); }
  ~StepGuard() { ReleaseSRWLockExclusive(&fileSteps); }
  StepGuard(const StepGuard&) = delete;
  StepGuard& operator=(const StepGuard&) = delete;
};

void HoldEvents() {
  StepGuard guard;
  runSucceeded = true;
}

// A console event (Ctrl-C, Ctrl-Break, the window closed) before the
// commit ends the run at once with the status Windows gives a program
// that Ctrl-C ended, once no step of the temporary file is half done: the
// system closes its handles, so the marked file goes and the old output
// stays. From the commit on the run has succeeded, and the event is held.
// It runs on a thread of its own, which the system starts for it.
BOOL WINAPI OnConsoleEvent(DWORD) {
  AcquireSRWLockExclusive(&fileSteps);
  if (runSucceeded) {
    ReleaseSRWLockExclusive(&fileSteps);
    return TRUE;
  }
  // Not ExitProcess: it would run the C runtime's exit handlers, and end
  // the threads only after them.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  return TRUE;
}

// Installed as the C runtime starts the program, before main: never does
// the default handler end a run, with its status.
const bool consoleEventsHandled = SetConsoleCtrlHandler(OnConsoleEvent, TRUE) != 0;

// Whether an output handle takes writes. One that a shell closed (">&-"
// under wine) still tells a type, but refuses a write of nothing as no
// handle; one open for reading only refuses it too. A pipe that nobody
// reads any more takes it as any handle: its writes fail later, as
// writes.
bool TakesWrites(HANDLE handle) {
  DWORD written = 0;
  if (WriteFile(handle, "", 0, &written, nullptr))
    return true;
  const DWORD error = GetLastError();
  return error != ERROR_INVALID_HANDLE && error != ERROR_ACCESS_DENIED;
}

// A standard stream without a usable handle (a program started with none,
// or with one closed or invalid) is opened on the null device, as a closed
// descriptor is on POSIX, so that the first file opened does not take its
// place and the messages meant for it, and the run goes on; the system is
// told its new handle.
void OpenMissingStandardStream(DWORD which, int fd, FILE* stream, int mode) {
  const HANDLE handle = GetStdHandle(which);
  const bool output = (mode & _O_WRONLY) != 0;
  if (IsOpenHandle(handle) && (!output || TakesWrites(handle)) && _fileno(stream) >= 0)
    return;
  const int nul = _open("NUL", mode);
  if (nul < 0)
    return;
  if (nul != fd) {
    _dup2(nul, fd);
    _close(nul);
  }
#if defined(_UCRT)
  freopen("NUL", output ? "w" : "rb", stream);
#else
  // The C runtime leaves a stream that had no handle at the start on no
  // descriptor, and reopens none: it is given the one just made.
  stream->_file = fd;
#endif
  clearerr(stream);
  SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(fd)));
}

// Whether the process runs in a console window made for it alone (a file
// dropped on the program, a double click), which closes as the process
// ends, with its input and its messages there. Never in a console another
// process shares (a command prompt, a script), nor with standard input
// redirected or the messages going elsewhere (a pipe, a file).
bool InConsoleOfItsOwn() {
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) != 1)
    return false;
  return IsConsole(GetStdHandle(STD_INPUT_HANDLE)) &&
         (IsConsole(HandleOf(stdout)) || IsConsole(HandleOf(stderr)));
}

// The end of a process in a console of its own: the prompt, then what is
// typed up to Enter (what was typed before it is dropped), or the end of
// the console's input.
void WaitForEnter() {
  FILE* shown = IsConsole(HandleOf(stdout)) ? stdout : stderr;
  const char kPrompt[] = "Press Enter to close this window.";
  WriteMessage(shown, kPrompt, sizeof kPrompt - 1);
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  FlushConsoleInputBuffer(input);
  wchar_t typed[64];
  DWORD count = 0;
  while (ReadConsoleW(input, typed, 64, &count, nullptr) && count > 0) {
    if (wmemchr(typed, L'\r', count) != nullptr || wmemchr(typed, L'\n', count) != nullptr)
      break;
  }
}

}  // namespace

Process_T::Process_T(int, char**) {
  // The console events are handled from before main on.
  assert(consoleEventsHandled);
  OpenMissingStandardStream(STD_INPUT_HANDLE, 0, stdin, _O_RDONLY | _O_BINARY);
  OpenMissingStandardStream(STD_OUTPUT_HANDLE, 1, stdout, _O_WRONLY | _O_TEXT);
  OpenMissingStandardStream(STD_ERROR_HANDLE, 2, stderr, _O_WRONLY | _O_TEXT);
  // The input's bytes as they are: the reader drops CR and stops at 0x1A
  // itself, and text mode would take bytes inside UTF-16 characters for
  // them. Standard output and error stay in text mode: LF is written as
  // CR LF there.
  _setmode(_fileno(stdin), _O_BINARY);
  // Decided now, before any other process can attach to the console.
  if (InConsoleOfItsOwn())
    atexit(WaitForEnter);
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 0; wide != nullptr && i < count; ++i)
    arguments.push_back(Narrow(wide[i], wcslen(wide[i])));
  LocalFree(wide);
  for (std::string& argument : arguments)
    pointers.push_back(&argument[0]);
  pointers.push_back(nullptr);
}

bool AsksForHelp(const char* argument) {
  return strcmp(argument, "/?") == 0;
}

size_t NameStart(const std::string& path) {
  return NameStartIn(path);
}

uint64_t RandomSeed() {
  uint64_t value = 0;
  if (BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(&value), sizeof value,
                      BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0)
    return value;
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return static_cast<uint64_t>(now.QuadPart) * 0x9e3779b97f4a7c15u ^
         static_cast<uint64_t>(GetCurrentProcessId()) << 32 ^ GetTickCount64();
}

namespace {

// Message streams whose console refused a write.
bool consoleFailed[2];

// The code page of Shift-JIS.
const UINT kShiftJis = 932;

// Writes `text` to `stream`; a console gets its characters, as read in
// `codePage`.
bool WriteText(FILE* stream, const char* text, size_t length, UINT codePage) {
  HANDLE handle = HandleOf(stream);
  if (!IsConsole(handle))
    return fwrite(text, 1, length, stream) == length;
  fflush(stream);
  const std::wstring wide = Decoded(text, length, codePage);
  const wchar_t* at = wide.data();
  size_t left = wide.size();
  while (left > 0) {
    DWORD written = 0;
    const DWORD chunk = left > 8192 ? 8192 : static_cast<DWORD>(left);
    if (!WriteConsoleW(handle, at, chunk, &written, nullptr) || written == 0) {
      consoleFailed[stream == stderr ? 1 : 0] = true;
      return false;
    }
    at += written;
    left -= written;
  }
  return true;
}

}  // namespace

// The words and the paths (which come from the UTF-16 command line) are
// UTF-8.
bool WriteMessage(FILE* stream, const char* text, size_t length) {
  return WriteText(stream, text, length, CP_UTF8);
}

bool WriteName(FILE* stream, const char* name, size_t length, bool utf8) {
  return WriteText(stream, name, length, utf8 ? CP_UTF8 : kShiftJis);
}

bool MessagesWritten(FILE* stream) {
  return fflush(stream) == 0 && ferror(stream) == 0 && !consoleFailed[stream == stderr ? 1 : 0];
}

uint64_t FileBytes(FILE* stream) {
  const HANDLE handle = HandleOf(stream);
  LARGE_INTEGER size;
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr ||
      GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size) || size.QuadPart < 0)
    return 0;
  return static_cast<uint64_t>(size.QuadPart);
}

namespace {

FileId_T IdOfHandle(HANDLE handle) {
  FileId_T id;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
    return id;
  id.exists = true;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info))
    return id;
  id.known = true;
  id.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  id.regular = !id.folder;
  id.empty = id.regular && info.nFileSizeHigh == 0 && info.nFileSizeLow == 0;
  id.volume = info.dwVolumeSerialNumber;
  id.file = static_cast<uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow;
  return id;
}

// A standard handle's file. One that says it is a file on a disk but
// whose identity cannot be read (under wine, a file inherited from a
// Linux shell) is a regular file the system does not tell.
FileId_T IdOfStandardHandle(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  FileId_T id = IdOfHandle(handle);
  LARGE_INTEGER size;
  if (id.exists && !id.known && GetFileType(handle) == FILE_TYPE_DISK) {
    id.regular = true;
    id.empty = GetFileSizeEx(handle, &size) && size.QuadPart == 0;
  }
  return id;
}

// `path` opened to be asked about, not read or written (links followed).
HANDLE OpenToAsk(const char* path) {
  return CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

// Large storage is the heap's on Windows.
bool CanMapBlocks() {
  return false;
}

void* MapBlocks(size_t) {
  return nullptr;
}

void UnmapBlocks(void*, size_t) {}

namespace {


// The whole path of the file `handle` is open on, links followed.
std::wstring FinalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(handle, &path[0], static_cast<DWORD>(path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0)
      return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
}

// The owner, group and access list of a file, as one self-relative
// security descriptor; empty when they cannot be read.
class Security_T {
 public:
  static Security_T OfPath(const std::wstring& path);
  static Security_T OfHandle(HANDLE handle);

  bool Known() const { return !descriptor.empty(); }
  // REQUIRES: Known().
  PSID Owner() const;
  PSID Group() const;
  // The access list's entries as bytes, in their order, and whether the
  // list is kept from inheriting its folder's; "none" for no list at all
  // (which lets everyone in).
  std::string Access() const;
  // The descriptor itself, whose access list is to be given to a file.
  PSECURITY_DESCRIPTOR Descriptor() { return descriptor.data(); }

 private:
  static const SECURITY_INFORMATION kWhat =
      OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  std::vector<char> descriptor;
};

Security_T Security_T::OfPath(const std::wstring& path) {
  Security_T security;
  DWORD needed = 0;
  GetFileSecurityW(path.c_str(), kWhat, nullptr, 0, &needed);
  security.descriptor.resize(needed);
  if (needed == 0 ||
      !GetFileSecurityW(path.c_str(), kWhat, security.descriptor.data(), needed, &needed))
    security.descriptor.clear();
  return security;
}

Security_T Security_T::OfHandle(HANDLE handle) {
  Security_T security;
  DWORD needed = 0;
  GetKernelObjectSecurity(handle, kWhat, nullptr, 0, &needed);
  security.descriptor.resize(needed);
  if (needed == 0 ||
      !GetKernelObjectSecurity(handle, kWhat, security.descriptor.data(), needed, &needed))
    security.descriptor.clear();
  return security;
}

PSID Security_T::Owner() const {
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  GetSecurityDescriptorOwner(const_cast<char*>(descriptor.data()), &owner, &defaulted);
  return owner;
}

PSID Security_T::Group() const {
  PSID group = nullptr;
  BOOL defaulted = FALSE;
  GetSecurityDescriptorGroup(const_cast<char*>(descriptor.data()), &group, &defaulted);
  return group;
}

std::string Security_T::Access() const {
  PSECURITY_DESCRIPTOR self = const_cast<char*>(descriptor.data());
  BOOL present = FALSE, defaulted = FALSE;
  PACL dacl = nullptr;
  if (!GetSecurityDescriptorDacl(self, &present, &dacl, &defaulted) || !present ||
      dacl == nullptr)
    return "none";
  SECURITY_DESCRIPTOR_CONTROL control = 0;
  DWORD revision = 0;
  GetSecurityDescriptorControl(self, &control, &revision);
  std::string access = (control & SE_DACL_PROTECTED) != 0 ? "protected:" : "inheriting:";
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace))
      return "unreadable";
    access.append(static_cast<const char*>(ace), static_cast<ACE_HEADER*>(ace)->AceSize);
  }
  return access;
}

bool SameSid(PSID a, PSID b) {
  return a == nullptr || b == nullptr ? a == b : EqualSid(a, b) != 0;
}

// Whether the file at `path` may be written: not read-only, and opened for
// writing by this user.
bool MayWriteFile(const std::wstring& path, DWORD attributes) {
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
    return false;
  HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return false;
  CloseHandle(handle);
  return true;
}

bool MarkForDeletion(HANDLE handle, bool deleted) {
  FILE_DISPOSITION_INFO disposition;
  disposition.DeleteFile = deleted ? TRUE : FALSE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                    sizeof disposition) != 0;
}

// The new file gets what the user set on the old one: its attributes, and
// of its owner, group and access list each one that differs from what the
// new file got, carried over exactly (another owner is a privilege: without
// it the file is the user's own). Then the access list is read back: false
// when it is not the old one's, and the new file would be open to others
// than the old one was. (Under wine the access list stands for the Linux
// file's mode: one left as the new file got it leaves the mode as made.)
bool CarryOverTo(HANDLE handle, Security_T* old, DWORD attributes) {
  FILE_BASIC_INFO basic = {};
  basic.FileAttributes = attributes == INVALID_FILE_ATTRIBUTES ? FILE_ATTRIBUTE_NORMAL : attributes;
  SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
  if (!old->Known())
    return true;
  const Security_T made = Security_T::OfHandle(handle);
  if (!made.Known())
    return false;
  if (!SameSid(old->Owner(), made.Owner()))
    SetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, old->Owner(), nullptr,
                    nullptr, nullptr);
  if (!SameSid(old->Group(), made.Group()))
    SetSecurityInfo(handle, SE_FILE_OBJECT, GROUP_SECURITY_INFORMATION, nullptr, old->Group(),
                    nullptr, nullptr);
  const std::string access = old->Access();
  if (access == made.Access())
    return true;
  // The list as it stands, inherited entries and protection included: not
  // merged anew with the folder's.
  SetKernelObjectSecurity(handle, DACL_SECURITY_INFORMATION, old->Descriptor());
  const Security_T given = Security_T::OfHandle(handle);
  return given.Known() && given.Access() == access;
}

// Renames the open file `handle` over `target`.
bool RenameOver(HANDLE handle, const std::wstring& target) {
  const size_t bytes = target.size() * sizeof(wchar_t);
  std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + bytes);
  FILE_RENAME_INFO* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = TRUE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(bytes);
  memcpy(rename->FileName, target.data(), bytes);
  return SetFileInformationByHandle(handle, FileRenameInfo, rename,
                                    static_cast<DWORD>(buffer.size())) != 0;
}

// A temporary file made beside its target and marked for deletion from
// the moment it exists, so that the system removes it with its last handle
// however the process ends. Its stream writes through a handle of its own:
// closing that one leaves the file open, and marked, on `kept` until the
// commit clears the mark and renames it by that handle.
class WindowsTemporary final : public TemporaryFile_T {
 public:
  WindowsTemporary(const std::wstring& target, bool replacing, bool text);
  ~WindowsTemporary() override;

  // Makes the file under `stem` and a random suffix; false when the folder
  // takes none.
  bool Make(const std::wstring& stem);

  bool Write(const char* data, size_t length) override { return file->Write(data, length); }
  bool Flush() override { return file->Flush(); }
  bool CarryOver() override;
  bool Close() override;
  bool Commit() override;
  void Remove() override;

 private:
  bool OpenStream();

  std::wstring target;  // the whole path of the file replaced
  bool replacing;       // `target` exists
  bool text;            // a line feed is written as CR LF
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  Security_T security;  // its owner, group and access list
  std::wstring name;           // the file's own path
  HANDLE kept = INVALID_HANDLE_VALUE;  // until committed or removed
  bool marked = false;                 // `kept` is marked for deletion
  std::unique_ptr<StreamFile_T> file;  // null once closed
};

WindowsTemporary::WindowsTemporary(const std::wstring& into, bool exists, bool forText)
    : target(into), replacing(exists), text(forText) {
  if (replacing) {
    attributes = GetFileAttributesW(target.c_str());
    security = Security_T::OfPath(target);
  }
}

WindowsTemporary::~WindowsTemporary() {
  if (file != nullptr || kept != INVALID_HANDLE_VALUE)
    Remove();
}

bool WindowsTemporary::Make(const std::wstring& stem) {
  {
    // Made and marked as one step, which a console event does not cut.
    StepGuard guard;
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
      wchar_t suffix[8];
      swprintf(suffix, 8, L".%06x", static_cast<unsigned>(RandomSeed() & 0xFFFFFF));
      name = stem + suffix;
      handle = CreateFileW(name.c_str(),
                           GENERIC_WRITE | DELETE | READ_CONTROL | WRITE_DAC | WRITE_OWNER, 0,
                           nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
        return false;
    }
    if (handle == INVALID_HANDLE_VALUE)
      return false;
    kept = handle;
    // Deleted with its last handle from now on, however the process ends.
    marked = MarkForDeletion(kept, true);
    if (!marked) {
      CloseHandle(kept);
      kept = INVALID_HANDLE_VALUE;
      DeleteFileW(name.c_str());
      return false;
    }
  }
  if (OpenStream())
    return true;
  Remove();
  return false;
}

// The stream on a second handle of the file, in text mode (a line feed is
// written as CR LF) or for bytes.
bool WindowsTemporary::OpenStream() {
  HANDLE writing;
  if (!DuplicateHandle(GetCurrentProcess(), kept, GetCurrentProcess(), &writing, 0, FALSE,
                       DUPLICATE_SAME_ACCESS))
    return false;
  FILE* stream =
      StreamOnHandle(writing, _O_WRONLY | (text ? _O_TEXT : _O_BINARY), text ? "w" : "wb");
  if (stream == nullptr)
    return false;
  file.reset(new StreamFile_T(stream, true));
  return true;
}

bool WindowsTemporary::CarryOver() {
  assert(file != nullptr);
  return !replacing || CarryOverTo(kept, &security, attributes);
}

bool WindowsTemporary::Close() {
  assert(file != nullptr);
  const bool closed = file->Close();
  file.reset();
  return closed;
}

// Unmarked, renamed and the events held as one step, which a console event
// does not cut: an event ends the run before it or is held after it.
bool WindowsTemporary::Commit() {
  assert(kept != INVALID_HANDLE_VALUE && file == nullptr);
  StepGuard guard;
  if (!MarkForDeletion(kept, false))
    return false;
  marked = false;
  if (!RenameOver(kept, target)) {
    marked = MarkForDeletion(kept, true);
    return false;
  }
  runSucceeded = true;
  CloseHandle(kept);
  kept = INVALID_HANDLE_VALUE;
  return true;
}

void WindowsTemporary::Remove() {
  if (file != nullptr)
    Close();
  if (kept == INVALID_HANDLE_VALUE)
    return;
  // Closing the marked file deletes it; one whose mark could not be set
  // back after a failed rename is deleted by its name.
  StepGuard guard;
  CloseHandle(kept);
  kept = INVALID_HANDLE_VALUE;
  if (!marked)
    DeleteFileW(name.c_str());
}

class WindowsFileSystem final : public FileSystem_T {
 public:
  FileId_T IdOfPath(const char* path) override;
  FileId_T IdOfStandardInput() override { return IdOfStandardHandle(STD_INPUT_HANDLE); }
  FileId_T IdOfStandardOutput() override { return IdOfStandardHandle(STD_OUTPUT_HANDLE); }
  bool NamesStandardOutput(const char* path) override { return strcmp(path, "-") == 0; }

  bool FollowLinks(const char* path, std::string* end) override;
  bool NamesDescriptor(const char*) override { return false; }
  bool NameFits(const std::string& path) override;
  bool MayWrite(const std::string& path) override {
    const std::wstring wide = Wide(path);
    return MayWriteFile(wide, GetFileAttributesW(wide.c_str()));
  }

  std::unique_ptr<WritableFile_T> OpenStandardOutput(bool text) override {
    _setmode(_fileno(stdout), text ? _O_TEXT : _O_BINARY);
    return std::unique_ptr<WritableFile_T>(new StreamFile_T(stdout, false));
  }
  std::unique_ptr<WritableFile_T> OpenDirect(const char* path, bool text) override;
  std::unique_ptr<TemporaryFile_T> NewTemporary(const std::string& target, bool replacing,
                                                bool text) override;
  std::unique_ptr<ScratchFile_T> NewScratch(const char* path) override;
  FILE* OpenToRead(const char* path) override { return _wfopen(Wide(path).c_str(), L"rb"); }
  FILE* OpenOutputToRead(const char* path, bool* regular) override;

  void HoldEndingSignals() override { HoldEvents(); }
  // The system deletes the temporary file when the process ends.
  void RemovePending() override {}
};

FileId_T WindowsFileSystem::IdOfPath(const char* path) {
  HANDLE handle = OpenToAsk(path);
  if (handle == INVALID_HANDLE_VALUE)
    return FileId_T();
  const FileId_T id = IdOfHandle(handle);
  CloseHandle(handle);
  return id;
}

// An existing file's whole path as the system finds it by its handle (the
// links followed); any other path as it is.
bool WindowsFileSystem::FollowLinks(const char* path, std::string* end) {
  *end = path;
  HANDLE asked = OpenToAsk(path);
  if (asked == INVALID_HANDLE_VALUE)
    return true;
  const std::wstring final = FinalPath(asked);
  CloseHandle(asked);
  if (!final.empty())
    *end = Narrow(final.data(), final.size());
  return true;
}

// A name of a component holds at most 255 UTF-16 units; a file system
// reached through another system (a Linux one under wine, a share) may
// count 255 bytes of UTF-8 instead.
const size_t kMostName = 255;

// The longest start of `name`, in whole characters, that leaves `room`
// more units and bytes within kMostName of either count, so that a name
// made of it and the rest fits wherever a name of kMostName units or bytes
// does.
std::wstring NameCut(const std::wstring& name, size_t room) {
  size_t units = 0;
  size_t bytes = 0;
  size_t at = 0;
  while (at < name.size()) {
    const wchar_t c = name[at];
    const bool pair = IS_HIGH_SURROGATE(c) && at + 1 < name.size() &&
                      IS_LOW_SURROGATE(name[at + 1]);
    const size_t width = pair ? 2 : 1;
    // A lone surrogate is written as U+FFFD, three bytes.
    const size_t utf8 = pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    if (units + width + room > kMostName || bytes + utf8 + room > kMostName)
      break;
    units += width;
    bytes += utf8;
    at += width;
  }
  return name.substr(0, at);
}

bool WindowsFileSystem::NameFits(const std::string& path) {
  const std::wstring wide = Wide(path);
  const size_t units = wide.size() - NameStartIn(wide);
  return units > 0 && units <= kMostName;
}

std::unique_ptr<WritableFile_T> WindowsFileSystem::OpenDirect(const char* path, bool text) {
  FILE* stream = _wfopen(Wide(path).c_str(), text ? L"w" : L"wb");
  if (stream == nullptr)
    return nullptr;
  return std::unique_ptr<WritableFile_T>(new StreamFile_T(stream, true));
}

std::unique_ptr<TemporaryFile_T> WindowsFileSystem::NewTemporary(const std::string& target,
                                                                 bool replacing, bool text) {
  const std::wstring wide = Wide(target);
  const size_t nameStart = NameStartIn(wide);
  const std::wstring name = wide.substr(nameStart);
  // A hidden name beside the target, ".NAME.XXXXXX"; the target's own name
  // is cut so that a long one still leaves room for the other 8 units.
  std::unique_ptr<WindowsTemporary> made(new WindowsTemporary(wide, replacing, text));
  if (!made->Make(wide.substr(0, nameStart) + L"." + NameCut(name, 8)))
    return nullptr;
  return made;
}

// The scratch file's name, for the console's events: one at a time.
const wchar_t* volatile pendingScratch = nullptr;

// A console event before the file is read removes it; the next handler
// then ends the process.
BOOL WINAPI RemoveScratch(DWORD) {
  const wchar_t* name = pendingScratch;
  if (name != nullptr)
    DeleteFileW(name);
  return FALSE;
}

// A scratch file: a hidden name of its own that the library makes; once
// read it is marked for deletion with the handle that reads it.
class WindowsScratch final : public ScratchFile_T {
 public:
  WindowsScratch(const std::wstring& name, const std::string& in)
      : wide(name), path(Narrow(name.data(), name.size())), folder(in) {
    pendingScratch = wide.c_str();
    SetConsoleCtrlHandler(RemoveScratch, TRUE);
  }
  ~WindowsScratch() override {
    pendingScratch = nullptr;
    SetConsoleCtrlHandler(RemoveScratch, FALSE);
    if (!read)
      DeleteFileW(wide.c_str());
  }

  const std::string& Path() const override { return path; }
  const std::string& Folder() const override { return folder; }
  FILE* OpenToRead() override;

 private:
  const std::wstring wide;
  const std::string path;
  const std::string folder;
  bool read = false;
};

FILE* WindowsScratch::OpenToRead() {
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ | DELETE,
                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    return nullptr;
  read = true;
  return StreamOnHandle(handle, _O_RDONLY | _O_BINARY, "rb");
}

std::unique_ptr<ScratchFile_T> WindowsFileSystem::NewScratch(const char* output) {
  const FileId_T id = IdOfPath(output);
  std::wstring folder;
  if (!NamesStandardOutput(output) && (!id.exists || id.regular)) {
    const std::wstring wide = Wide(output);
    folder = wide.substr(0, NameStartIn(wide));
    if (folder.empty())
      folder = L".\\";
  } else {
    wchar_t temporary[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temporary);
    if (length == 0 || length > MAX_PATH)
      return nullptr;
    folder.assign(temporary, length);
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t suffix[16];
    swprintf(suffix, 16, L".tavrin_csv.%06x", static_cast<unsigned>(RandomSeed() & 0xFFFFFF));
    const std::wstring name = folder + suffix;
    if (GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES &&
        GetLastError() == ERROR_FILE_NOT_FOUND)
      return std::unique_ptr<ScratchFile_T>(new WindowsScratch(name, Narrow(folder.data(), folder.size())));
  }
  return nullptr;
}

FILE* WindowsFileSystem::OpenOutputToRead(const char* path, bool* regular) {
  *regular = false;
  if (!NamesStandardOutput(path)) {
    if (!IdOfPath(path).regular)
      return nullptr;
    *regular = true;
    return _wfopen(Wide(path).c_str(), L"rb");
  }
  // Standard output may be open for writing only: the file is opened anew
  // from its handle to be read. One that cannot be (a file the system does
  // not tell) is read only when there is nothing to read.
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const FileId_T id = IdOfStandardOutput();
  if (!id.regular)
    return nullptr;
  *regular = true;
  if (!id.known)
    return id.empty ? _wfopen(L"NUL", L"rb") : nullptr;
  HANDLE reading = ReOpenFile(out, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, 0);
  if (reading == INVALID_HANDLE_VALUE)
    return nullptr;
  return StreamOnHandle(reading, _O_RDONLY | _O_BINARY, "rb");
}

}  // namespace

// The library's own temporary files are deleted when closed, however the
// process ends: nothing needs holding.
HeldSignals_T::HeldSignals_T() {}
HeldSignals_T::~HeldSignals_T() {}

void* OpenShared(const char* name) {
  return reinterpret_cast<void*>(LoadLibraryW(Wide(name).c_str()));
}

void* SharedFunction(void* library, const char* name) {
  FARPROC address = GetProcAddress(static_cast<HMODULE>(library), name);
  void* function;
  static_assert(sizeof function == sizeof address, "a function's address is a pointer's size");
  memcpy(&function, &address, sizeof function);
  return function;
}

void CloseShared(void* library) {
  FreeLibrary(static_cast<HMODULE>(library));
}

// The system decodes without a converter held.
CodePage932_T::CodePage932_T() : converter(nullptr) {}
CodePage932_T::~CodePage932_T() {}

uint32_t CodePage932_T::Decode(unsigned char lead, unsigned char trail) {
  const char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  wchar_t out[2] = {};
  const int units = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, in, 2, out, 2);
  if (units == 1)
    return out[0];
  if (units == 2 && out[0] >= 0xD800 && out[0] < 0xDC00)
    return 0x10000 + ((static_cast<uint32_t>(out[0]) - 0xD800) << 10) + (out[1] - 0xDC00);
  return 0xFFFD;
}

FileSystem_T* FileSystem_T::Default() {
  static WindowsFileSystem files;
  return &files;
}

}  // namespace sys
}  // namespace velmo
