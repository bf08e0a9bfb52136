// What a run does to the file at its output path: only a finished run
// replaces it, a netlist log is never overwritten, and the replaced file
// keeps what the user set on it. Every case compares the whole folder.

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "tool_runner.h"

namespace {


mode_t ModeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The ordinary slips of a user at the command line: each is refused, and
// every file stays as it was.
TEST(SafeOutput, SlipsLeaveEveryFile) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool earlierOutput;  // conlist.csv left from an earlier run
    int status;
    std::string messages;  // after the banner; "" for --help
  };
  const std::string guard = "netlist log overwrite error.(file=board.csv)\n";
  const std::vector<Case> cases = {
      {"-v before the log", {"-v", "board.csv"}, false, 1,
       std::string("unknown option error.(option=-v)\n") + kUsage},
      {"--help before the log", {"--help", "board.csv"}, false, 0, ""},
      {"swapped, no connection list yet", {"conlist.csv", "board.csv"}, false, 2, guard},
      {"swapped, connection list present", {"conlist.csv", "board.csv"}, true, 2, guard},
      {"missing input, output present", {"missing.csv", "conlist.csv"}, true, 2,
       "Csv File No Exist (File = missing.csv)\n\ncsvfile open error.(file=missing.csv)\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteFile(dir / "board.csv", kSmallLog);
    if (c.earlierOutput)
      WriteFile(dir / "conlist.csv", kSmallListing);
    Folder before = FolderContents(dir.path());
    RunResult run = RunConverter(c.args, dir.path());
    EXPECT_EQ(c.status, run.status) << c.name;
    if (!c.messages.empty()) {
      EXPECT_EQ(kBanner + c.messages, run.out) << c.name;
    }
    EXPECT_EQ(before, FolderContents(dir.path())) << c.name;
  }
}

// An output whose first record with a first item starts with a command
// word (read as the input is read) is a netlist log; anything else is
// replaced.
TEST(SafeOutput, NetlistLogIsNeverOverwritten) {
  struct Case {
    const char* name;
    std::string output;
    bool refused;
    bool utf8 = false;
  };
  const std::vector<Case> cases = {
      {"#node", "#node,N\n", true},
      {"#node after a byte-order mark", "\xEF\xBB\xBF#node,N\n", true},
      // A no-break space in UTF-8 reads as two spaces the default way.
      {"#node and a no-break space", "#node\xC2\xA0,N\n", true},
      {"#node and a no-break space, read as UTF-8", "#node\xC2\xA0,N\n", false, true},
      {"#con after blank lines", "\n  \n\t\n#con,A,1\n", true},
      {"#nolist", "#nolist,GND\n", true},
      {"#list between blanks", "  #list , U1\n", true},
      {"#all_list", "#all_list", true},
      {"quoted command word", "\"#node\",N\n", true},
      {"a connection list", "#netname,U1\nN,1\n", false},
      {"a listing", "#module,U1\n", false},
      {"first item absent, then a command", ",#node,N\n#node,N\n", true},
      {"first item absent, then text", ",#node,N\n#netname,U1\n", false},
      {"command word in another case", "#NODE,N\n", false},
      {"command word with more", "#node2,N\n", false},
      {"empty file", "", false},
      {"text", "hello\n#node,N\n", false},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteFile(dir / "in.csv", kSmallLog);
    WriteFile(dir / "out.csv", c.output);
    std::vector<std::string> args = {"in.csv", "out.csv"};
    if (c.utf8)
      args.insert(args.begin(), "--utf8");
    RunResult run = RunConverter(args, dir.path());
    if (c.refused) {
      EXPECT_EQ(2, run.status) << c.name;
      EXPECT_EQ(std::string(kBanner) + "netlist log overwrite error.(file=out.csv)\n", run.out)
          << c.name;
      EXPECT_EQ(c.output, ReadFile(dir / "out.csv")) << c.name;
    } else {
      EXPECT_EQ(0, run.status) << c.name;
      EXPECT_EQ(kSmallListing, ReadFile(dir / "out.csv")) << c.name;
    }
    EXPECT_EQ(2u, FolderContents(dir.path()).size()) << c.name;
  }
}

TEST(SafeOutput, NetlistLogBehindALinkIsNeverOverwritten) {
  ScratchDir dir;
  WriteFile(dir / "in.csv", kSmallLog);
  WriteFile(dir / "log.csv", kSmallLog);
  ASSERT_EQ(0, symlink("log.csv", (dir / "out.csv").c_str()));
  Folder before = FolderContents(dir.path());
  RunResult run = RunConverter({"in.csv", "out.csv"}, dir.path());
  EXPECT_EQ(2, run.status);
  EXPECT_EQ(before, FolderContents(dir.path()));
}

