// Comparing two revisions through the real binary (--compare OLD): the
// change list of small pairs of logs, the messages of both logs and the
// result line, the command line, and the refusals and failures that leave
// every file as it was.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tool_runner.h"

namespace {

const char kHeader[] = "change,part,pin,old_net,new_net\n";
const char kCompare[] = "compare old.csv -> new.csv -> out.csv\n";
const char kUnchanged[] = "changes: 0 renamed, 0 moved, 0 added, 0 removed\n";

// A log of ASCII and two-byte UTF-8 characters saved as UTF-16, little
// endian, with its byte-order mark.
std::string Utf16(const std::string& utf8) {
  std::string bytes = "\xFF\xFE";
  for (size_t i = 0; i < utf8.size(); ++i) {
    uint16_t unit = static_cast<unsigned char>(utf8[i]);
    if (unit >= 0x80) {
      unit = static_cast<uint16_t>((unit & 0x1F) << 6 | (utf8[i + 1] & 0x3F));
      ++i;
    }
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::string Report(const std::string& message, const std::string& cell, const std::string& file,
                   const std::string& item) {
  return "CSV File Read Error:" + message + "  SEL=" + cell + "  FILE=" + file +
         "  SEL_DATA=" + item + "\n";
}

struct Pair {
  const char* name;
  std::string before;  // old.csv
  std::string after;   // new.csv
  std::vector<std::string> options;
  std::string output;    // out.csv
  std::string messages;  // after the banner and the compare line
  int status;
};

// tavrin_csv OPTIONS --compare old.csv new.csv out.csv, with out.csv an
// earlier output: everything the run prints, its status, and every file it
// leaves.
void ExpectPairs(const std::vector<Pair>& pairs) {
  for (const Pair& c : pairs) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteFile(dir / "old.csv", c.before);
    WriteFile(dir / "new.csv", c.after);
    WriteFile(dir / "out.csv", kOldOutput);
    std::vector<std::string> args = c.options;
    for (const char* arg : {"--compare", "old.csv", "new.csv", "out.csv"})
      args.push_back(arg);
    RunResult run = RunConverter(args, dir.path());
    EXPECT_EQ(c.status, run.status);
    const bool quiet = !c.options.empty() && c.options[0] == "-q";
    EXPECT_EQ((quiet ? "" : kBanner + std::string(kCompare)) + c.messages, run.out);
    EXPECT_EQ("", run.err);
    EXPECT_EQ((Folder{{"new.csv", c.after}, {"old.csv", c.before}, {"out.csv", c.output}}),
              FolderContents(dir.path()));
  }
}

TEST(Compare, SmallPairs) {
  const std::string board =
      "#node,VIN\n#con,J1,1,C1,1,U1,1\n#node,GND\n#con,J1,2,C1,2,U1,2\n#node,VOUT\n"
      "#con,U1,3,R1,1\n#node,LED\n#con,R1,2,D1,1\n#nolist,GND\n#list,U1,J1\n#all_list\n";
  const std::string twoNets = "#node,A\n#con,U1,1,U2,1\n#node,B\n#con,U3,1,U4,1\n";
  const std::string dup = "port duplicate error.(#con)";
  ExpectPairs({
      {"each kind: the README's example", ReadFile(std::string(EXAMPLES_DIR) + "/led-driver.csv"),
       "#node,VIN\n#con,J1,1,C1,1,U1,1\n#node,GND\n#con,C1,2,C2,2,U1,2,D2,2\n#node,SHIELD\n"
       "#con,J1,2\n#node,V_OUT\n#con,U1,3,C2,1,R1,1\n#node,LED_A\n#con,R1,2,D2,1\n"
       "#nolist,GND\n#list,U1,J1\n#all_list\n",
       {},
       std::string(kHeader) +
           "renamed,,,VOUT,V_OUT\nremoved,D1,1,LED_A,\nremoved,D1,2,GND,\nadded,D2,1,,LED_A\n"
           "added,D2,2,,GND\nmoved,J1,2,GND,SHIELD\n",
       "changes: 1 renamed, 1 moved, 2 added, 2 removed\n", 0},
      {"identical logs", board, board, {}, kHeader, kUnchanged, 0},
      {"a rename with a moved pin is no rename", twoNets,
       "#node,C\n#con,U1,1,U2,1,U3,1\n#node,B\n#con,U4,1\n", {},
       std::string(kHeader) + "moved,U1,1,A,C\nmoved,U2,1,A,C\nmoved,U3,1,B,C\n",
       "changes: 0 renamed, 3 moved, 0 added, 0 removed\n", 0},
      {"a net split in two", "#node,X\n#con,U1,1,U2,1,U3,1\n",
       "#node,X1\n#con,U1,1,U2,1\n#node,X2\n#con,U3,1\n", {},
       std::string(kHeader) + "moved,U1,1,X,X1\nmoved,U2,1,X,X1\nmoved,U3,1,X,X2\n",
       "changes: 0 renamed, 3 moved, 0 added, 0 removed\n", 0},
      {"two nets merged", twoNets, "#node,AB\n#con,U4,1,U3,1,U2,1,U1,1\n", {},
       std::string(kHeader) +
           "moved,U1,1,A,AB\nmoved,U2,1,A,AB\nmoved,U3,1,B,AB\nmoved,U4,1,B,AB\n",
       "changes: 0 renamed, 4 moved, 0 added, 0 removed\n", 0},
      {"a part added and one removed", twoNets,
       "#node,A\n#con,U1,1,U2,1\n#node,B\n#con,U3,1,U5,1,U5,2\n", {},
       std::string(kHeader) + "removed,U4,1,B,\nadded,U5,1,,B\nadded,U5,2,,B\n",
       "changes: 0 renamed, 0 moved, 2 added, 1 removed\n", 0},
      {"a renamed net that gains a new part", twoNets,
       "#node,A\n#con,U1,1,U2,1\n#node,B2\n#con,U3,1,U4,1,R9,1\n", {},
       std::string(kHeader) + "renamed,,,B,B2\nadded,R9,1,,B2\n",
       "changes: 1 renamed, 0 moved, 1 added, 0 removed\n", 0},
      {"duplicates and errors in one log, then the other's",
       "#node\n#node,A\n#con,U1,1,U1,1,U2,1\n#list,U1,NOPE\n",
       "#node,A\n#con,U1,1\n#node,B\n#con,U2,1,U1,1\n", {"--strict"},
       std::string(kHeader) + "moved,U2,1,A,B\n",
       Report("parameter error.(#node)", "A1", "old.csv", "#node") +
           Report(dup, "E3", "old.csv", "1") +
           Report("module undefine.(#list)", "C4", "old.csv", "NOPE") +
           Report(dup, "E4", "new.csv", "1") +
           "changes: 0 renamed, 1 moved, 0 added, 0 removed\n",
       3},
      {"names quoted as the pin table quotes them", "#node,\"a,b\"\n#con,\"U,1\",1\n",
       "#node,\"say \"\"hi\"\"\"\n#con,\"U,1\",1\n", {"--format", "pins"},
       std::string(kHeader) + "renamed,,,\"a,b\",\"say \"\"hi\"\"\"\n",
       "changes: 1 renamed, 0 moved, 0 added, 0 removed\n", 0},
      {"UTF-16 and Shift-JIS name a net differently",
       Utf16("#node,N\xCE\xA9\r\n#con,U1,1,U2,1\r\n#node,GND\r\n#con,U1,2\r\n"),
       "#node,N\x83\xB6\n#con,U1,1,U2,1\n#node,GND\n#con,U1,2\n", {},
       std::string(kHeader) + "renamed,,,N\xCE\xA9,N\x83\xB6\n",
       "changes: 1 renamed, 0 moved, 0 added, 0 removed\n", 0},
      {"a log without a netlist record", "", "#node,A\n#con,U1,1\n", {"-q"},
       std::string(kHeader) + "added,U1,1,,A\n",
       "CSV File Read Warning:no netlist record read (is this a netlist log?)  FILE=old.csv\n"
       "changes: 0 renamed, 0 moved, 1 added, 0 removed\n",
       0},
      {"the mark, and each log's own warning", "#node,N\xB5\n#con,U1,1\n",
       "#node,N\xB6\n#con,U1,1\n", {"--bom"},
       "\xEF\xBB\xBF" + std::string(kHeader),
       "CSV File Read Warning:bytes not UTF-8 read as U+FFFD  LINE=1  FILE=old.csv\n"
       "CSV File Read Warning:bytes not UTF-8 read as U+FFFD  LINE=1  FILE=new.csv\n" +
           std::string(kUnchanged),
       0},
  });
}

struct Refusal {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::string messages;  // after the banner
};

// Each run is refused before anything is written: the folder stays as it
// was, an earlier output included.
void ExpectRefusals(const std::vector<Refusal>& refusals) {
  for (const Refusal& c : refusals) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteFile(dir / "old.csv", "#node,A\n#con,U1,1\n");
    WriteFile(dir / "new.csv", "#node,B\n#con,U1,1\n");
    WriteFile(dir / "out.csv", kOldOutput);
    ASSERT_EQ(0, symlink("old.csv", (dir / "link.csv").c_str()));
    ASSERT_EQ(0, link((dir / "old.csv").c_str(), (dir / "hard.csv").c_str()));
    const Folder before = FolderContents(dir.path());
    RunResult run = RunConverter(c.args, dir.path());
    EXPECT_EQ(c.status, run.status);
    EXPECT_EQ(kBanner + c.messages, run.out);
    EXPECT_EQ(before, FolderContents(dir.path()));
  }
}

// --compare takes a value as the other valued options do, the last one
// counts, and a comparison takes exactly its two paths: IN and OUT.
TEST(Compare, CommandLine) {
  ScratchDir dir;
  WriteFile(dir / "old.csv", "#node,A\n#con,U1,1\n");
  WriteFile(dir / "new.csv", "#node,B\n#con,U1,1\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--compare=old.csv", "new.csv", "out.csv"},
        {"--compare", "missing.csv", "new.csv", "out.csv", "--compare", "old.csv"},
        {"-q", "new.csv", "--compare", "old.csv", "out.csv"}}) {
    RunResult run = RunConverter(args, dir.path());
    EXPECT_EQ(0, run.status) << args[0];
    EXPECT_EQ(std::string(kHeader) + "renamed,,,A,B\n", ReadFile(dir / "out.csv"));
    EXPECT_NE(std::string::npos,
              run.out.find("changes: 1 renamed, 0 moved, 0 added, 0 removed\n"));
  }
  // One file as both logs: nothing changed.
  RunResult same = RunConverter({"-q", "--compare", "old.csv", "old.csv", "out.csv"}, dir.path());
  EXPECT_EQ(0, same.status);
  EXPECT_EQ(kUnchanged, same.out);
  EXPECT_EQ(kHeader, ReadFile(dir / "out.csv"));

  const std::string value = "option value error.(option=";
  ExpectRefusals({
      {"one path", {"--compare", "old.csv", "new.csv"}, 1, kUsage},
      {"no path", {"--compare", "old.csv"}, 1, kUsage},
      {"three paths", {"--compare", "old.csv", "new.csv", "out.csv", "more.csv"}, 1, kUsage},
      {"no value", {"new.csv", "out.csv", "--compare"}, 1, value + "--compare)\n" + kUsage},
      {"an empty value", {"--compare=", "new.csv", "out.csv"}, 1,
       value + "--compare=)\n" + kUsage},
      {"both logs standard input", {"--compare", "-", "-", "out.csv"}, 1,
       value + "--compare -)\n" + kUsage},
      {"both logs standard input, the value joined", {"--compare=-", "-", "out.csv"}, 1,
       value + "--compare=-)\n" + kUsage},
  });
}

