/*
 * Keeps a whole file system in memory as a map from path to entry, so that code written against
 * the system interface can run without touching a disk. Operations that can be made to fail pass
 * through Did(), which logs the step and tells whether it is set to fail, before they change an
 * entry. Lookups that follow links go through Find(), while the setters and plain queries use the
 * exact path given. Output goes straight into an entry's bytes, or into a temporary entry that is
 * written, closed and then committed over its target. Reading hands out a real stream on a pipe
 * filled with the entry's bytes.
 */
#include "fake_file_system.h"

#include <cassert>
#include <cstring>
#include <utility>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

using velmo::sys::FileId_T;
using velmo::sys::TemporaryFile_T;
using velmo::sys::WritableFile_T;

namespace {

// The folder part of `path`, with its slash ("" for a bare name).
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

const char kDescriptorPrefix[] = "/dev/fd/";

std::string DescriptorPath(int number) {
  return kDescriptorPrefix + std::to_string(number);
}

}  // namespace

// A file written directly, or standard output: its bytes go to `*bytes`.
class FakeFileSystem_T::File : public WritableFile_T {
 public:
  // The string belongs to an entry or to the piped output, not to this object, so the entry must
  // not be erased while the file is open.
  File(FakeFileSystem_T* owner, std::string* into) : files(owner), bytes(into) {}

  bool Write(const char* data, size_t length) override {
    assert(bytes != nullptr);
    // A failed write is still logged, as "write 5 (fails)" for five bytes, and leaves the contents
    // as they were.
    if (files->Did(kWrite, "write " + std::to_string(length)))
      return false;
    bytes->append(data, length);
    return true;
  }
  bool Flush() override { return !files->Did(kFlush, "flush"); }
  bool Close() override {
    assert(bytes != nullptr);
    // Cleared even when the close is set to fail, so a later Write() or a second Close() hits the
    // assert.
    bytes = nullptr;
    return !files->Did(kClose, "close");
  }

 private:
  FakeFileSystem_T* files;
  std::string* bytes;  // null once closed
};

// A temporary file: an entry of the folder under its own name until it is
// committed (renamed over its target) or removed.
class FakeFileSystem_T::Temporary : public TemporaryFile_T {
 public:
  Temporary(FakeFileSystem_T* owner, const std::string& name, const std::string& into)
      : files(owner), path(name), target(into) {}
  ~Temporary() override {
    // A temporary dropped without a commit, or whose commit failed, cleans up after itself, and
    // this shows as a "remove" step.
    if (present)
      Remove();
  }

  bool Write(const char* data, size_t length) override {
    assert(open);
    if (files->Did(kWrite, "write " + std::to_string(length)))
      return false;
    files->entries[path].bytes.append(data, length);
    return true;
  }
  bool Flush() override {
    assert(open);
    return !files->Did(kFlush, "flush");
  }
  bool CarryOver() override {
    assert(open);
    if (files->Did(kCarryOver, "carry over"))
      return false;
    // The target is looked up by its exact name, with no link followed; a target that does not
    // exist yet gives mode 0644.
    auto old = files->entries.find(target);
    files->entries[path].mode = old != files->entries.end() ? old->second.mode : 0644;
    return true;
  }
  bool Close() override {
    assert(open);
    open = false;
    return !files->Did(kClose, "close");
  }
  bool Commit() override {
    // Close() must come first; it clears `open` even when it fails.
    assert(present && !open);
    // On failure `present` stays true, so the temporary can still be removed, by Remove() or by
    // the destructor.
    if (files->Did(kCommit, "commit " + path + " -> " + target))
      return false;
    // The whole entry moves, its number and mode included, so the target takes on the temporary's
    // identity as a rename would give it. A link at the target's name is itself replaced, not what
    // it leads to.
    files->entries[target] = files->entries[path];
    files->entries.erase(path);
    // From here RemovePending() has nothing to erase.
    files->pending.clear();
    present = false;
    files->signalsHeld = true;
    return true;
  }
  void Remove() override {
    assert(present);
    open = false;
    // Set before the step is tried, so the destructor does not repeat a removal that failed. The
    // entry and `pending` then remain, and RemovePending() can still erase it.
    present = false;
    if (files->Did(kRemove, "remove " + path))
      return;
    files->entries.erase(path);
    files->pending.clear();
  }