// The replaced file keeps its permission bits; a new one gets what the
// umask gives; a symbolic link stays a link to the replaced file; another
// hard link to the old file keeps the old content.
TEST(SafeOutput, ReplacedFileKeepsWhatTheUserSet) {
  ScratchDir dir;
  WriteFile(dir / "in.csv", kSmallLog);
  WriteFile(dir / "kept.csv", kOldOutput);
  ASSERT_EQ(0, chmod((dir / "kept.csv").c_str(), 0640));
  ASSERT_EQ(0, mkdir((dir / "real").c_str(), 0755));
  WriteFile(dir / "real/target.csv", kOldOutput);
  ASSERT_EQ(0, symlink("real/target.csv", (dir / "link.csv").c_str()));
  ASSERT_EQ(0, symlink("real/new.csv", (dir / "dangling.csv").c_str()));
  WriteFile(dir / "hard.csv", kOldOutput);
  ASSERT_EQ(0, link((dir / "hard.csv").c_str(), (dir / "other.csv").c_str()));

  mode_t saved = umask(027);
  for (const char* out : {"kept.csv", "new.csv", "link.csv", "dangling.csv", "hard.csv"}) {
    RunResult run = RunConverter({"in.csv", out}, dir.path());
    EXPECT_EQ(0, run.status) << out;
  }
  umask(saved);

  EXPECT_EQ(0640u, ModeOf(dir / "kept.csv"));
  EXPECT_EQ(0640u, ModeOf(dir / "new.csv"));
  EXPECT_EQ(0640u, ModeOf(dir / "real/new.csv"));
  EXPECT_EQ(0644u, ModeOf(dir / "real/target.csv"));
  EXPECT_EQ((Folder{{"in.csv", kSmallLog},
                    {"kept.csv", kSmallListing},
                    {"new.csv", kSmallListing},
                    {"real", "<folder>"},
                    {"link.csv", "-> real/target.csv"},
                    {"dangling.csv", "-> real/new.csv"},
                    {"hard.csv", kSmallListing},
                    {"other.csv", kOldOutput}}),
            FolderContents(dir.path()));
  EXPECT_EQ((Folder{{"target.csv", kSmallListing}, {"new.csv", kSmallListing}}),
            FolderContents(dir / "real"));
}

// Permissions that the run may not override: run as an unprivileged user,
// so that they hold when the tests run as root.
TEST(SafeOutput, OutputThatMayNotBeWritten) {
  struct Case {
    const char* name;
    const char* out;
  };
  const std::vector<Case> cases = {
      {"read-only file", "ro.csv"},
      {"new file in a read-only folder", "locked/new.csv"},
      {"writable file in a read-only folder", "locked/out.csv"},
      // The guard cannot tell it from a netlist log.
      {"file that may be written, not read", "wo.csv"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteFile(dir / "in.csv", kSmallLog);
    WriteFile(dir / "ro.csv", kOldOutput);
    WriteFile(dir / "wo.csv", kSmallLog);
    ASSERT_EQ(0, mkdir((dir / "locked").c_str(), 0755));
    WriteFile(dir / "locked/out.csv", kOldOutput);
    GiveToRunUser(dir.path());
    ASSERT_EQ(0, chmod((dir / "ro.csv").c_str(), 0444));
    ASSERT_EQ(0, chmod((dir / "wo.csv").c_str(), 0222));
    ASSERT_EQ(0, chmod((dir / "locked").c_str(), 0555));
    Folder before = FolderContents(dir.path());
    Folder lockedBefore = FolderContents(dir / "locked");
    RunOptions options;
    options.unprivileged = true;
    RunResult run = RunConverter({"in.csv", c.out}, dir.path(), options);
    ASSERT_NE(126, run.status) << "could not run as an unprivileged user";
    EXPECT_EQ(2, run.status) << c.name;
    EXPECT_EQ(std::string(kBanner) + "file open error.(file=" + c.out + ")\n", run.out)
        << c.name;
    EXPECT_EQ(before, FolderContents(dir.path())) << c.name;
    EXPECT_EQ(lockedBefore, FolderContents(dir / "locked")) << c.name;
    EXPECT_EQ(0444u, ModeOf(dir / "ro.csv"));
  }
}

// A board whose output takes long enough to write that a run can be
// stopped half-way: many listings of a model of some thousands of pins.
std::string SlowBoard() {
  std::string log;
  for (int net = 0; net < 2000; ++net) {
    log += "#node,N" + std::to_string(net) + "\n#con";
    for (int part = 0; part < 6; ++part)
      log += ",P" + std::to_string((net * 7 + part * 13) % 3000) + "," + std::to_string(net);
    log += "\n";
  }
  for (int i = 0; i < 400; ++i)
    log += "#all_list\n";
  return log;
}

// True once a file of the folder other than `known` holds bytes: the run's
// temporary output is being written.
bool TemporaryIsGrowing(const std::string& folder, const Folder& known) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr)
    return false;
  bool growing = false;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    struct stat info;
    if (name != "." && name != ".." && known.count(name) == 0 &&
        stat((folder + "/" + name).c_str(), &info) == 0 && info.st_size > 0)
      growing = true;
  }
  closedir(dir);
  return growing;
}