// The output names either log, by any spelling, or is a netlist log; a log
// cannot be opened.
TEST(Compare, RefusedAsAConversionIsRefused) {
  const std::string missing = "Csv File No Exist (File = missing.csv)\n\n";
  ExpectRefusals({
      {"the output is the earlier log", {"--compare", "old.csv", "new.csv", "old.csv"}, 2,
       "same file error.(file=old.csv)\n"},
      {"another spelling", {"--compare", "old.csv", "new.csv", "./old.csv"}, 2,
       "same file error.(file=./old.csv)\n"},
      {"a symbolic link", {"--compare", "link.csv", "new.csv", "old.csv"}, 2,
       "same file error.(file=old.csv)\n"},
      {"a hard link", {"--compare", "old.csv", "new.csv", "hard.csv"}, 2,
       "same file error.(file=hard.csv)\n"},
      {"the output is the later log", {"--compare", "old.csv", "new.csv", "new.csv"}, 2,
       "same file error.(file=new.csv)\n"},
      {"the output is another netlist log", {"--compare", "old.csv", "old.csv", "new.csv"}, 2,
       "netlist log overwrite error.(file=new.csv)\n"},
      {"the earlier log missing", {"--compare", "missing.csv", "new.csv", "out.csv"}, 2,
       missing + "csvfile open error.(file=missing.csv)\n"},
      {"both missing, no output folder",
       {"--compare", "missing.csv", "missing.csv", "nofolder/out.csv"}, 2,
       missing + missing +
           "file open error.(file=nofolder/out.csv)\ncsvfile open error.(file=missing.csv)\n"
           "csvfile open error.(file=missing.csv)\n"},
  });
}

