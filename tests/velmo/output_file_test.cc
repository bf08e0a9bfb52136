// OutputFile_T: what each output path is written as, and what every
// failure leaves, through a fake file system whose steps can be made to
// fail; then, against the running system, what only a real folder shows.

#include "velmo/output_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

#include "fake_file_system.h"
#include "gtest/gtest.h"
#include "scratch_file.h"
#include "velmo/first_item.h"

namespace {

using Fake = FakeFileSystem_T;
using velmo::sys::OutputFile_T;
using Paths = std::vector<std::string>;

// Whether `steps` holds a step that starts with `start`.
bool DidStep(const Fake& files, const std::string& start) {
  for (const std::string& step : files.Steps()) {
    if (step.compare(0, start.size(), start) == 0)
      return true;
  }
  return false;
}

// Which call of a run first said that the output failed.
enum class Call { kNone, kOpen, kWrite, kFlush, kCommit };

// Opens `path` on `files`, writes `bytes`, flushes and commits, stopping
// at the first call that fails.
Call RunOutput(Fake* files, const char* path, const std::string& bytes) {
  OutputFile_T output(files);
  if (!output.Open(path))
    return Call::kOpen;
  if (!output.Write(bytes.data(), bytes.size()))
    return Call::kWrite;
  if (!output.Flush())
    return output.Commit() ? Call::kNone : Call::kFlush;
  return output.Commit() ? Call::kNone : Call::kCommit;
}

// Each step of replacing a file failing in turn: the call that reports it
// is the one whose step failed, the old file is kept byte for byte and the
// temporary file is gone; only a run where nothing failed replaces it.
TEST(OutputFile, EveryFailedStepKeepsTheOldFile) {
  struct Case {
    const char* name;
    int step;  // a Fake::Step, or -1 for none
    size_t bytes;
    Call reports;
  };
  const size_t kPastTheBuffer = 100 * 1024;
  const std::vector<Case> cases = {
      {"nothing fails", -1, 9, Call::kNone},
      {"making the temporary file", Fake::kMakeTemporary, 9, Call::kOpen},
      {"a write, buffered", Fake::kWrite, 9, Call::kFlush},
      {"a write past the buffer", Fake::kWrite, kPastTheBuffer, Call::kWrite},
      {"the flush", Fake::kFlush, 9, Call::kFlush},
      {"carrying over", Fake::kCarryOver, 9, Call::kCommit},
      {"the close", Fake::kClose, 9, Call::kCommit},
      {"the rename", Fake::kCommit, 9, Call::kCommit},
  };
  for (const Case& c : cases) {
    Fake files;
    files.AddFile("d/out.csv", "#module,OLD\n", 0640);
    if (c.step >= 0)
      files.Fail(static_cast<Fake::Step>(c.step));
    const std::string bytes(c.bytes, 'n');
    EXPECT_EQ(c.reports, RunOutput(&files, "d/out.csv", bytes)) << c.name;
    EXPECT_EQ(Paths{"d/out.csv"}, files.Paths()) << c.name;
    EXPECT_EQ(c.reports == Call::kNone, files.SignalsHeld()) << c.name;
    if (c.reports == Call::kNone) {
      EXPECT_EQ(bytes, files.Contents("d/out.csv")) << c.name;
      EXPECT_EQ(0640u, files.Mode("d/out.csv")) << c.name;
    } else {
      EXPECT_EQ("#module,OLD\n", files.Contents("d/out.csv")) << c.name;
      EXPECT_FALSE(DidStep(files, "commit") && c.step != Fake::kCommit) << c.name;
    }
  }
}

// The steps of a replacement, in the order the systems rely on: the
// temporary file gets what the user set on the old one while open, and is
// closed before it is put in place. Commit() without Flush() flushes; after
// Flush() it does not flush again.
TEST(OutputFile, CommitTakesItsStepsInOrder) {
  for (bool flushFirst : {false, true}) {
    Fake files;
    OutputFile_T output(&files);
    ASSERT_TRUE(output.Open("out.csv"));
    ASSERT_TRUE(output.Write("abc", 3));
    if (flushFirst) {
      ASSERT_TRUE(output.Flush());
      EXPECT_EQ(Paths{".out.csv.000001"}, files.Paths()) << "flushed, not yet in place";
    }
    ASSERT_TRUE(output.Commit());
    EXPECT_FALSE(output.IsOpen());
    EXPECT_EQ((std::vector<std::string>{"make .out.csv.000001", "write 3", "flush", "carry over",
                                        "close", "commit .out.csv.000001 -> out.csv"}),
              files.Steps())
        << "flushed first: " << flushFirst;
    EXPECT_EQ("abc", files.Contents("out.csv"));
    EXPECT_EQ(0644u, files.Mode("out.csv")) << "what a new file gets";
  }
}

// Where a path leads: a link stays a link and its target is replaced, a
// link to nothing yet makes its target, a loop of links is refused.
TEST(OutputFile, SymbolicLinksAreFollowed) {
  Fake files;
  files.AddFile("real/target.csv", "old");
  files.AddLink("link.csv", "real/target.csv");
  files.AddLink("hop.csv", "link.csv");
  files.AddLink("dangling.csv", "real/new.csv");
  files.AddLink("loop.csv", "loop2.csv");
  files.AddLink("loop2.csv", "loop.csv");
  EXPECT_EQ(Call::kNone, RunOutput(&files, "hop.csv", "new"));
  EXPECT_TRUE(DidStep(files, "make real/.target.csv."));
  EXPECT_EQ(Call::kNone, RunOutput(&files, "dangling.csv", "made"));
  EXPECT_EQ(Call::kOpen, RunOutput(&files, "loop.csv", "never"));
  EXPECT_EQ((Paths{"dangling.csv", "hop.csv", "link.csv", "loop.csv", "loop2.csv",
                   "real/new.csv", "real/target.csv"}),
            files.Paths());
  EXPECT_TRUE(files.IsLink("link.csv") && files.IsLink("hop.csv") &&
              files.IsLink("dangling.csv"));
  EXPECT_EQ("new", files.Contents("real/target.csv"));
  EXPECT_EQ("made", files.Contents("real/new.csv"));
}

// What is written as it is, with no temporary file: a file that is no
// regular file, a descriptor of a file without a name, standard output
// (also when it is open on a file: ">> log.csv" appends). A descriptor of
// a named file is that file, replaced.
TEST(OutputFile, OutputsWrittenDirectly) {
  struct Case {
    const char* name;
    const char* path;
    const char* written;  // the path whose contents the run writes ("" for the pipe)
    std::string before;
  };
  const std::vector<Case> cases = {
      {"a device", "tty", "tty", ""},
      {"a descriptor of a deleted file", "/dev/fd/3", "/dev/fd/3", ""},
      {"standard output, a pipe", "-", "", ""},
      {"standard output spelled as a path", "/dev/stdout", "", ""},
      {"standard output appended to a file", "-", "/d/all.csv", "board 1\n"},
  };
  for (const Case& c : cases) {
    Fake files;
    files.AddDevice("tty");
    files.AddNamelessDescriptor(3, "");
    files.AddFile("/d/all.csv", "board 1\n");
    if (c.written == std::string("/d/all.csv"))
      files.SetStandardOutput("/d/all.csv");
    EXPECT_EQ(Call::kNone, RunOutput(&files, c.path, "board 2\n")) << c.name;
    EXPECT_FALSE(DidStep(files, "make")) << c.name;
    const std::string out = *c.written == '\0' ? files.StandardOutputBytes()
                                               : files.Contents(c.written);
    EXPECT_EQ(c.before + "board 2\n", out) << c.name;
    EXPECT_TRUE(files.SignalsHeld()) << c.name;
  }
  Fake files;
  files.AddFile("/d/named.csv", "old");
  files.AddDescriptor(4, "/d/named.csv");
  EXPECT_EQ(Call::kNone, RunOutput(&files, "/dev/fd/4", "new"));
  EXPECT_TRUE(DidStep(files, "make /d/.named.csv."));
  EXPECT_EQ("new", files.Contents("/d/named.csv"));
}

// A direct output keeps what was written to it: when it is discarded, and
// when its close fails (which the commit reports).
TEST(OutputFile, DirectOutputKeepsWhatWasWritten) {
  for (bool closeFails : {false, true}) {
    Fake files;
    files.AddDevice("tty");
    if (closeFails)
      files.Fail(Fake::kClose);
    OutputFile_T output(&files);
    ASSERT_TRUE(output.Open("tty"));
    ASSERT_TRUE(output.Write("part", 4));
    if (closeFails)
      EXPECT_FALSE(output.Commit());
    else
      output.Discard();
    EXPECT_EQ("part", files.Contents("tty")) << "close fails: " << closeFails;
    EXPECT_FALSE(files.SignalsHeld());
  }
}

// Outputs refused before anything is made, so that a run never reads its
// input for an output it cannot put in place: a name longer than the
// folder holds, no name, a file the user may not write, a device that
// cannot be opened. The longest name that fits is taken.
TEST(OutputFile, RefusedBeforeAnythingIsMade) {
  struct Case {
    const char* name;
    std::string path;
    bool opens;
  };
  const std::vector<Case> cases = {
      {"a name one byte too long", "d/" + std::string(21, 'n'), false},
      {"no name", "", false},
      {"a folder and no name", "d/", false},
      {"a read-only file", "d/ro.csv", false},
      {"a device that does not open", "tty", false},
      {"the longest name", "d/" + std::string(20, 'n'), true},
  };
  for (const Case& c : cases) {
    Fake files;
    files.SetMostNameBytes(20);
    files.AddFile("d/ro.csv", "old");
    files.SetReadOnly("d/ro.csv");
    files.AddDevice("tty");
    files.Fail(Fake::kOpenDirect);
    OutputFile_T output(&files);
    EXPECT_EQ(c.opens, output.Open(c.path.c_str())) << c.name;
    EXPECT_EQ(c.opens, DidStep(files, "make")) << c.name;
    EXPECT_EQ(c.opens, output.IsOpen()) << c.name;
  }
}

// The process ending on the way (out of memory) removes the open output's
// temporary file, through the file system it was made on.
TEST(OutputFile, RemovePendingRemovesTheTemporaryFile) {
  Fake files;
  files.AddFile("out.csv", "old");
  OutputFile_T output(&files);
  ASSERT_TRUE(output.Open("out.csv"));
  ASSERT_EQ(2u, files.Paths().size());
  OutputFile_T::RemovePending();
  EXPECT_EQ(Paths{"out.csv"}, files.Paths());
}

// The netlist-log guard reads the existing output through the file system:
// none to read where the output is no regular file or nothing yet; a
// regular file that cannot be opened or read is told apart from one that
// can (the driver refuses it).
TEST(OutputFile, GuardThatCannotRead) {
  struct Case {
    const char* name;
    const char* path;
    int step;  // a Fake::Step, or -1
    bool regular;
    std::string first;  // "<none>" when no stream, "<failed>" when its reads fail
  };
  const std::vector<Case> cases = {
      {"nothing yet", "new.csv", -1, false, "<none>"},
      {"a device", "tty", -1, false, "<none>"},
      {"a netlist log", "log.csv", -1, true, "#node"},
      {"standard output on a netlist log", "-", -1, true, "#node"},
      {"a file that cannot be read", "locked.csv", -1, true, "<none>"},
      {"opening fails", "log.csv", Fake::kOpenGuard, true, "<none>"},
      {"reading fails", "log.csv", Fake::kReadGuard, true, "<failed>"},
  };
  for (const Case& c : cases) {
    Fake files;
    files.AddFile("log.csv", "#node,N\n");
    files.AddFile("locked.csv", "#module,U1\n");
    files.SetUnreadable("locked.csv");
    files.AddDevice("tty");
    files.SetStandardOutput("log.csv");
    if (c.step >= 0)
      files.Fail(static_cast<Fake::Step>(c.step));
    bool regular = !c.regular;
    FILE* stream = files.OpenOutputToRead(c.path, &regular);
    EXPECT_EQ(c.regular, regular) << c.name;
    std::string first = "<none>";
    if (stream != nullptr) {
      const velmo::FirstItem_T item = velmo::ReadFirstItem(stream, false);
      first = item.kind == velmo::FirstItem_T::kFailed ? "<failed>"
                                                       : std::string(item.text, item.length);
      fclose(stream);
    }
    EXPECT_EQ(c.first, first) << c.name;
  }
}

// --- The running system, in a scratch folder.

// The names in `folder`.
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    names.insert(entry.path().filename().string());
  return names;
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// What the system writes for the line "new": CR LF on Windows.
#if defined(_WIN32)
const char kWritten[] = "new\r\n";
#else
const char kWritten[] = "new\n";
#endif

// The temporary file is made beside its target under a hidden name of
// its own, is all there is of the run until the commit, and is removed by
// Discard(); the commit renames it over the old file.
TEST(OutputFileOnTheSystem, TemporaryFileBesideTheTarget) {
  for (bool commit : {false, true}) {
    ScratchFolder folder;
    const std::string out = folder.path() + "/out.csv";
    WriteFile(out, "old\n");
    OutputFile_T output;
    ASSERT_TRUE(output.Open(out.c_str()));
    ASSERT_TRUE(output.Write("new\n", 4));
    ASSERT_TRUE(output.Flush());
    const std::set<std::string> during = NamesIn(folder.path());
    ASSERT_EQ(2u, during.size());
    const std::string temporary = *during.begin();  // '.' sorts before 'o'
    EXPECT_EQ(".out.csv.", temporary.substr(0, 9));
    EXPECT_EQ(15u, temporary.size()) << temporary;
    EXPECT_EQ("old\n", Read(out));
    // Read by its size: on Windows a file marked for deletion opens to no one.
    std::error_code error;
    EXPECT_EQ(sizeof kWritten - 1,
              std::filesystem::file_size(folder.path() + "/" + temporary, error));
    if (commit)
      EXPECT_TRUE(output.Commit());
    else
      output.Discard();
    EXPECT_EQ(std::set<std::string>{"out.csv"}, NamesIn(folder.path()));
    EXPECT_EQ(commit ? kWritten : "old\n", Read(out));
  }
}

// A folder that takes no temporary file refuses the output at once: one
// that is not there, a path through a regular file. A name longer than
// the file system holds is refused before anything is made; the longest
// it holds is written, under a temporary name cut to fit.
TEST(OutputFileOnTheSystem, NamesTheFolderRefuses) {
  ScratchFolder folder;
  WriteFile(folder.path() + "/file.txt", "x");
  for (const std::string& name : {std::string("missing/out.csv"), std::string("file.txt/out.csv"),
                                  std::string(256, 'n')}) {
    OutputFile_T output;
    EXPECT_FALSE(output.Open((folder.path() + "/" + name).c_str())) << name;
    EXPECT_EQ(std::set<std::string>{"file.txt"}, NamesIn(folder.path())) << name;
  }
  const std::string longest(255, 'n');
  OutputFile_T output;
  ASSERT_TRUE(output.Open((folder.path() + "/" + longest).c_str()));
  ASSERT_TRUE(output.Write("new\n", 4));
  EXPECT_TRUE(output.Commit());
  EXPECT_EQ((std::set<std::string>{"file.txt", longest}), NamesIn(folder.path()));
}

#if !defined(_WIN32)

// The replaced file keeps its permission bits; a new one gets what the
// umask gives (mkstemp makes it for its owner alone).
TEST(OutputFileOnTheSystem, PermissionBitsCarriedOver) {
  ScratchFolder folder;
  const std::string kept = folder.path() + "/kept.csv";
  const std::string made = folder.path() + "/made.csv";
  WriteFile(kept, "old\n");
  ASSERT_EQ(0, chmod(kept.c_str(), 0604));
  const mode_t saved = umask(027);
  for (const std::string& path : {kept, made}) {
    OutputFile_T output;
    ASSERT_TRUE(output.Open(path.c_str()));
    EXPECT_TRUE(output.Commit());
  }
  umask(saved);
  struct stat info;
  ASSERT_EQ(0, stat(kept.c_str(), &info));
  EXPECT_EQ(0604u, info.st_mode & 07777);
  ASSERT_EQ(0, stat(made.c_str(), &info));
  EXPECT_EQ(0640u, info.st_mode & 07777);
}

#endif

// Opening a FIFO by its path may block; no regular file's may (nor, on
// Windows, any file's).
TEST(OutputFileOnTheSystem, IdentityTellsAFileWhoseOpeningMayBlock) {
  ScratchFolder folder;
  const std::string file = folder.path() + "/file.csv";
  WriteFile(file, "x");
  velmo::sys::FileSystem_T* system = velmo::sys::FileSystem_T::Default();
  EXPECT_FALSE(system->IdOfPath(file.c_str()).mayBlock);
#if !defined(_WIN32)
  const std::string fifo = folder.path() + "/fifo";
  ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
  const velmo::sys::FileId_T id = system->IdOfPath(fifo.c_str());
  EXPECT_TRUE(id.exists && id.mayBlock && !id.regular);
#endif
}

}  // namespace
