// FileSystem_T: the files of a run, behind one interface.
//
// Everything the output of a run (OutputFile_T, output_file.h) and the
// checks around it ask of the system goes through a FileSystem_T: telling
// files apart, where a path leads, the file written directly, the
// temporary file that replaces another, the existing output read by the
// netlist-log guard, and the signals held once a run has succeeded.
// Default() is the running system's (its POSIX half in system_posix.cc,
// its Windows half in system_windows.cc); a test gives a fake of its own
// instead, so that every failure of every step can be made to happen.
//
// Paths are UTF-8 texts, as everywhere in the program.

#ifndef VELMO_FILE_SYSTEM_H_
#define VELMO_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace velmo {
namespace sys {

// What the system tells of a file to tell it from others.
struct FileId_T {
  bool exists = false;
  // The system tells the volume and the file. A standard handle may be a
  // regular file that it does not tell (under wine, one inherited from a
  // Linux shell): such a file cannot be told from another unless one of
  // them is empty.
  bool known = false;
  bool regular = false;  // a plain file (not a device, pipe or folder)
  bool folder = false;   // a folder (directory)
  bool empty = false;    // a regular file that holds no byte
  // Opening the file by a path may wait for a process at its other end:
  // a FIFO or a pipe on POSIX; never on Windows. Two paths of one such
  // file are to be refused before either is opened, or the run would wait
  // for itself.
  bool mayBlock = false;
  uint64_t volume = 0;
  uint64_t file = 0;
};

// Whether two identities name one existing file.
inline bool SameFile(const FileId_T& a, const FileId_T& b) {
  return a.known && b.known && a.volume == b.volume && a.file == b.file;
}

// A file open for writing: one written directly, or standard output.
// Deleting it closes it if Close() was not called.
class WritableFile_T {
 public:
  WritableFile_T() = default;
  virtual ~WritableFile_T() = default;

  WritableFile_T(const WritableFile_T&) = delete;
  WritableFile_T& operator=(const WritableFile_T&) = delete;

  // Writes the `length` bytes at `data`; false when the system refused
  // them. On Windows a line feed is written as CR LF.
  virtual bool Write(const char* data, size_t length) = 0;

  // Hands every byte written to the system; false when one did not go
  // out, by this call or an earlier Write().
  virtual bool Flush() = 0;

  // Flushes and closes the file (standard output is flushed and stays
  // open); false when a byte did not go out. Called once, last.
  virtual bool Close() = 0;
};

// A new file made beside the file it is to replace (its target), under a
// hidden name of its own. Until Commit() succeeds it is temporary: Remove(),
// deleting it, or the end of the process by a signal or a crash remove it
// and leave the target as it was.
class TemporaryFile_T : public WritableFile_T {
 public:
  // Gives the file what the user set on its target (permission bits and
  // owner on POSIX, attributes and security on Windows), or, when there is
  // no target yet, what a new file gets. False when that could not be done.
  // REQUIRES: the file is open (Close() not called).
  virtual bool CarryOver() = 0;

  // Puts the file in its target's place. When it succeeds, the signals (or
  // console events) that would end the process are held from then on: the
  // run has succeeded. When it fails the file is still temporary, to be
  // removed, and the target is as it was.
  // REQUIRES: Close() succeeded.
  virtual bool Commit() = 0;

  // Closes the file if it is open and removes it. Nothing is left of it
  // afterwards, unless the system refuses (the process ending removes it
  // then, where the system can).
  // REQUIRES: Commit() has not succeeded.
  virtual void Remove() = 0;
};

// A file that a library writes by its name and the program then reads
// back (the workbook's zip archive), and the folder for the library's own
// temporary files. Nothing of it outlives the process, however the process
// ends where the system allows: on POSIX it has no name from the moment it
// exists (Path() reaches it through the open descriptor); on Windows the
// name waits to be made by the library, and the file is removed as soon
// as it is read, by the destructor, or by the console's events.
class ScratchFile_T {
 public:
  ScratchFile_T() = default;
  virtual ~ScratchFile_T() = default;

  ScratchFile_T(const ScratchFile_T&) = delete;
  ScratchFile_T& operator=(const ScratchFile_T&) = delete;

  // The name to write the file by, and the folder it is in.
  virtual const std::string& Path() const = 0;
  virtual const std::string& Folder() const = 0;