// The two logs on one pipe or FIFO are refused before either is opened:
// the later would read nothing after the earlier, and every pin would show
// as removed. One regular file as both stays a comparison (CommandLine).
TEST(Compare, OnePipeForBothLogsIsRefused) {
  ScratchDir dir;
  ASSERT_EQ(0, mkfifo((dir / "p").c_str(), 0600));
  WriteFile(dir / "out.csv", kOldOutput);
  struct Case {
    std::vector<std::string> args;
    RunOptions options;
    std::string file;  // named by the message
  };
  RunOptions fifo;
  fifo.timeoutSeconds = 20;
  RunOptions piped = fifo;
  piped.stdinPipe = true;
  piped.stdinBytes = "#node,A\n#con,U1,1\n";
  for (const Case& c : {Case{{"--compare", "p", "./p", "out.csv"}, fifo, "./p"},
                        Case{{"--compare", "-", "/dev/stdin", "out.csv"}, piped, "/dev/stdin"}}) {
    SCOPED_TRACE(c.args[2]);
    const Folder before = FolderContents(dir.path());
    RunResult run = RunConverter(c.args, dir.path(), c.options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(kBanner + ("same file error.(file=" + c.file + ")\n"), run.out);
    EXPECT_EQ(before, FolderContents(dir.path()));
  }
}

// A log that cannot be read, or an output that cannot be written, fails the
// compare: the old output stays, and no change count is given for a log
// not read whole.
TEST(Compare, FailuresLeaveTheOldOutput) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string messages;  // after the banner
  };
  const std::string readError = "csvfile read error.(file=/proc/self/mem)\n";
  const std::vector<Case> cases = {
      {"the earlier log fails part-way", {"--compare", "/proc/self/mem", "new.csv", "out.csv"},
       "compare /proc/self/mem -> new.csv -> out.csv\n" + readError},
      {"the later log fails part-way", {"--compare", "old.csv", "/proc/self/mem", "out.csv"},
       "compare old.csv -> /proc/self/mem -> out.csv\n" + readError},
      {"the output fails", {"--compare", "old.csv", "new.csv", "/dev/full"},
       "compare old.csv -> new.csv -> /dev/full\nfile write error.(file=/dev/full)\n"
       "changes: 1 renamed, 0 moved, 0 added, 0 removed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteFile(dir / "old.csv", "#node,A\n#con,U1,1\n");
    WriteFile(dir / "new.csv", "#node,B\n#con,U1,1\n");
    WriteFile(dir / "out.csv", kOldOutput);
    const Folder before = FolderContents(dir.path());
    RunResult run = RunConverter(c.args, dir.path());
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(kBanner + c.messages, run.out);
    EXPECT_EQ(before, FolderContents(dir.path()));
  }
}

