// The operating system, behind one interface.
//
// Everything the program asks of the system is here: the process and its
// command line, the random source, the message streams and large storage;
// and, behind FileSystem_T (file_system.h), reading files, telling files
// apart and the files of a run's output (its temporary file, its commit
// and the signals or console events around them), on which OutputFile_T
// (output_file.h) writes that output the same way on every system. Its
// POSIX half is system_posix.cc, its Windows half system_windows.cc, and
// nothing else in the program calls the system or holds an #ifdef of one
// (what the compiler tells of the target is in portability.h).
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

#include "velmo/file_system.h"

namespace velmo {
namespace sys {

// The process, made ready for a run, and its command line as UTF-8 texts.
// Making it: a standard descriptor that is closed is opened on the null
// device, so that no file opened later takes its place and the messages
// meant for it; a write that the system would end the process for (into a
// pipe that nobody reads, past the file size limit) fails as a write
// instead; standard input gives its bytes as they are. On Windows the
// arguments are those the system holds as UTF-16 (in any code page), and
// `argv` is not read. On Windows, in a console window made for the process
// alone (as when a file is dropped on the program, or it is double-clicked)
// with its input and messages there, the process ends by printing "Press
// Enter to close this window." and waiting for Enter, so that its messages
// can be read before the window closes; never in a console that another
// process shares, nor with standard input redirected. One per process,
// made first.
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

// Whether `argument` is the system's own way of asking a program for help:
// "/?" on Windows; none on POSIX, where it is a path.
bool AsksForHelp(const char* argument);

// Where the name of the last component of `path` begins: after its last
// separator ('/'; on Windows also '\\', and the ':' of a drive letter that
// no separator follows); 0 for a bare name.
size_t NameStart(const std::string& path);

// Writes the `length` bytes of UTF-8 `text` to `stream`, standard output or
// standard error; a line feed ends a line. A console shows the characters
// themselves (on Windows in any code page); a file or a pipe gets the
// bytes, with CR LF line ends on Windows. False when the write failed.
bool WriteMessage(FILE* stream, const char* text, size_t length);

// Writes the `length` bytes of `name`, text read from the input (the item
// a report shows), as WriteMessage writes, but a console shows it as the
// run read it: as UTF-8 (`utf8`), or as Shift-JIS (on Windows code page
// 932, whatever the console's), never by a guess from its bytes.
bool WriteName(FILE* stream, const char* name, size_t length, bool utf8);

// Flushes `stream` and tells whether every message written to it went out.
bool MessagesWritten(FILE* stream);

// Windows code page 932 (Shift-JIS as Windows reads it), through the
// system's own converter (iconv on POSIX, MultiByteToWideChar on Windows),
// which the object holds while it lives.
class CodePage932_T {
 public:
  CodePage932_T();
  ~CodePage932_T();
  CodePage932_T(const CodePage932_T&) = delete;
  CodePage932_T& operator=(const CodePage932_T&) = delete;

  // The character the code page gives the double-byte character `lead`,
  // `trail`, as a Unicode code point, or U+FFFD when it maps none.
  uint32_t Decode(unsigned char lead, unsigned char trail);

 private:
  void* converter;  // the system's; null where none is held
};

// A shared library of the system's, loaded by its name (as the system's
// loader finds it), or null; the address of its function `name`, or null;
// and its unloading. REQUIRES: CloseShared() once for each library opened.
void* OpenShared(const char* name);
void* SharedFunction(void* library, const char* name);
void CloseShared(void* library);

// While a HeldSignals_T lives, the signals (or console events) that would
// end the process wait to be delivered: a library that makes a temporary
// file and then removes its name is not cut off between the two. Not
// nested.
class HeldSignals_T {
 public:
  HeldSignals_T();
  ~HeldSignals_T();
  HeldSignals_T(const HeldSignals_T&) = delete;
  HeldSignals_T& operator=(const HeldSignals_T&) = delete;
};

// The size in bytes of the regular file `stream` reads; 0 for any other
// stream (a pipe, a console, a device) and when the system cannot tell. A
// hint of how much a reader will read: nothing is read or moved.
uint64_t FileBytes(FILE* stream);

// Whether the system maps large storage in blocks it may back with huge
// pages (MapBlocks); where it does not, large storage is the heap's.
bool CanMapBlocks();
// `bytes` (whole blocks of kLargeBytes) of zero-filled storage aligned to a
// block; out of memory, the new-handler is called as operator new does.
// REQUIRES: CanMapBlocks().
void* MapBlocks(size_t bytes);
// Releases storage MapBlocks gave for `bytes` bytes.
void UnmapBlocks(void* storage, size_t bytes);

}  // namespace sys
}  // namespace velmo

#endif  // VELMO_SYSTEM_H_