// A run stopped by a signal while it writes leaves the previous output
// byte for byte and no temporary file: the signals of a user, the timers
// and limits, the requests to quit.
TEST(SafeOutput, SignalHalfWayLeavesThePreviousOutput) {
  const std::string board = SlowBoard();
  for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU}) {
    ScratchDir dir;
    WriteFile(dir / "in.csv", board);
    WriteFile(dir / "out.csv", kOldOutput);
    Folder before = FolderContents(dir.path());
    bool sent = false;
    RunOptions options;
    options.whileRunning = [&](pid_t pid) {
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (std::chrono::steady_clock::now() < deadline) {
        if (TemporaryIsGrowing(dir.path(), before)) {
          kill(pid, signal);
          sent = true;
          return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    };
    RunResult run = RunConverter({"in.csv", "out.csv"}, dir.path(), options);
    ASSERT_TRUE(sent) << "the run wrote nothing to stop (signal " << signal << ")";
    EXPECT_EQ(signal, run.signal) << "the run finished before the signal: " << run.status;
    EXPECT_EQ(before, FolderContents(dir.path())) << "signal " << signal;
  }
}

// A board of the size users convert (by default 34,000 parts on 55,000
// nets, some 165,000 pins, parts near each other on nets near each other,
// as a schematic's netlist has them), so that a run lasts long enough to be
// stopped at every moment of it.
std::string LargeBoard(int nets = 55000) {
  std::string log;
  unsigned state = 12345;
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return (state >> 8) & 0xFFFFF;
  };
  for (int net = 0; net < nets; ++net) {
    log += "#node,N" + std::to_string(net) + "\n#con";
    const int pins = 2 + static_cast<int>(next() % 3);
    for (int pin = 0; pin < pins; ++pin) {
      log += ",P" + std::to_string((net * 5 / 8 + next() % 64) % 34000) + "," +
             std::to_string(net % 1000) + static_cast<char>('a' + pin);
    }
    log += "\n";
  }
  log += "#nolist,N1\n#list,P1,P2\n#all_list\n";
  return log;
}

// SIGINT, SIGTERM or SIGHUP at any moment of a run, from its first
// instant to its last: the folder then holds the old output or the
// complete new one, never a temporary file, and a run whose new output is
// in place exits 0.
// `runs` runs of `format` (options before the paths), each stopped by a
// signal after a random delay: the folder holds the input and either the
// old output or the whole new one, and the exit status says which.
void SignalsAtAnyMoment(const std::vector<std::string>& format, int nets, int runs) {
  ScratchDir dir;
  WriteFile(dir / "in.csv", LargeBoard(nets));
  auto convert = [&format, &dir](const std::string& out, const RunOptions& options) {
    std::vector<std::string> args = format;
    args.push_back("in.csv");
    args.push_back(out);
    return RunConverter(args, dir.path(), options);
  };
  RunResult whole = convert("new.out", RunOptions());
  ASSERT_EQ(0, whole.status);
  const std::string complete = ReadFile(dir / "new.out");
  ASSERT_EQ(0, unlink((dir / "new.out").c_str()));
  auto start = std::chrono::steady_clock::now();
  convert("new.out", RunOptions());
  const double length = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(0, unlink((dir / "new.out").c_str()));

  const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
  std::mt19937 random(2026);
  int replaced = 0;
  for (int run = 0; run < runs; ++run) {
    WriteFile(dir / "out.old", kOldOutput);
    // Half of the signals in the first 4 ms, where the files are opened;
    // the rest anywhere up to the end, and past it (a run can take longer
    // than the one timed).
    const double most = run % 2 == 0 ? 0.004 : length * 1.3;
    const double delay = std::uniform_real_distribution<double>(0, most)(random);
    const int signal = kSignals[run % 3];
    RunOptions options;
    options.whileRunning = [&](pid_t pid) {
      std::this_thread::sleep_for(std::chrono::duration<double>(delay));
      kill(pid, signal);
    };
    RunResult result = convert("out.old", options);
    Folder after = FolderContents(dir.path());
    ASSERT_EQ(2u, after.size()) << "a file left behind, run " << run << ", signal " << signal
                                << " after " << delay << " s";
    const std::string& out = after["out.old"];
    if (out == complete) {
      ++replaced;
      ASSERT_EQ(0, result.status) << "run " << run << ": the output is in place, yet signal "
                                  << result.signal << " after " << delay << " s";
    } else {
      ASSERT_EQ(kOldOutput, out) << "run " << run << " after " << delay << " s";
      ASSERT_NE(0, result.status) << "run " << run;
    }
  }
  // Some runs got as far as the new output, and some did not.
  EXPECT_GT(replaced, 0);
  EXPECT_LT(replaced, runs);
}

