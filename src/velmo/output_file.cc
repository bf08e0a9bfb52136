// The output of a run, the same on every system (see output_file.h): what
// a path is written as, and what each failure leaves. The system's steps
// are behind FileSystem_T.

#include "velmo/output_file.h"

#include <string>
#include <utility>

namespace velmo {
namespace sys {

namespace {

// The files whose temporary file is open, for RemovePending(); null when
// none is. One output is open at a time in a process.
FileSystem_T* volatile pendingFiles = nullptr;

}  // namespace

OutputFile_T::OutputFile_T(FileSystem_T* fileSystem)
    : files(fileSystem), temporary(nullptr), used(0), failed(false), flushed(false) {
  assert(files != nullptr);
}

OutputFile_T::~OutputFile_T() {
  Discard();
}

bool OutputFile_T::Open(const char* path, bool forText) {
  assert(!IsOpen());
  text = forText;
  // Before anything is made: memory that runs out leaves nothing behind.
  buffer.reset(new char[kBufferBytes]);
  used = 0;
  failed = false;
  flushed = false;
  const bool opened = files->NamesStandardOutput(path)
                          ? (file = files->OpenStandardOutput(text)) != nullptr
                          : OpenPath(path);
  if (!opened)
    buffer.reset();
  return opened;
}

// A path other than standard output's: a regular file (or none yet) is
// replaced through a temporary file, anything else written directly.
bool OutputFile_T::OpenPath(const char* path) {
  const FileId_T id = files->IdOfPath(path);
  if (id.exists && !id.regular)
    return OpenDirect(path);
  std::string end;
  if (!files->FollowLinks(path, &end))
    return false;
  if (id.exists && end != path && !SameFile(files->IdOfPath(end.c_str()), id)) {
    // The links do not lead to the file by a name (a descriptor of a
    // deleted or nameless file): there is no name to replace, so it is
    // written as it is, through its descriptor.
    return files->NamesDescriptor(path) && OpenDirect(path);
  }
  // The rename would replace a file the user may not write; a name the
  // folder cannot hold would fail only at the rename, after the whole run.
  if ((id.exists && !files->MayWrite(end)) || !files->NameFits(end))
    return false;
  return OpenTemporary(end, id.exists);
}

bool OutputFile_T::OpenDirect(const char* path) {
  file = files->OpenDirect(path, text);
  return file != nullptr;
}

bool OutputFile_T::OpenTemporary(const std::string& target, bool replacing) {
  // Known before the file exists, so that a handler that ends the process
  // as it is made finds it.
  pendingFiles = files;
  std::unique_ptr<TemporaryFile_T> made = files->NewTemporary(target, replacing, text);
  if (made == nullptr) {
    pendingFiles = nullptr;
    return false;
  }
  temporary = made.get();
  file = std::move(made);
  return true;
}

bool OutputFile_T::WriteThrough(const char* data, size_t length) {
  if (failed)
    return false;
  flushed = false;
  failed = used > 0 && !file->Write(buffer.get(), used);
  used = 0;
  if (failed)
    return false;
  if (length > kBufferBytes) {
    failed = !file->Write(data, length);
    return !failed;
  }
  memcpy(buffer.get(), data, length);
  used = length;
  return true;
}

bool OutputFile_T::Flush() {
  assert(IsOpen());
  if (!failed && used > 0)
    failed = !file->Write(buffer.get(), used);
  used = 0;
  if (!failed)
    failed = !file->Flush();
  flushed = true;
  return !failed;
}

bool OutputFile_T::Commit() {
  assert(IsOpen());
  const bool written = flushed && used == 0 ? !failed : Flush();
  if (temporary != nullptr)
    return CommitTemporary(written);
  // Written directly: closed (standard output flushed) whatever happened,
  // so that what was written stays.
  const bool closed = file->Close();
  Forget();
  if (!written || !closed)
    return false;
  files->HoldEndingSignals();
  return true;
}

// Each step only after the one before succeeded; the first that fails
// leaves the temporary file to be removed and the old file in place.
bool OutputFile_T::CommitTemporary(bool written) {
  bool done = written && temporary->CarryOver();
  done = done && temporary->Close();
  done = done && temporary->Commit();
  if (!done)
    temporary->Remove();
  Forget();
  return done;
}

void OutputFile_T::Discard() {
  if (!IsOpen())
    return;
  if (temporary != nullptr) {
    temporary->Remove();
  } else {
    if (!failed && used > 0)
      file->Write(buffer.get(), used);
    file->Close();
  }
  Forget();
}

// Lets go of the file once it is closed, committed or removed.
void OutputFile_T::Forget() {
  if (temporary != nullptr)
    pendingFiles = nullptr;
  temporary = nullptr;
  file.reset();
  buffer.reset();
  used = 0;
}

void OutputFile_T::RemovePending() {
  FileSystem_T* pending = pendingFiles;
  if (pending != nullptr)
    pending->RemovePending();
}

}  // namespace sys
}  // namespace velmo
