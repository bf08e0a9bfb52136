// Standard input and output as the run's files, closed standard
// descriptors, and inputs that are streams (a pipe, a FIFO, a process
// substitution): the data stream holds the connection list and nothing
// else, and a stream is read once, whole.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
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
  EXPECT_EQ(std::string(kBanner) + "convert - -> -\n", run.err);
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
// process substitution as the input path.
TEST(StandardStreams, ShellPipelines) {
  ScratchDir dir;
  WriteFile(dir / "in.csv", kBoard);
  const std::string tool = "'" + ConverterPath() + "'";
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