  // What was written by Path(), opened to read from its start; null when
  // it cannot be read. The caller closes it. Called once, after the
  // library is done with the file.
  virtual FILE* OpenToRead() = 0;
};

class FileSystem_T {
 public:
  FileSystem_T() = default;
  virtual ~FileSystem_T() = default;

  FileSystem_T(const FileSystem_T&) = delete;
  FileSystem_T& operator=(const FileSystem_T&) = delete;

  // The running system's files; it lives as long as the process.
  static FileSystem_T* Default();

  // --- Telling files apart.

  // The file `path` names (links followed); the files of standard input
  // and output.
  virtual FileId_T IdOfPath(const char* path) = 0;
  virtual FileId_T IdOfStandardInput() = 0;
  virtual FileId_T IdOfStandardOutput() = 0;

  // True for the spellings of standard output as an output path: "-", and
  // on POSIX "/dev/stdout", "/dev/fd/1" and "/proc/self/fd/1".
  virtual bool NamesStandardOutput(const char* path) = 0;

  // --- Where an output path leads.

  // The path that `path` leads to through its symbolic links, which need
  // not exist, in `*end`; `path` itself when it is no link. False for a
  // loop of links.
  virtual bool FollowLinks(const char* path, std::string* end) = 0;

  // Whether `path` names an open descriptor of the process by its number
  // (/dev/fd/N, /proc/self/fd/N, /dev/stdin, /dev/stderr on POSIX; never on
  // Windows): a file without a name to replace is written through it.
  virtual bool NamesDescriptor(const char* path) = 0;

  // Whether the name of `path` (after its last separator) is one its
  // folder can hold: not empty, nor longer than the file system allows.
  virtual bool NameFits(const std::string& path) = 0;

  // Whether this user may write the existing file at `path` (on Windows,
  // also: it is not read-only).
  virtual bool MayWrite(const std::string& path) = 0;

  // --- Opening.

  // The files below are opened for text (`text`: on Windows a line feed is
  // written as CR LF) or for bytes, written as they are.

  // Standard output as it stands, to be written through. Null when it
  // cannot be written.
  virtual std::unique_ptr<WritableFile_T> OpenStandardOutput(bool text) = 0;

  // The file at `path`, opened to be written as it is (a device, a pipe,
  // a terminal; a descriptor named by number is written through that
  // descriptor). Null when it cannot be opened.
  virtual std::unique_ptr<WritableFile_T> OpenDirect(const char* path, bool text) = 0;

  // A new temporary file to replace `target` (made in its folder, named
  // ".NAME.XXXXXX" after it, the name cut where the folder holds no
  // longer one); `replacing` tells that `target` exists. Null when the
  // folder takes no new file.
  // REQUIRES: NameFits(target), and no other temporary file is open.
  virtual std::unique_ptr<TemporaryFile_T> NewTemporary(const std::string& target,
                                                        bool replacing, bool text) = 0;

  // A scratch file (see ScratchFile_T) in the folder of the output `path`
  // when that is a file to replace, else in the system's temporary folder.
  // Null when none can be made.
  virtual std::unique_ptr<ScratchFile_T> NewScratch(const char* path) = 0;

  // Opens `path` to read its bytes as they are (no translation of line
  // ends); null when it cannot be opened or is a folder. The caller
  // closes it.
  virtual FILE* OpenToRead(const char* path) = 0;

  // The regular file that the output `path` would replace or write into,
  // opened for reading (for the netlist-log guard): for a spelling of
  // standard output, the file standard output is open on (an empty one
  // that cannot be opened anew, a stream of nothing). Null when there is
  // no such file (`*regular` false) or it cannot be read (`*regular`
  // true). The caller closes it.
  virtual FILE* OpenOutputToRead(const char* path, bool* regular) = 0;

  // --- The end of a run.

  // Holds back, until the process ends, the signals (or console events)
  // that would end it: a run that has succeeded must not turn into a
  // failure during its teardown.
  virtual void HoldEndingSignals() = 0;

  // Removes the temporary file that is open, if any, without closing it.
  // For a handler that ends the process (out of memory): async-signal-safe
  // in the system's own (the fake of a test need not be).
  virtual void RemovePending() = 0;
};

}  // namespace sys
}  // namespace velmo

#endif  // VELMO_FILE_SYSTEM_H_
