// Standard input and output as the run's files, closed standard
// descriptors, and inputs that are streams (a pipe, a FIFO, a process
// substitution): the data stream holds the connection list and nothing
// else, and a stream is read once, whole.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "tool_runner.h"

namespace {

// A board with one bad item, so that a read-error report is printed too.
const char kBoard[] =
    "#node,N1\n#con,U1,1,U2,3\n#node,N2\n#con,U5,2,U1,2,U5,2\n#list,U1\n#all_list\n";
const char kOutput[] =
    "#netname,U1\nN1,1,U2,3\nN2,2,U5,2\n"
    "#module,U1\n,#port,1,N1,U2.3\n,#port,2,N2,U5.2\n"
    "#module,U2\n,#port,3,N1,U1.1\n"
    "#module,U5\n,#port,2,N2,U1.2\n";

std::string Report(const std::string& file) {
  return "CSV File Read Error:port duplicate error.(#con)  SEL=G4  FILE=" + file +
         "  SEL_DATA=2\n";
}

// The connection list alone on standard output, every message on standard
// error, and the bytes those of a run into a file.
TEST(StandardStreams, StandardOutputCarriesOnlyTheData) {
  ScratchDir dir;
  WriteFile(dir / "in.csv", kBoard);
  RunResult file = RunConverter({"in.csv", "out.csv"}, dir.path());
  EXPECT_EQ(kOutput, ReadFile(dir / "out.csv"));
  EXPECT_EQ(std::string(kBanner) + "convert in.csv -> out.csv\n" + Report("in.csv"), file.out);

  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool pipeInput;
    std::string messages;
  };
  const std::vector<Case> cases = {
      {"- - through a pipe", {"-", "-"}, true, "convert - -> -\n" + Report("-")},
      {"file to -", {"in.csv", "-"}, false, "convert in.csv -> -\n" + Report("in.csv")},
      {"pipe to a file", {"-", "piped.csv"}, true, "convert - -> piped.csv\n" + Report("-")},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.stdinPipe = c.pipeInput;
    options.stdinBytes = kBoard;
    RunResult run = RunConverter(c.args, dir.path(), options);
    EXPECT_EQ(0, run.status) << c.name;
    if (c.args[1] == "-") {
      EXPECT_EQ(kOutput, run.out) << c.name;
      EXPECT_EQ(kBanner + c.messages, run.err) << c.name;
    } else {
      EXPECT_EQ(kBanner + c.messages, run.out) << c.name;
      EXPECT_EQ("", run.err) << c.name;
      EXPECT_EQ(kOutput, ReadFile(dir / c.args[1])) << c.name;
    }
  }
}

// A path that names standard output is standard output: written directly,
// with the messages on standard error.
TEST(StandardStreams, PathsOfStandardOutput) {
  for (const char* path : {"/dev/stdout", "/proc/self/fd/1"}) {
    ScratchDir dir;
    WriteFile(dir / "in.csv", kBoard);
    RunOptions options;
    options.stdoutPath = "r.csv";
    RunResult run = RunConverter({"in.csv", path}, dir.path(), options);
    EXPECT_EQ(0, run.status) << path;
    EXPECT_EQ(std::string(kBanner) + "convert in.csv -> " + path + "\n" + Report("in.csv"),
              run.err);
    EXPECT_EQ((Folder{{"in.csv", kBoard}, {"r.csv", kOutput}}), FolderContents(dir.path()))
        << path;
  }
}

// A socket named by a path (/dev/fd/N) is written directly, through the
// descriptor, and gets the bytes a file gets (pipes named by a path are
// among the shell pipelines below).
TEST(StandardStreams, SocketNamedByPath) {
  ScratchDir dir;
  WriteFile(dir / "in.csv", kBoard);
  int pair[2];
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, pair));
  RunOptions options;
  options.descriptor3 = pair[1];
  RunResult run = RunConverter({"in.csv", "/dev/fd/3"}, dir.path(), options);
  close(pair[1]);
  std::string received;
  char chunk[4096];
  ssize_t n;
  while ((n = read(pair[0], chunk, sizeof chunk)) > 0)
    received.append(chunk, static_cast<size_t>(n));
  close(pair[0]);
  EXPECT_EQ(0, run.status) << "socket: " << run.out;
  EXPECT_EQ(kOutput, received) << "socket";
}

// A plain path that names the file standard output is open on gets the
// guard and the replacement like any other path; the spellings of
// standard output write into descriptor 1 as it stands (appending where it
// appends), but never into a netlist log.
TEST(StandardStreams, StandardOutputOnTheOutputFile) {
  const std::string kLongerList = std::string(kOutput) + kOutput;
  struct Case {
    const char* name;
    std::string out;   // the output path
    std::string file;  // the file descriptor 1 is open on
    std::string before;
    bool append;       // ">>", else "1<>"
    int status;
    std::string after;
  };
  const std::string refused = std::string(kBanner) + "netlist log overwrite error.(file=";
  const std::vector<Case> cases = {
      {"log.csv >> log.csv", "log.csv", "log.csv", kBoard, true, 2, kBoard},
      {"/dev/stdout 1<> log.csv", "/dev/stdout", "log.csv", kBoard, false, 2, kBoard},
      {"- >> log.csv", "-", "log.csv", kBoard, true, 2, kBoard},
      {"list.csv 1<> list.csv", "list.csv", "list.csv", kLongerList, false, 0, kOutput},
      {"list.csv >> list.csv", "list.csv", "list.csv", kLongerList, true, 0, kOutput},
      {"/dev/stdout >> all.csv", "/dev/stdout", "all.csv", kOutput, true, 0, kLongerList},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteFile(dir / "in.csv", kBoard);
    WriteFile(dir / c.file, c.before);
    RunOptions options;
    options.stdoutPath = c.file;
    options.appendStdout = c.append;
    options.readWriteStdout = !c.append;
    RunResult run = RunConverter({"in.csv", c.out}, dir.path(), options);
    EXPECT_EQ(c.status, run.status) << c.name;
    if (c.status == 2) {
      EXPECT_EQ(refused + c.out + ")\n", run.err) << c.name;
    } else {
      EXPECT_EQ(std::string(kBanner) + "convert in.csv -> " + c.out + "\n" + Report("in.csv"),
                run.err)
          << c.name;
    }
    EXPECT_EQ((Folder{{"in.csv", kBoard}, {c.file, c.after}}), FolderContents(dir.path()))
        << c.name;
  }
}