 private:
  FakeFileSystem_T* files;
  const std::string path;
  const std::string target;
  bool open = true;
  bool present = true;  // made, and neither committed nor removed
};

FakeFileSystem_T::FakeFileSystem_T() = default;
FakeFileSystem_T::~FakeFileSystem_T() = default;

FakeFileSystem_T::Entry* FakeFileSystem_T::Add(const std::string& path, Kind kind) {
  Entry& entry = entries[path];
  // Adding at a path already in use discards the old entry with all its flags, and the fresh
  // number makes it a different file to IdOf().
  entry = Entry();
  entry.kind = kind;
  entry.number = nextNumber++;
  return &entry;
}

void FakeFileSystem_T::AddFile(const std::string& path, const std::string& bytes,
                               unsigned mode) {
  Entry* entry = Add(path, kRegular);
  entry->bytes = bytes;
  entry->mode = mode;
}

void FakeFileSystem_T::AddLink(const std::string& path, const std::string& target) {
  Add(path, kLink)->target = target;
}

void FakeFileSystem_T::AddDevice(const std::string& path, bool mayBlock) {
  Add(path, kDevice)->mayBlock = mayBlock;
}

void FakeFileSystem_T::AddFolder(const std::string& path) {
  Add(path, kFolder);
}

void FakeFileSystem_T::AddDescriptor(int number, const std::string& path) {
  // Descriptors live under /dev/fd/, so Find() would resolve a relative target there; an empty
  // target is what marks a nameless descriptor.
  assert(!path.empty() && path[0] == '/');
  Add(DescriptorPath(number), kDescriptor)->target = path;
}

void FakeFileSystem_T::AddNamelessDescriptor(int number, const std::string& bytes) {
  Add(DescriptorPath(number), kDescriptor)->bytes = bytes;
}

void FakeFileSystem_T::SetReadOnly(const std::string& path) {
  // Without an entry here, the indexing below would quietly create a blank one.
  assert(Exists(path));
  entries[path].readOnly = true;
}

void FakeFileSystem_T::SetUnreadable(const std::string& path) {
  assert(Exists(path));
  entries[path].unreadable = true;
}

void FakeFileSystem_T::SetReadFails(const std::string& path) {
  assert(Exists(path));
  entries[path].readFails = true;
}

std::string FakeFileSystem_T::Contents(const std::string& path) const {
  auto found = entries.find(path);
  // A missing path and an empty file both give "", and a link gives its own bytes, not those of
  // its target.
  return found == entries.end() ? std::string() : found->second.bytes;
}

unsigned FakeFileSystem_T::Mode(const std::string& path) const {
  auto found = entries.find(path);
  return found == entries.end() ? 0 : found->second.mode;
}

bool FakeFileSystem_T::IsLink(const std::string& path) const {
  auto found = entries.find(path);
  return found != entries.end() && found->second.kind == kLink;
}

std::vector<std::string> FakeFileSystem_T::Paths() const {
  std::vector<std::string> paths;
  for (const auto& entry : entries)
    paths.push_back(entry.first);
  return paths;
}

// Returns true when the step must fail. The step stays in `failing`, so later steps of the same
// kind fail as well.
bool FakeFileSystem_T::Did(Step step, const std::string& what) {
  const bool fails = failing.count(step) > 0;
  steps.push_back(fails ? what + " (fails)" : what);
  return fails;
}

// Follows links and named descriptors to the entry they lead to. Null means a missing file or too
// many links, which `loop` tells apart; `end` gets the last path reached in either case.
FakeFileSystem_T::Entry* FakeFileSystem_T::Find(const std::string& path, std::string* end,
                                               bool* loop) {
  if (loop != nullptr)
    *loop = false;
  std::string at = path;
  // A chain of 40 links still reaches its file on the last pass; one of 41 counts as a loop, as
  // does a link to itself.
  for (int hops = 0; hops <= 40; ++hops) {
    auto found = entries.find(at);
    if (found == entries.end()) {
      *end = at;
      return nullptr;
    }
    Entry& entry = found->second;
    const bool leads = entry.kind == kLink || (entry.kind == kDescriptor && !entry.target.empty());
    if (!leads) {
      *end = at;
      return &entry;
    }
    // A relative target starts from the link's own folder: "d/l" leading to "x.csv" goes on at
    // "d/x.csv".
    at = entry.target[0] == '/' ? entry.target : FolderOf(at) + entry.target;
  }
  if (loop != nullptr)
    *loop = true;
  *end = at;
  return nullptr;
}