// Either log may be standard input, and the change list may go to standard
// output (the messages then to standard error); standard input that is the
// output is refused.
TEST(Compare, StandardStreams) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string stdinPath;
    int status;
    std::string out;
    std::string err;
    std::string outCsv;  // out.csv afterwards
  };
  const std::string changes = std::string(kHeader) + "renamed,,,A,B\n";
  const std::string counts = "changes: 1 renamed, 0 moved, 0 added, 0 removed\n";
  const std::vector<Case> cases = {
      {"the earlier log on standard input", {"-q", "--compare", "-", "new.csv", "out.csv"},
       "old.csv", 0, counts, "", changes},
      {"the later log on standard input", {"-q", "--compare", "old.csv", "-", "out.csv"},
       "new.csv", 0, counts, "", changes},
      {"the change list on standard output", {"--compare", "old.csv", "new.csv", "-"}, "", 0,
       changes, kBanner + std::string("compare old.csv -> new.csv -> -\n") + counts,
       kOldOutput},
      {"standard input is the output", {"-q", "--compare", "-", "new.csv", "out.csv"},
       "out.csv", 2, "same file error.(file=out.csv)\n", "", kOldOutput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    WriteFile(dir / "old.csv", "#node,A\n#con,U1,1\n");
    WriteFile(dir / "new.csv", "#node,B\n#con,U1,1\n");
    WriteFile(dir / "out.csv", kOldOutput);
    RunOptions options;
    options.stdinPath = c.stdinPath;
    RunResult run = RunConverter(c.args, dir.path(), options);
    EXPECT_EQ(c.status, run.status);
    EXPECT_EQ(c.out, run.out);
    EXPECT_EQ(c.err, run.err);
    EXPECT_EQ(c.outCsv, ReadFile(dir / "out.csv"));
  }
}

}  // namespace
