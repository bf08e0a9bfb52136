// OutputFile_T: the output of one run, replaced only by a run that
// finished.
//
// A regular file, or a path where nothing is yet, is written into a new
// temporary file in the same folder (a symbolic link is followed to its
// target first, so that the link stays a link). Commit() puts that file in
// the target's place. Discard(), the destructor, the end of the process by
// a signal or a crash, and RemovePending() remove it instead, so a run that
// does not finish leaves whatever was at the path exactly as it was. A
// replaced file keeps what the user set on the old one (permission bits and
// owner on POSIX, attributes and security on Windows). Other hard links to
// the old file keep the old content. A regular file is replaced so wherever
// standard output points, also when it is the file standard output is open
// on.
//
// The spellings of standard output (NamesStandardOutput) are written
// through standard output as it is, so that ">> all.csv" appends. Every
// other output that is no regular file (a device, a FIFO, a pipe or socket
// named by a path such as /dev/fd/N, a terminal, NUL or CON) is written
// directly, as it is opened; so is a file without a name to replace (a
// descriptor of a deleted file). On Windows every output gets CR LF line
// ends.
//
// It decides all of that the same way on every system, asking the system
// through a FileSystem_T (file_system.h); only the system's steps differ.
//
// One output is open at a time in a process. From a successful Commit() on,
// the process holds back the signals (or console events) that would end it:
// the run has succeeded, and one during the teardown that follows must not
// turn it into a failure.

#ifndef VELMO_OUTPUT_FILE_H_
#define VELMO_OUTPUT_FILE_H_

#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string>

#include "velmo/file_system.h"

namespace velmo {
namespace sys {

class OutputFile_T {
 public:
  // An output on `files`, which outlives it (not owned).
  // REQUIRES: `files` is not null.
  explicit OutputFile_T(FileSystem_T* files = FileSystem_T::Default());
  ~OutputFile_T();

  OutputFile_T(const OutputFile_T&) = delete;
  OutputFile_T& operator=(const OutputFile_T&) = delete;

  // Opens `path` for writing (see above), for text or for bytes (see
  // FileSystem_T). False when the output cannot be written: its folder
  // takes no new file, its name is empty or longer than the file system
  // holds, an existing file may not be written, or it cannot be opened.
  // Nothing is made before the name is known to fit.
  // REQUIRES: nothing is open.
  bool Open(const char* path, bool text = true);

  bool IsOpen() const { return file != nullptr; }

  // Writes the `length` bytes at `data` (they reach the file by a later
  // write, Flush() or Commit()). False once a write has failed; the later
  // ones write nothing.
  // REQUIRES: IsOpen().
  bool Write(const char* data, size_t length) {
    assert(IsOpen());
    if (length > kBufferBytes - used || failed)
      return WriteThrough(data, length);
    memcpy(buffer.get() + used, data, length);
    used += length;
    return true;
  }

  // Hands everything written to the system and tells whether every write
  // went out. The output stays open and unreplaced: the old file is still
  // in place, and Commit() or Discard() follows.
  // REQUIRES: IsOpen().
  bool Flush();

  // Ends the output: flushes it unless Flush() has since the last write
  // (so it may be called without), gives a temporary file what the user
  // set on the old one, closes it and puts it in place. False when a
  // write, the flush, carrying over, the close or the replacement failed:
  // a temporary file is then removed and the old file stays as it was.
  // Standard output is flushed, not closed. When it succeeds, the signals
  // that would end the process are held from then on (see above).
  // REQUIRES: IsOpen(). Nothing is open afterwards.
  bool Commit();

  // Closes the output; a temporary file is removed, so the old file stays
  // as it was. A direct output keeps what was written to it. Does nothing
  // when nothing is open.
  void Discard();

  // Removes the temporary file of the open output, if there is one. For a
  // handler that ends the process (out of memory); async-signal-safe.
  static void RemovePending();

 private:
  static const size_t kBufferBytes = 64 * 1024;

  bool OpenPath(const char* path);
  bool OpenDirect(const char* path);
  bool OpenTemporary(const std::string& target, bool replacing);

  bool text = true;                      // the output is opened for text
  // The bytes written so far and `data` handed to the file.
  bool WriteThrough(const char* data, size_t length);
  bool CommitTemporary(bool written);
  void Forget();

  FileSystem_T* const files;
  std::unique_ptr<WritableFile_T> file;  // the open output; null when none
  TemporaryFile_T* temporary;            // `file` when it is temporary, else null
  std::unique_ptr<char[]> buffer;        // kBufferBytes, while open
  size_t used;                           // bytes of `buffer` not yet handed over
  bool failed;                           // a write has failed
  bool flushed;                          // Flush() since the last write went through
};

}  // namespace sys
}  // namespace velmo

#endif  // VELMO_OUTPUT_FILE_H_