FileId_T FakeFileSystem_T::IdOf(const Entry* entry) const {
  FileId_T id;
  if (entry == nullptr)
    return id;
  id.exists = true;
  id.known = true;
  // Find() returns no links, so what is left is a regular file or a nameless descriptor, which
  // counts as one.
  id.regular = entry->kind != kDevice && entry->kind != kFolder;
  id.folder = entry->kind == kFolder;
  id.empty = id.regular && entry->bytes.empty();
  id.mayBlock = entry->mayBlock;
  // Pipes get volume 2 in IdOfStandard(), so their numbers cannot match an entry's.
  id.volume = 1;
  id.file = entry->number;
  return id;
}

FileId_T FakeFileSystem_T::IdOfPath(const char* path) {
  std::string end;
  return IdOf(Find(path, &end));
}

// A pipe, unless it is a file of the folder: not regular, told apart from
// every file.
FileId_T FakeFileSystem_T::IdOfStandard(const std::string& path, uint64_t number) {
  if (!path.empty()) {
    FileId_T id = IdOfPath(path.c_str());
    // Only the identity is withheld; that the file exists and is regular can still be seen.
    if (unidentified) {
      id.known = false;
      id.volume = id.file = 0;
    }
    return id;
  }
  FileId_T pipe;
  pipe.exists = pipe.known = pipe.mayBlock = true;
  pipe.volume = 2;
  pipe.file = number;
  return pipe;
}

FileId_T FakeFileSystem_T::IdOfStandardInput() {
  return IdOfStandard(standardInput, 0);
}

FileId_T FakeFileSystem_T::IdOfStandardOutput() {
  return IdOfStandard(standardOutput, 1);
}

bool FakeFileSystem_T::NamesStandardOutput(const char* path) {
  return strcmp(path, "-") == 0 || strcmp(path, "/dev/stdout") == 0;
}

// A nameless file's descriptor leads, as the system shows it, to a name
// that is no longer there.
bool FakeFileSystem_T::FollowLinks(const char* path, std::string* end) {
  bool loop;
  Entry* entry = Find(path, end, &loop);
  // A missing end is no failure: `end` then names the place where the file would be.
  if (loop)
    return false;
  if (entry != nullptr && entry->kind == kDescriptor)
    *end += " (deleted)";
  return true;
}

bool FakeFileSystem_T::NamesDescriptor(const char* path) {
  // The size counts the closing NUL, hence the one less. "/dev/fd/12" passes, "/dev/fd/" and
  // "/dev/fd/1a" do not, and whether the descriptor exists is not asked.
  const size_t prefix = sizeof kDescriptorPrefix - 1;
  if (strncmp(path, kDescriptorPrefix, prefix) != 0 || path[prefix] == '\0')
    return false;
  for (const char* p = path + prefix; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9')
      return false;
  }
  return true;
}

bool FakeFileSystem_T::NameFits(const std::string& path) {
  const size_t bytes = path.size() - FolderOf(path).size();
  // Only the last part of the path counts, so "d/" has no name and does not fit.
  return bytes > 0 && bytes <= mostNameBytes;
}

bool FakeFileSystem_T::MayWrite(const std::string& path) {
  auto found = entries.find(path);
  return found != entries.end() && !found->second.readOnly;
}

std::unique_ptr<WritableFile_T> FakeFileSystem_T::OpenStandardOutput(bool) {
  if (Did(kOpenDirect, "open -"))
    return nullptr;
  std::string* bytes =
      standardOutput.empty() ? &pipedOutput : &entries[standardOutput].bytes;
  return std::unique_ptr<WritableFile_T>(new File(this, bytes));
}

std::unique_ptr<WritableFile_T> FakeFileSystem_T::OpenDirect(const char* path, bool) {
  std::string end;
  Entry* entry = Find(path, &end);
  // Did() stands first so that the attempt is logged even when the path is missing or a folder.
  if (Did(kOpenDirect, std::string("open ") + path) || entry == nullptr ||
      entry->kind == kFolder)
    return nullptr;
  return std::unique_ptr<WritableFile_T>(new File(this, &entry->bytes));
}

