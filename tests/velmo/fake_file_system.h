// FakeFileSystem_T: a FileSystem_T of files held in memory, for tests of
// what goes through one (the output of a run, the checks of the driver).
//
// It holds a folder of regular files, symbolic links, devices (files that
// are no regular file and are written directly), descriptors named by
// /dev/fd/N, and standard input and output. Every step of the output can
// be told to fail; every step done is recorded, so that a test sees what
// was made, written, renamed and removed, and what the folder holds
// afterwards. It is deterministic: no clock, no random names, no files of
// the real system. Streams opened to read (OpenToRead, OpenOutputToRead)
// are the read ends of pipes the fake has filled, so they hold at most
// kMostReadBytes.
//
// Paths are texts as given: "a/b.csv" is the file b.csv in the folder
// "a/", "b.csv" one in the current folder; folders are held only as names
// (AddFolder), and any folder takes new files unless kMakeTemporary fails. "-" and "/dev/stdout"
// spell standard output.
//
//   FakeFileSystem_T files;
//   files.AddFile("out.csv", "old");
//   files.Fail(FakeFileSystem_T::kCommit);
//   velmo::sys::OutputFile_T output(&files);
//   ... output.Open("out.csv"), Write(), Commit() is false ...
//   files.Contents("out.csv") == "old", files.Paths() == {"out.csv"}

#ifndef TAVRIN_TESTS_VELMO_FAKE_FILE_SYSTEM_H_
#define TAVRIN_TESTS_VELMO_FAKE_FILE_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "velmo/file_system.h"

class FakeFileSystem_T : public velmo::sys::FileSystem_T {
 public:
  // The steps that can be told to fail.
  enum Step {
    kMakeTemporary,  // NewTemporary(): the folder takes no new file
    kOpenDirect,     // OpenDirect(), OpenStandardOutput()
    kWrite,          // a Write() of any open file
    kFlush,          // a Flush()
    kCarryOver,      // TemporaryFile_T::CarryOver()
    kClose,          // a Close() (the file is closed all the same)
    kCommit,         // TemporaryFile_T::Commit(): the rename
    kRemove,         // TemporaryFile_T::Remove(): the file stays
    kOpenGuard,      // OpenOutputToRead() of an existing regular file
    kReadGuard,      // the reads of the stream OpenOutputToRead() gives
  };

  // The most bytes a stream opened to read holds.
  static const size_t kMostReadBytes = 32 * 1024;

  FakeFileSystem_T();
  ~FakeFileSystem_T() override;

  // --- The folder.

  // A regular file holding `bytes`, with permission bits `mode` (carried
  // over to the file that replaces it).
  void AddFile(const std::string& path, const std::string& bytes, unsigned mode = 0644);
  // A symbolic link to `target`, read from the link's folder unless it
  // starts with '/'; it may lead nowhere, or to another link.
  void AddLink(const std::string& path, const std::string& target);
  // A file that is no regular file (a device, a FIFO, a terminal): written
  // directly, what is written kept as its contents. `mayBlock` as FileId_T.
  void AddDevice(const std::string& path, bool mayBlock = false);
  // A folder: neither read nor written.
  void AddFolder(const std::string& path);
  // The descriptor /dev/fd/`number`, open on the file at `path`, a whole
  // path (a link to it, as the system shows one).
  void AddDescriptor(int number, const std::string& path);
  // The descriptor /dev/fd/`number`, open on a regular file without a name
  // (deleted) that holds `bytes`: written through the descriptor.
  void AddNamelessDescriptor(int number, const std::string& bytes);
  // The file at `path` may not be written (MayWrite), or not be read
  // (OpenToRead, OpenOutputToRead give none), or reads fail part-way (its
  // streams give an error instead of bytes).
  void SetReadOnly(const std::string& path);
  void SetUnreadable(const std::string& path);
  void SetReadFails(const std::string& path);
  // The longest name a folder holds (255 by default).
  void SetMostNameBytes(size_t bytes) { mostNameBytes = bytes; }
  // Standard input or output open on the file at `path` (as "< path" and
  // ">> path" give): written at its end. Both are pipes by default.
  void SetStandardInput(const std::string& path) { standardInput = path; }
  void SetStandardOutput(const std::string& path) { standardOutput = path; }
  // Standard input and output, when they are files, do not tell which
  // (FileId_T::known false, as handles inherited under wine): the file
  // standard output is on is read only when it is empty.
  void SetStandardStreamsUnidentified() { unidentified = true; }