// A sanitized or an emulated run is some times slower; a workbook's run is
// slower still.
#ifdef TAVRIN_SANITIZED
const int kSignalRuns = 100;
#else
const int kSignalRuns = 300;
#endif

TEST(SafeOutput, SignalAtAnyMomentLeavesTheOldOutputOrTheNew) {
  SignalsAtAnyMoment({}, 55000, ConverterIsEmulated() ? 60 : kSignalRuns);
}

// The workbook's own files too: the library's temporary ones and the
// archive it assembles. A workbook takes some twenty times as long: a
// smaller board.
TEST(SafeOutput, SignalAtAnyMomentLeavesNoFileOfTheWorkbook) {
  SignalsAtAnyMoment({"--format", "xlsx"}, ConverterIsEmulated() ? 2000 : 8000,
                     ConverterIsEmulated() ? 40 : kSignalRuns / 3);
}

// A write that the system refuses with a signal by default (a pipe that
// nobody reads, a file past the size limit) fails the run as any failed
// write does: exit 2, the old output kept, no temporary file.
TEST(SafeOutput, SignalsOfWritesFailTheRun) {
  std::string board = "#node,N\n";
  for (int i = 0; i < 3000; ++i)
    board += "#con,U1," + std::to_string(i) + ",R" + std::to_string(i) + ",1\n";
  board += "#all_list\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool brokenStdout;
    long long fileSizeLimit;
    std::string out;  // "" where standard output is the broken pipe
    std::string err;
  };
  const std::string convert = std::string(kBanner) + "convert in.csv -> ";
  const std::vector<Case> cases = {
      {"messages into a pipe nobody reads", {"in.csv", "out.csv"}, true, 0, "", ""},
      {"the connection list into a pipe nobody reads", {"in.csv", "-"}, true, 0, "",
       convert + "-\nfile write error.(file=-)\n"},
      {"past the file size limit", {"in.csv", "out.csv"}, false, 8192,
       convert + "out.csv\nfile write error.(file=out.csv)\n", ""},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteFile(dir / "in.csv", board);
    WriteFile(dir / "out.csv", kOldOutput);
    Folder before = FolderContents(dir.path());
    RunOptions options;
    options.brokenStdout = c.brokenStdout;
    options.fileSizeLimit = c.fileSizeLimit;
    RunResult run = RunConverter(c.args, dir.path(), options);
    EXPECT_EQ(0, run.signal) << c.name;
    EXPECT_EQ(2, run.status) << c.name;
    EXPECT_EQ(c.out, run.out) << c.name;
    if (c.args[1] == "-") {
      EXPECT_EQ(c.err, run.err) << c.name;
    }
    EXPECT_EQ(before, FolderContents(dir.path())) << c.name;
  }
}

// One FIFO as input and output is refused before either is opened: opening
// it to write would wait for a reader, the input, which is opened after it.
TEST(SafeOutput, OneFifoTwiceIsRefused) {
  ScratchDir dir;
  ASSERT_EQ(0, mkfifo((dir / "p").c_str(), 0600));
  RunOptions options;
  options.timeoutSeconds = 20;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"p", "p"}, std::vector<std::string>{"./p", "p"}}) {
    RunResult run = RunConverter(args, dir.path(), options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(std::string(kBanner) + "same file error.(file=p)\n", run.out);
  }
}

