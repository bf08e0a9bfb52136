// The operating system, behind one interface.
//
// Everything the program asks of the system is here: the process and its
// command line, the random source, the message streams, reading files,
// telling files apart, and the output of a run with its temporary file, its
// commit and the signals or console events around them. Its POSIX half is
// system_posix.cc, its Windows half system_windows.cc, and nothing else in
// the program calls the system or holds an #ifdef of one.
//
// Paths are UTF-8 texts throughout; the Windows half turns them into UTF-16
// where it calls the system.

#ifndef VELMO_SYSTEM_H_
#define VELMO_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace velmo {
namespace sys {

// The process, made ready for a run, and its command line as UTF-8 texts.
// Making it: a standard descriptor that is closed is opened on the null
// device, so that no file opened later takes its place and the messages
// meant for it; a write that the system would end the process for (into a
// pipe that nobody reads, past the file size limit) fails as a write
// instead; standard input gives its bytes as they are. On Windows the
// arguments are those the system holds as UTF-16 (in any code page), and
// `argv` is not read. One per process, made first.
class Process_T {
 public:
  Process_T(int argc, char** argv);

  Process_T(const Process_T&) = delete;
  Process_T& operator=(const Process_T&) = delete;

  int Count() const { return static_cast<int>(arguments.size()); }
  // The arguments, argv-style: Values()[Count()] is null.
  char** Values() { return pointers.data(); }

 private:
  std::vector<std::string> arguments;
  std::vector<char*> pointers;
};

// 64 bits from the system's random source; should it give none, the clock
// and the process mixed, which at least differ from run to run.
uint64_t RandomSeed();

// Writes the `length` bytes of UTF-8 `text` to `stream`, standard output or
// standard error; a line feed ends a line. A console shows the characters
// themselves (on Windows in any code page); a file or a pipe gets the
// bytes, with CR LF line ends on Windows. False when the write failed.
bool WriteMessage(FILE* stream, const char* text, size_t length);

// Flushes `stream` and tells whether every message written to it went out.
bool MessagesWritten(FILE* stream);

// Opens `path` to read its bytes as they are (no translation of line ends);
// null when it cannot be opened or is a folder.
FILE* OpenToRead(const char* path);

// What the system tells of a file to tell it from others.
struct FileId_T {
  bool exists = false;
  bool known = false;    // the system tells the volume and the file
  bool regular = false;  // a plain file (not a device, pipe or folder)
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

// The file `path` names (links followed); the files of standard input and
// output.
FileId_T IdOfPath(const char* path);
FileId_T IdOfStandardInput();
FileId_T IdOfStandardOutput();

// True for the spellings of standard output as an output path: "-", and on
// POSIX "/dev/stdout", "/dev/fd/1" and "/proc/self/fd/1".
bool NamesStandardOutput(const char* path);

// The regular file that the output `path` would replace or write into,
// opened for reading (for the netlist-log guard): for a spelling of
// standard output, the file standard output is open on. Null when there is
// no such file (`regular` false) or it cannot be read (`regular` true).
FILE* OpenOutputToRead(const char* path, bool* regular);

// Whether the system maps large storage in blocks it may back with huge
// pages (MapBlocks); where it does not, large storage is the heap's.
bool CanMapBlocks();
// `bytes` (whole blocks of kLargeBytes) of zero-filled storage aligned to a
// block; out of memory, the new-handler is called as operator new does.
// REQUIRES: CanMapBlocks().
void* MapBlocks(size_t bytes);
// Releases storage MapBlocks gave for `bytes` bytes.
void UnmapBlocks(void* storage, size_t bytes);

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
// directly, as it is opened. On Windows every output gets CR LF line ends.
//
// One output is open at a time in a process. From a successful Commit() on,
// the process holds back the signals (or console events) that would end it:
// the run has succeeded, and one during the teardown that follows must not
// turn it into a failure.
class OutputFile_T {
 public:
  OutputFile_T();
  ~OutputFile_T();

  OutputFile_T(const OutputFile_T&) = delete;
  OutputFile_T& operator=(const OutputFile_T&) = delete;

  // Opens `path` for writing (see above). False when the output cannot be
  // written: its folder takes no new file, its name is empty or longer than
  // the file system holds, an existing file may not be written, or it
  // cannot be opened.
  // REQUIRES: nothing is open.
  bool Open(const char* path);

  bool IsOpen() const { return stream != nullptr; }

  // The stream to write to. REQUIRES: IsOpen().
  FILE* Stream() const;

  // Flushes and closes the output and puts it in place. False when a
  // write, the flush, the close or the replacement failed: a temporary
  // file is then removed and the old file stays as it was. Standard output
  // is flushed, not closed. When it succeeds, the signals that would end
  // the process are held from then on (see above).
  bool Commit();

  // Closes the output; a temporary file is removed, so the old file stays
  // as it was. A direct output keeps what was written to it.
  void Discard();

  // Removes the temporary file of the open output, if there is one. For a
  // handler that ends the process (out of memory); async-signal-safe.
  static void RemovePending();

 private:
  // What the system half keeps of a temporary file and the file it
  // replaces.
  struct Replacement;

  // Opens a path that does not name standard output: the system half.
  bool OpenPath(const char* path);
  bool OpenDirect(const char* path);
  bool OpenTemporary(const std::string& target);
  void ForgetTemporary();

  FILE* stream;
  bool ownsStream;           // false for standard output
  Replacement* replacement;  // owned; null when written directly
};

}  // namespace sys
}  // namespace velmo

#endif  // VELMO_SYSTEM_H_
