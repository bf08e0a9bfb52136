// The whole program's main function on a fake file system: what each step
// of a run's output failing leaves, in what order the messages come, and
// the refusals made before anything is opened. The end-to-end tests run
// the same promises on real files; here every step can be made to fail.

#include "driver.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "velmo/fake_file_system.h"

namespace {

using Fake = FakeFileSystem_T;
using Paths = std::vector<std::string>;

const char kBanner[] = "CSV(netlist log) -> CSV(connect list) converter Ver 1.00\n\n";
const char kLog[] = "#node,N\n#con,U1,1,R1,2\n#all_list\n";
const char kListing[] = "#module,R1\n,#port,2,N,U1.1\n#module,U1\n,#port,1,N,R1.2\n";
const char kOld[] = "#module,OLD\n";

struct MainRun {
  int status;
  std::string out;
  std::string err;
};

// tavrin_csv ARGS on `files`, its two message streams captured.
MainRun RunMain(Fake* files, std::vector<std::string> args) {
  args.insert(args.begin(), "tavrin_csv");
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(&arg[0]);
  argv.push_back(nullptr);
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  MainRun run;
  run.status = TavrinMain(static_cast<int>(args.size()), argv.data(), files);
  run.out = testing::internal::GetCapturedStdout();
  run.err = testing::internal::GetCapturedStderr();
  return run;
}

// Each step of the output failing in turn: the old output stays byte for
// byte, no temporary file is left, and the run ends with the message of
// the step (a file that cannot be made cannot be opened; a step after it
// fails the writing).
TEST(Driver, EachStepOfTheOutputFailingInTurn) {
  struct Case {
    Fake::Step step;
    std::string messages;  // after the banner
  };
  const std::string convert = "convert in.csv -> out.csv\n";
  const std::string written = "file write error.(file=out.csv)\n";
  const std::vector<Case> cases = {
      {Fake::kMakeTemporary, "file open error.(file=out.csv)\n"},
      {Fake::kWrite, convert + written},
      {Fake::kFlush, convert + written},
      {Fake::kCarryOver, convert + written},
      {Fake::kClose, convert + written},
      {Fake::kCommit, convert + written},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    Fake files;
    files.AddFile("in.csv", kLog);
    files.AddFile("out.csv", kOld);
    files.Fail(c.step);
    MainRun run = RunMain(&files, {"in.csv", "out.csv"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(kBanner + c.messages, run.out);
    EXPECT_EQ("", run.err);
    EXPECT_EQ((Paths{"in.csv", "out.csv"}), files.Paths());
    EXPECT_EQ(kOld, files.Contents("out.csv"));
    EXPECT_FALSE(files.SignalsHeld());
  }
  // And when no step fails, the new output is in place.
  Fake files;
  files.AddFile("in.csv", kLog);
  files.AddFile("out.csv", kOld);
  MainRun run = RunMain(&files, {"in.csv", "out.csv"});
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(kBanner + std::string("convert in.csv -> out.csv\n"), run.out);
  EXPECT_EQ(kListing, files.Contents("out.csv"));
  EXPECT_EQ((Paths{"in.csv", "out.csv"}), files.Paths());
  EXPECT_TRUE(files.SignalsHeld());
}

// The warning of a run that wrote nothing comes after a failure of the
// writing and before a failure of the commit, which alone is told after
// the warnings: every other message is out before the run decides.
TEST(Driver, WarningsComeBetweenTheWritingAndTheCommit) {
  const std::string warning =
      "CSV File Read Warning:no #list or #all_list record, nothing written  FILE=in.csv\n";
  const std::string failed = "file write error.(file=out.csv)\n";
  struct Case {
    Fake::Step step;
    std::string messages;  // after -q
  };
  const std::vector<Case> cases = {
      {Fake::kWrite, failed + warning},
      {Fake::kCommit, warning + failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    Fake files;
    // The byte-order mark is the one thing written.
    files.AddFile("in.csv", "#node,N\n#con,U1,1\n");
    files.AddFile("out.csv", kOld);
    files.Fail(c.step);
    MainRun run = RunMain(&files, {"-q", "--bom", "in.csv", "out.csv"});
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(c.messages, run.out);
    EXPECT_EQ(kOld, files.Contents("out.csv"));
    EXPECT_EQ((Paths{"in.csv", "out.csv"}), files.Paths());
  }
}

// A comparison's result is the last line before the commit: after a
// failure of the writing, before a failure of the commit, and given with
// -q; only a finished compare puts the change list in place.
TEST(Driver, ComparisonGivesItsResultLastBeforeTheCommit) {
  const std::string result = "changes: 1 renamed, 0 moved, 0 added, 0 removed\n";
  const std::string failed = "file write error.(file=out.csv)\n";
  const std::vector<std::string> args = {"-q", "--compare", "old.csv", "new.csv", "out.csv"};
  auto revisions = [](Fake* files) {
    files->AddFile("old.csv", "#node,A\n#con,U1,1\n");
    files->AddFile("new.csv", "#node,B\n#con,U1,1\n");
    files->AddFile("out.csv", kOld);
  };
  struct Case {
    Fake::Step step;
    std::string messages;  // after -q
  };
  const std::vector<Case> cases = {
      {Fake::kWrite, failed + result},
      {Fake::kCommit, result + failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    Fake files;
    revisions(&files);
    files.Fail(c.step);
    MainRun run = RunMain(&files, args);
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(c.messages, run.out);
    EXPECT_EQ(kOld, files.Contents("out.csv"));
    EXPECT_EQ((Paths{"new.csv", "old.csv", "out.csv"}), files.Paths());
  }
  Fake files;
  revisions(&files);
  MainRun run = RunMain(&files, args);
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(result, run.out);
  EXPECT_EQ("change,part,pin,old_net,new_net\nrenamed,,,A,B\n", files.Contents("out.csv"));
  EXPECT_EQ((Paths{"new.csv", "old.csv", "out.csv"}), files.Paths());
}

// Refusals made before anything is made or opened for writing: the same
// FIFO as input and output (opening it to write would wait for a reader
// that never comes), an output that is a netlist log through a link or as
// the file standard output is appended to, and one whose start cannot be
// read.
TEST(Driver, RefusedBeforeAnythingIsOpened) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string out;  // after the banner
    std::string err;  // after the banner
  };
  const std::vector<Case> cases = {
      {"one FIFO twice", {"fifo", "fifo"}, "same file error.(file=fifo)\n", ""},
      {"one FIFO twice, through a link", {"fifo", "link-to-fifo"},
       "same file error.(file=link-to-fifo)\n", ""},
      {"a netlist log through a link", {"in.csv", "link-to-log"},
       "netlist log overwrite error.(file=link-to-log)\n", ""},
      {"standard output appended to a netlist log", {"in.csv", "-"}, "",
       "netlist log overwrite error.(file=-)\n"},
      {"an output whose start cannot be read", {"in.csv", "unreadable.csv"},
       "file open error.(file=unreadable.csv)\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fake files;
    files.AddFile("in.csv", kLog);
    files.AddDevice("fifo", /*mayBlock=*/true);
    files.AddLink("link-to-fifo", "fifo");
    files.AddFile("board.csv", kLog);
    files.AddLink("link-to-log", "board.csv");
    if (c.args.back() == "-")
      files.SetStandardOutput("board.csv");
    files.AddFile("unreadable.csv", kOld);
    files.SetUnreadable("unreadable.csv");
    const Paths before = files.Paths();
    MainRun run = RunMain(&files, c.args);
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(c.out.empty() ? "" : kBanner + c.out, run.out);
    EXPECT_EQ(c.err.empty() ? "" : kBanner + c.err, run.err);
    EXPECT_EQ(before, files.Paths());
    EXPECT_EQ(kLog, files.Contents("board.csv"));
    for (const std::string& step : files.Steps())
      EXPECT_EQ(std::string::npos, step.find("make")) << step;
  }
}

// One path: the output beside the input, named by the format, through the
// same steps as a second path; standard input or a folder alone gets the
// usage lines and nothing is opened.
TEST(Driver, OnePathWritesBesideTheInput) {
  const char kUsage[] = "use:tavrin_csv in.csv out.csv\nex :tavrin_csv tavrin.csv conlist.csv\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string messages;  // after the banner
    std::string written;   // the path written, or ""
  };
  const std::vector<Case> cases = {
      {{"boards/in.csv"}, 0, "convert boards/in.csv -> boards/in.list.csv\n", "boards/in.list.csv"},
      {{"--format", "pins", "in.csv"}, 0, "convert in.csv -> in.pins.csv\n", "in.pins.csv"},
      {{"boards"}, 1, kUsage, ""},
      {{"-"}, 1, kUsage, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    Fake files;
    files.AddFile("in.csv", kLog);
    files.AddFile("boards/in.csv", kLog);
    files.AddFolder("boards");
    MainRun run = RunMain(&files, c.args);
    EXPECT_EQ(c.status, run.status);
    EXPECT_EQ(kBanner + c.messages, run.out);
    Paths expected = {"boards", "boards/in.csv", "in.csv"};
    if (!c.written.empty()) {
      expected.push_back(c.written);
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(0u, files.Contents(c.written).find(c.written.find("pins") != std::string::npos
                                                       ? "request,part,pin,net\n"
                                                       : kListing));
    }
    EXPECT_EQ(expected, files.Paths());
  }
}


// (as handles wine inherits from a Linux shell): a pair that might be one
// file is refused as a file the guard cannot check is, unless one of the
// two is empty (then they differ, or nothing is lost); the file standard
// output is on is checked only when it is empty. (The input "-" is the
// test's own standard input: a run that takes it is seen to begin.)
TEST(Driver, StandardStreamsOnFilesTheSystemDoesNotTell) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string standardInput;   // "" for a pipe
    std::string standardOutput;  // "" for a pipe
    std::string refusal;         // after the banner; "" when the run converts
  };
  const std::vector<Case> cases = {
      {"into a netlist log", {"in.csv", "-"}, "", "board.csv", "file open error.(file=-)\n"},
      {"into an earlier output", {"in.csv", "-"}, "", "out.csv", "file open error.(file=-)\n"},
      {"into an empty file", {"in.csv", "-"}, "", "empty.csv", ""},
      {"from the output", {"-", "out.csv"}, "out.csv", "", "file open error.(file=out.csv)\n"},
      {"from another file onto an earlier output", {"-", "out.csv"}, "in.csv", "",
       "file open error.(file=out.csv)\n"},
      {"from a file onto an empty one", {"-", "empty.csv"}, "in.csv", "", ""},
      {"from a file onto a new one", {"-", "new.csv"}, "in.csv", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fake files;
    files.AddFile("in.csv", kLog);
    files.AddFile("out.csv", kOld);
    files.AddFile("board.csv", kLog);
    files.AddFile("empty.csv", "");
    files.SetStandardInput(c.standardInput);
    files.SetStandardOutput(c.standardOutput);
    files.SetStandardStreamsUnidentified();
    MainRun run = RunMain(&files, c.args);
    const bool intoStandardOutput = c.args[1] == "-";
    const std::string& messages = intoStandardOutput ? run.err : run.out;
    EXPECT_EQ("", intoStandardOutput ? run.out : run.err);
    EXPECT_EQ(kLog, files.Contents("board.csv"));
    EXPECT_EQ(kOld, files.Contents("out.csv"));
    if (!c.refusal.empty()) {
      EXPECT_EQ(2, run.status);
      EXPECT_EQ(kBanner + c.refusal, messages);
      EXPECT_EQ("", files.Contents("empty.csv"));
      continue;
    }
    EXPECT_EQ(0, run.status);
    const std::string convert = "convert " + c.args[0] + " -> " + c.args[1] + "\n";
    EXPECT_EQ(0u, messages.find(kBanner + convert)) << messages;
    if (c.args[0] == "in.csv") {
      EXPECT_EQ(kListing, files.Contents(intoStandardOutput ? c.standardOutput : c.args[1]));
    }
  }
}

}  // namespace