TEST(StandardStreams, StandardOutputThatIsTheInputIsRefused) {
  ScratchDir dir;
  WriteFile(dir / "in.csv", kBoard);
  RunOptions options;
  options.stdoutPath = "in.csv";
  options.appendStdout = true;
  RunResult run = RunConverter({"in.csv", "-"}, dir.path(), options);
  EXPECT_EQ(2, run.status);
  EXPECT_EQ(std::string(kBanner) + "same file error.(file=-)\n", run.err);
  EXPECT_EQ((Folder{{"in.csv", kBoard}}), FolderContents(dir.path()));
}

// Standard input and output on one device (as on a terminal) are no file
// to protect: "- -" runs.
TEST(StandardStreams, DashDashOnOneDevice) {
  ScratchDir dir;
  RunOptions options;
  options.stdinPath = "/dev/null";
  options.stdoutPath = "/dev/null";
  RunResult run = RunConverter({"-", "-"}, dir.path(), options);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(std::string(kBanner) +
                "convert - -> -\n"
                "CSV File Read Warning:no netlist record read (is this a netlist log?)  FILE=-\n",
            run.err);
  EXPECT_TRUE(FolderContents(dir.path()).empty());
}

// With standard output closed, the output file must not take its place
// and collect the messages: here enough of them that they leave their
// buffer while the output is open.
TEST(StandardStreams, ClosedStandardOutput) {
  ScratchDir dir;
  std::string board = kBoard;
  for (int i = 0; i < 500; ++i)
    board += "#con,U1,1\n";
  WriteFile(dir / "in.csv", board);
  RunOptions options;
  options.closeStdout = true;
  RunResult run = RunConverter({"in.csv", "out.csv"}, dir.path(), options);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.err);
  EXPECT_EQ((Folder{{"in.csv", board}, {"out.csv", kOutput}}), FolderContents(dir.path()));
}

// A FIFO fed by a writer that may be done before the run opens it, or
// start after: the run reads it once and whole, and never waits for a
// writer that is gone.
TEST(StandardStreams, FifoInputNeverHangs) {
  ScratchDir dir;
  ASSERT_EQ(0, mkfifo((dir / "fifo").c_str(), 0600));
  for (int attempt = 0; attempt < 300; ++attempt) {
    pid_t writer = fork();
    if (writer == 0) {
      FILE* fifo = fopen((dir / "fifo").c_str(), "w");
      if (fifo == nullptr)
        _exit(1);
      fputs(kBoard, fifo);
      fclose(fifo);
      _exit(0);
    }
    RunOptions options;
    options.timeoutSeconds = 10;
    RunResult run = RunConverter({"fifo", "out.csv"}, dir.path(), options);
    waitpid(writer, nullptr, 0);
    ASSERT_FALSE(run.timedOut) << "attempt " << attempt << " hung";
    ASSERT_EQ(0, run.status) << "attempt " << attempt;
    ASSERT_EQ(kOutput, ReadFile(dir / "out.csv")) << "attempt " << attempt;
  }
}

// The shapes a shell gives: a pipeline through standard streams, and a
// process substitution as the input path or the output path.
TEST(StandardStreams, ShellPipelines) {
  ScratchDir dir;
  WriteFile(dir / "in.csv", kBoard);
  const std::string tool = ConverterCommand();
  struct Case {
    const char* name;
    std::string command;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"cat | - - | grep", "cat in.csv | " + tool + " - - 2>/dev/null | grep U5",
       "N2,2,U5,2\n,#port,2,N2,U5.2\n#module,U5\n"},
      {"process substitution", tool + " <(cat in.csv) out.csv >/dev/null && cat out.csv",
       kOutput},
      // Pipes named by a path are written directly.
      {"process substitution as the output", tool + " in.csv >(cat) >/dev/null; wait $!",
       kOutput},
      {"/dev/stderr on a pipe", tool + " in.csv /dev/stderr 2>&1 >/dev/null | cat", kOutput},
      {"/proc/self/fd/3 on a pipe", tool + " in.csv /proc/self/fd/3 3>&1 >/dev/null | cat",
       kOutput},
      {"/dev/fd/4 on a pipe", tool + " in.csv /dev/fd/4 4>&1 >/dev/null | cat", kOutput},
  };
  for (const Case& c : cases) {
    for (int attempt = 0; attempt < 50; ++attempt) {
      RunOptions options;
      options.timeoutSeconds = 10;
      RunResult run = RunTool("/bin/bash", {"-c", c.command}, dir.path(), options);
      ASSERT_FALSE(run.timedOut) << c.name;
      ASSERT_EQ(0, run.status) << c.name << ": " << run.err;
      ASSERT_EQ(c.out, run.out) << c.name;
    }
  }
}

}  // namespace
