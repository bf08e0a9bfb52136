// OutputFile_T: the output of one run, replaced only by a run that finished.
//
// A regular file, or a path where nothing is yet, is written into a new
// temporary file in the same directory (a symbolic link is followed to its
// target first, so that the link stays a link). Commit() renames that file
// over the target. Discard(), the destructor, SIGINT, SIGTERM, SIGHUP and
// RemovePending() remove it instead, so a run that does not finish leaves
// whatever was at the path exactly as it was. A replaced file keeps the old
// one's permission bits (and its owner, where the system allows); a new
// one gets the bits the umask leaves. Other hard links to the old file keep
// the old content.
//
// Every other output (a device, a FIFO, a terminal, standard output) is
// written directly, as it is opened.
//
// One output is open at a time in a process: the signal handlers know one
// temporary file.

#ifndef TAVRIN_OUTPUT_FILE_H_
#define TAVRIN_OUTPUT_FILE_H_

#include <sys/stat.h>

#include <cstdio>
#include <string>

// True for "-" and for a path that names the same file as standard output
// (/dev/stdout, /proc/self/fd/1, or the file it was redirected to).
bool IsStandardOutput(const char* path);

class OutputFile_T {
 public:
  OutputFile_T();
  ~OutputFile_T();

  OutputFile_T(const OutputFile_T&) = delete;
  OutputFile_T& operator=(const OutputFile_T&) = delete;

  // Opens `path` for writing: standard output when IsStandardOutput(path).
  // False when the output cannot be written: its directory takes no new
  // file, an existing file may not be written, or it cannot be opened.
  // REQUIRES: nothing is open.
  bool Open(const char* path);

  bool IsOpen() const { return stream != nullptr; }

  // The stream to write to. REQUIRES: IsOpen().
  FILE* Stream() const { return stream; }

  // Flushes and closes the output and puts it in place. False when a
  // write, the flush, the close or the rename failed: a temporary file is
  // then removed and the old file stays as it was. Standard output is
  // flushed, not closed.
  bool Commit();

  // Closes the output; a temporary file is removed, so the old file stays
  // as it was. A direct output keeps what was written to it.
  void Discard();

  // Removes the temporary file of the open output, if there is one. For a
  // handler that ends the process (out of memory); async-signal-safe.
  static void RemovePending();

 private:
  bool OpenTemporary(const std::string& path);
  void ForgetTemporary();

  FILE* stream;
  bool ownsStream;         // false for standard output
  std::string target;      // the file a temporary one replaces
  std::string temporary;   // empty when written directly
  bool replacing;          // `target` exists: `old` describes it
  struct stat old;
};

#endif  // TAVRIN_OUTPUT_FILE_H_