std::unique_ptr<TemporaryFile_T> FakeFileSystem_T::NewTemporary(const std::string& target,
                                                                bool replacing, bool) {
  // Only one temporary may be pending at a time, since RemovePending() knows a single path.
  assert(NameFits(target) && pending.empty());
  assert(replacing == Exists(target));
  (void)replacing;
  const std::string folder = FolderOf(target);
  const std::string name = target.substr(folder.size());
  // The leading dot and the seven characters of the suffix take 8 bytes. A limit of 20 keeps 12
  // bytes of the name, while a limit of 255 is capped at 200.
  const size_t kept = mostNameBytes > 8 && mostNameBytes - 8 < 200 ? mostNameBytes - 8 : 200;
  char suffix[16];
  snprintf(suffix, sizeof suffix, ".%06d", ++temporaries);
  const std::string path = folder + "." + name.substr(0, kept) + suffix;
  if (Did(kMakeTemporary, "make " + path))
    return nullptr;
  // Stays at 0600 until CarryOver() gives it the target's mode.
  Add(path, kRegular)->mode = 0600;
  pending = path;
  return std::unique_ptr<TemporaryFile_T>(new Temporary(this, path, target));
}

FILE* FakeFileSystem_T::OpenToRead(const char* path) {
  std::string end;
  Entry* entry = Find(path, &end);
  // Logged directly rather than through Did(), so `failing` has no effect here; SetUnreadable()
  // and SetReadFails() make this path fail.
  steps.push_back(std::string("open ") + path);
  if (entry == nullptr || entry->unreadable || entry->kind == kFolder)
    return nullptr;
  return ReadStream(entry->bytes, entry->readFails);
}

FILE* FakeFileSystem_T::OpenOutputToRead(const char* path, bool* regular) {
  const std::string named = NamesStandardOutput(path) ? standardOutput : std::string(path);
  std::string end;
  Entry* entry = named.empty() ? nullptr : Find(named, &end);
  *regular = entry != nullptr && entry->kind != kDevice && entry->kind != kFolder;
  // Null with `regular` false means there is no regular file to read, and no step is logged; null
  // with it true means the open failed.
  if (!*regular)
    return nullptr;
  if (Did(kOpenGuard, "open guard " + named) || entry->unreadable)
    return nullptr;
  // A file the system does not tell cannot be opened anew to be read.
  if (unidentified && NamesStandardOutput(path))
    return entry->bytes.empty() ? ReadStream("", false) : nullptr;
  // With kReadGuard set the open succeeds and the reads fail.
  return ReadStream(entry->bytes, entry->readFails || failing.count(kReadGuard) > 0);
}

void FakeFileSystem_T::HoldEndingSignals() {
  steps.push_back("hold signals");
  signalsHeld = true;
}

void FakeFileSystem_T::RemovePending() {
  if (!pending.empty())
    entries.erase(pending);
  pending.clear();
}

// The read end of a pipe filled with `bytes`; for reads that fail, one
// whose descriptor is then made the pipe's write end, which no read takes.
FILE* FakeFileSystem_T::ReadStream(const std::string& bytes, bool fails) {
  // The pipe is filled before anyone reads from it, so more bytes than it can hold would block the
  // write for good.
  assert(bytes.size() <= kMostReadBytes);
  int ends[2];
#if defined(_WIN32)
  if (_pipe(ends, static_cast<unsigned>(kMostReadBytes), _O_BINARY) != 0)
    return nullptr;
  const int written = fails ? 0 : _write(ends[1], bytes.data(), static_cast<unsigned>(bytes.size()));
  FILE* stream = _fdopen(ends[0], "rb");
  if (fails)
    _dup2(ends[1], ends[0]);
  _close(ends[1]);
#else
  if (pipe(ends) != 0)
    return nullptr;
  const ssize_t written = fails ? 0 : write(ends[1], bytes.data(), bytes.size());
  FILE* stream = fdopen(ends[0], "rb");
  // The stream is made while its descriptor can still be read; swapping the descriptor underneath
  // it afterwards makes the reads fail, not the open.
  if (fails)
    dup2(ends[1], ends[0]);
  // With the write end closed, the reader meets the end of the file after the last byte instead of
  // waiting for more.
  close(ends[1]);
#endif
  assert(fails || static_cast<size_t>(written) == bytes.size());
  (void)written;
  return stream;
}
