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
// the old content. A regular file is replaced so wherever standard output
// points, also when it is the file standard output is open on.
//
// The spellings of standard output ("-", /dev/stdout, /dev/fd/1,
// /proc/self/fd/1) are written through descriptor 1 as it is, so that
// ">> all.csv" appends. Every other output that is no regular file (a
// device, a FIFO, a pipe or socket named by a path such as /dev/fd/N, a
// terminal) is written directly, as it is opened.
//
// One output is open at a time in a process: the signal handlers know one
// temporary file. From a successful Commit() on, the process holds SIGINT,
// SIGTERM and SIGHUP back for good: the run has succeeded, and a signal
// during the teardown that follows must not turn it into a failure.

#ifndef TAVRIN_OUTPUT_FILE_H_
#define TAVRIN_OUTPUT_FILE_H_

#include <sys/stat.h>

#include <cassert>
#include <cstdio>
#include <string>

// True for the spellings of standard output: "-", "/dev/stdout",
// "/dev/fd/1" and "/proc/self/fd/1".
bool NamesStandardOutput(const char* path);

// True when the connection list written to `path` goes to the file
// standard output is open on: NamesStandardOutput(path), or a path that
// names that same file. The run's messages then go to standard error.
bool IsStandardOutput(const char* path);

// The regular file that the output `path` would replace or write into,
// opened for reading (for the netlist-log guard): for a spelling of
// standard output, the file descriptor 1 is open on. Null when there is no
// such file (`regular` false) or it cannot be read (`regular` true).
FILE* OpenOutputToRead(const char* path, bool* regular);

// A write to a pipe that nobody reads and a write past the file size
// limit fail as any other write does (the run reports "file write error")
// instead of ending the process, which would leave its temporary file.
void IgnoreSignalsOfWrites();

class OutputFile_T {
 public:
  OutputFile_T();
  ~OutputFile_T();

  OutputFile_T(const OutputFile_T&) = delete;
  OutputFile_T& operator=(const OutputFile_T&) = delete;

  // Opens `path` for writing (see above). False when the output cannot be
  // written: its directory takes no new file, its name is longer than the
  // file system holds, an existing file may not be written, or it cannot
  // be opened.
  // REQUIRES: nothing is open.
  bool Open(const char* path);

  bool IsOpen() const { return stream != nullptr; }

  // The stream to write to. REQUIRES: IsOpen().
  FILE* Stream() const {
    assert(IsOpen());
    return stream;
  }

  // Flushes and closes the output and puts it in place. False when a
  // write, the flush, the close or the rename failed: a temporary file is
  // then removed and the old file stays as it was. Standard output is
  // flushed, not closed. When it succeeds, the fatal signals are held from
  // then on (see above).
  bool Commit();

  // Closes the output; a temporary file is removed, so the old file stays
  // as it was. A direct output keeps what was written to it.
  void Discard();

  // Removes the temporary file of the open output, if there is one. For a
  // handler that ends the process (out of memory); async-signal-safe.
  static void RemovePending();

 private:
  bool OpenDirect(const char* path);
  bool OpenTemporary(const std::string& path);
  void CarryOverOwnership();
  void ForgetTemporary();

  FILE* stream;
  bool ownsStream;         // false for standard output
  std::string target;      // the file a temporary one replaces
  std::string temporary;   // empty when written directly
  bool replacing;          // `target` exists: `old` describes it
  struct stat old;
};

#endif  // TAVRIN_OUTPUT_FILE_H_