  // Every `step` from now on fails.
  void Fail(Step step) { failing.insert(step); }

  // --- What is there, and what was done.

  bool Exists(const std::string& path) const { return entries.count(path) > 0; }
  // The bytes of the file, device or nameless descriptor at `path` (the
  // link itself is not followed); "" when there is none.
  std::string Contents(const std::string& path) const;
  unsigned Mode(const std::string& path) const;
  bool IsLink(const std::string& path) const;
  // Every path the folder holds, in order (descriptors included).
  std::vector<std::string> Paths() const;
  // The bytes written to standard output while it is a pipe.
  const std::string& StandardOutputBytes() const { return pipedOutput; }
  // The steps done, in order: "make P", "write N", "flush", "carry over",
  // "close", "commit P -> T", "remove P", "open P", "open guard P",
  // "hold signals", a failed one marked " (fails)".
  const std::vector<std::string>& Steps() const { return steps; }
  bool SignalsHeld() const { return signalsHeld; }

  // --- FileSystem_T.

  velmo::sys::FileId_T IdOfPath(const char* path) override;
  velmo::sys::FileId_T IdOfStandardInput() override;
  velmo::sys::FileId_T IdOfStandardOutput() override;
  bool NamesStandardOutput(const char* path) override;
  bool FollowLinks(const char* path, std::string* end) override;
  bool NamesDescriptor(const char* path) override;
  bool NameFits(const std::string& path) override;
  bool MayWrite(const std::string& path) override;
  // Text and bytes are held alike.
  std::unique_ptr<velmo::sys::WritableFile_T> OpenStandardOutput(bool text) override;
  std::unique_ptr<velmo::sys::WritableFile_T> OpenDirect(const char* path, bool text) override;
  std::unique_ptr<velmo::sys::TemporaryFile_T> NewTemporary(const std::string& target,
                                                            bool replacing, bool text) override;
  // None: a library that writes by a name needs a real file.
  std::unique_ptr<velmo::sys::ScratchFile_T> NewScratch(const char*) override { return nullptr; }
  FILE* OpenToRead(const char* path) override;
  FILE* OpenOutputToRead(const char* path, bool* regular) override;
  void HoldEndingSignals() override;
  void RemovePending() override;

 private:
  class File;
  class Temporary;

  enum Kind { kRegular, kLink, kDevice, kDescriptor, kFolder };

  struct Entry {
    Kind kind = kRegular;
    std::string bytes;   // a file's or device's contents
    std::string target;  // a link's, or a descriptor's file ("": none)
    unsigned mode = 0644;
    uint64_t number = 0;  // the file's identity
    bool mayBlock = false;
    bool readOnly = false;
    bool unreadable = false;
    bool readFails = false;
  };

  // Records `what`; true when `step` is told to fail (then marked so).
  bool Did(Step step, const std::string& what);
  Entry* Add(const std::string& path, Kind kind);
  // The entry `path` leads to through its links, or null; `*end` is the
  // path they end at, `*loop` whether they go round instead.
  Entry* Find(const std::string& path, std::string* end, bool* loop = nullptr);
  velmo::sys::FileId_T IdOf(const Entry* entry) const;
  // The file of standard input or output open on `path` ("": a pipe whose
  // identity is `number`).
  velmo::sys::FileId_T IdOfStandard(const std::string& path, uint64_t number);
  // A stream holding `bytes` to read, or one whose reads fail.
  static FILE* ReadStream(const std::string& bytes, bool fails);

  // A descriptor without a target is the nameless file itself.
  std::map<std::string, Entry> entries;
  std::set<int> failing;
  std::vector<std::string> steps;
  std::string standardInput;   // "" for a pipe
  std::string standardOutput;  // "" for a pipe
  std::string pipedOutput;
  bool unidentified = false;
  size_t mostNameBytes = 255;
  uint64_t nextNumber = 1;
  int temporaries = 0;
  std::string pending;  // the open temporary file's path, or ""
  bool signalsHeld = false;
};

#endif  // TAVRIN_TESTS_VELMO_FAKE_FILE_SYSTEM_H_