// The warnings that end a run are messages like any other: one that
// cannot be written (-q leaves nothing else to write) fails the run before
// the output is put in place.
TEST(SafeOutput, WarningThatCannotBeWrittenFailsTheRun) {
  struct Case {
    const char* name;
    const char* log;
  };
  const std::vector<Case> cases = {
      {"no netlist record", "hello,world\n"},
      {"no request", "#node,N\n#con,A,1\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteFile(dir / "in.csv", c.log);
    WriteFile(dir / "out.csv", kOldOutput);
    Folder before = FolderContents(dir.path());
    RunOptions options;
    options.stdoutPath = "/dev/full";
    RunResult run = RunConverter({"-q", "in.csv", "out.csv"}, dir.path(), options);
    EXPECT_EQ(2, run.status) << c.name;
    EXPECT_EQ("", run.err) << c.name;
    EXPECT_EQ(before, FolderContents(dir.path())) << c.name;
  }
}

// A path whose file has no name to replace (a descriptor of a deleted
// file) is written through the descriptor: no file appears under the name
// the system gives it.
TEST(SafeOutput, DescriptorOfADeletedFile) {
  ScratchDir dir;
  WriteFile(dir / "in.csv", kSmallLog);
  WriteFile(dir / "gone.csv", kOldOutput);
  int fd = open((dir / "gone.csv").c_str(), O_RDWR | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(0, unlink((dir / "gone.csv").c_str()));
  RunOptions options;
  options.descriptor3 = fd;
  RunResult run = RunConverter({"in.csv", "/dev/fd/3"}, dir.path(), options);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ((Folder{{"in.csv", kSmallLog}}), FolderContents(dir.path()));
  char written[256] = {};
  ssize_t n = pread(fd, written, sizeof written - 1, 0);
  close(fd);
  EXPECT_EQ(kSmallListing, std::string(written, n > 0 ? static_cast<size_t>(n) : 0));
}

// A name longer than the file system holds, or none at all, is refused
// before the input is read, not after the whole run at the rename.
TEST(SafeOutput, NameTheFileSystemCannotHold) {
  ScratchDir dir;
  WriteSmallBoardAndOldOutput(dir);
  Folder before = FolderContents(dir.path());
  for (const std::string& name : {std::string(252, 'n') + ".csv", std::string()}) {
    RunResult run = RunConverter({"in.csv", name}, dir.path());
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(std::string(kBanner) + "file open error.(file=" + name + ")\n", run.out);
    EXPECT_EQ(before, FolderContents(dir.path()));
  }
  // The longest name it holds is converted.
  const std::string longest = std::string(251, 'n') + ".csv";
  RunResult run = RunConverter({"in.csv", longest}, dir.path());
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(kSmallListing, ReadFile(dir / longest));
}

// The netlist-log guard reads the start of the existing output, not its
// whole first line: an output of 2 GB without a line end costs no memory.
TEST(SafeOutput, GuardReadsOnlyTheStartOfTheOutput) {
  struct Case {
    const char* name;
    std::string start;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"a connection list", "#netname,U1", false},
      {"a netlist log", "#node,N", true},
  };
  const off_t kBytes = off_t(2) << 30;
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteFile(dir / "in.csv", kSmallLog);
    // The file is sparse: its 2 GB read as NUL bytes, a control byte of
    // the line that reads as a blank.
    WriteFile(dir / "out.csv", c.start);
    ASSERT_EQ(0, truncate((dir / "out.csv").c_str(), kBytes));
    RunResult run = RunConverter({"in.csv", "out.csv"}, dir.path());
    EXPECT_LT(run.peakKilobytes, 100 * 1024) << c.name;
    struct stat info;
    ASSERT_EQ(0, stat((dir / "out.csv").c_str(), &info));
    if (c.refused) {
      EXPECT_EQ(2, run.status) << c.name;
      EXPECT_EQ(kBytes, info.st_size) << c.name;
    } else {
      EXPECT_EQ(0, run.status) << c.name;
      EXPECT_EQ(kSmallListing, ReadFile(dir / "out.csv")) << c.name;
    }
  }
}

// An uninterrupted run of the same board does replace the output.
TEST(SafeOutput, FinishedRunReplacesTheOutput) {
  ScratchDir dir;
  WriteSmallBoardAndOldOutput(dir);
  RunResult run = RunConverter({"in.csv", "out.csv"}, dir.path());
  EXPECT_EQ(0, run.status);
  EXPECT_EQ((Folder{{"in.csv", kSmallLog}, {"out.csv", kSmallListing}}),
            FolderContents(dir.path()));
}

}  // namespace
