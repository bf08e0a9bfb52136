// The command line, the open and failure messages, and the exit statuses of
// the real binary. Every case also checks what the run left in its folder.

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tool_runner.h"

namespace {

// No path, more than two, or one path that leaves the output nowhere to go
// (standard input, a folder): the usage lines, and nothing made.
TEST(CommandLine, WrongArgumentCountPrintsUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"in.csv", "out.csv", "extra.csv"}, {"-"}, {"--strict", "--", "-"},
      {"folder"}, {"-q", "folder/"}};
  for (const auto& args : cases) {
    ScratchDir dir;
    WriteFile(dir / "in.csv", kSmallLog);
    ASSERT_EQ(0, mkdir((dir / "folder").c_str(), 0755));
    RunResult run = RunConverter(args, dir.path());
    EXPECT_EQ(1, run.status) << args.size() << " arguments";
    const bool quiet = !args.empty() && args[0] == "-q";
    EXPECT_EQ((quiet ? "" : kBanner) + std::string(kUsage), run.out);
    EXPECT_EQ("", run.err);
    EXPECT_EQ((Folder{{"folder", "<folder>"}, {"in.csv", kSmallLog}}),
              FolderContents(dir.path()));
  }
}

// Help and version go to standard output, without the banner, and touch
// nothing, wherever they stand before "--".
TEST(CommandLine, HelpAndVersion) {
  const std::string version = std::string("tavrin_csv ") + TAVRIN_VERSION + "\n";
  struct Case {
    std::vector<std::string> args;
    bool help;
  };
  const std::vector<Case> cases = {
      {{"-h"}, true},
      {{"--help"}, true},
      {{"--help", "in.csv"}, true},
      {{"in.csv", "out.csv", "--help"}, true},
      {{"--strict", "-h", "--bogus"}, true},
      {{"-V"}, false},
      {{"--version"}, false},
      {{"in.csv", "--version", "out.csv"}, false},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteSmallBoardAndOldOutput(dir);
    Folder before = FolderContents(dir.path());
    RunResult run = RunConverter(c.args, dir.path());
    EXPECT_EQ(0, run.status) << c.args[0];
    EXPECT_EQ("", run.err);
    if (c.help) {
      EXPECT_EQ(0u, run.out.find(kUsage)) << run.out;
      for (const char* option : {"-h, --help", "-V, --version", "--strict", "--"})
        EXPECT_NE(std::string::npos, run.out.find(option)) << option;
      // After the usage lines, a synopsis that names every option, the
      // README's.
      const size_t start = strlen(kUsage);
      const std::string synopsis = run.out.substr(start, run.out.find('\n', start) - start);
      for (const char* option : {"[-h]", "[-V]", "[-q]", "[--strict]", "[--utf8]", "[--bom]",
                                 "[--format list|pins|xlsx]", "[--max-entries N]", "[--]"})
        EXPECT_NE(std::string::npos, synopsis.find(option)) << option;
      EXPECT_NE(std::string::npos,
                ReadFile(std::string(EXAMPLES_DIR) + "/../README.md").find(synopsis.substr(4)))
          << synopsis;
    } else {
      EXPECT_EQ(version, run.out);
    }
    EXPECT_EQ(before, FolderContents(dir.path()));
    // Help or a version that cannot be written fails as a write does.
    RunOptions full;
    full.stdoutPath = "/dev/full";
    EXPECT_EQ(2, RunConverter(c.args, dir.path(), full).status) << c.args[0];
  }
}

// An argument that starts with "-" and names no option is refused before
// anything is opened; after "--" every argument is a path.
TEST(CommandLine, UnknownOptionsAreRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string option;
  };
  // "-v" is refused although "-V" is an option, so case matters, and "--strict=yes" is reported
  // whole rather than cut at the equals sign. The fourth row is the accepted one: a lone "-" is
  // the input path, not an unknown option.
  const std::vector<Case> cases = {
      {{"-v", "out.csv"}, "-v"},
      {{"in.csv", "out.csv", "--bogus"}, "--bogus"},
      {{"--strict=yes", "in.csv", "out.csv"}, "--strict=yes"},
      {{"-", "--", "-x"}, ""},
      {{"-x", "--", "in.csv", "out.csv"}, "-x"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteSmallBoardAndOldOutput(dir);
    Folder before = FolderContents(dir.path());
    RunResult run = RunConverter(c.args, dir.path());
    // An empty `option` marks a command line that must be accepted, so it is checked for success
    // instead of a refusal.
    if (c.option.empty()) {
      // "-x" after "--" is the output path: a file of that name.
      EXPECT_EQ(0, run.status);
      EXPECT_EQ("", ReadFile(dir / "-x"));
      // The checks below expect a refusal and an unchanged folder, while this run has just created
      // a file.
      continue;
    }
    EXPECT_EQ(1, run.status) << c.option;
    // The message names the argument exactly as typed and stands between the banner and the usage
    // text.
    EXPECT_EQ(std::string(kBanner) + "unknown option error.(option=" + c.option + ")\n" + kUsage,
              run.out);
    EXPECT_EQ(before, FolderContents(dir.path()));
  }
}

// A refused command line whose output path is standard output prints its
// messages on standard error, wherever the refused argument stands, as a
// run into standard output does; "-" as the input changes nothing.
TEST(CommandLine, RefusalOfARunIntoStandardOutputGoesToStandardError) {
  // `message` is only the line that differs between cases; the banner and usage around it are
  // added in the loop.
  struct Case {
    std::vector<std::string> args;
    std::string message;
    bool toStandardError;
  };
  const std::string unknown = "unknown option error.(option=-x)\n";
  // The refused argument stands before, between and after the paths, so the output path has to be
  // found even when the error comes first. "/dev/stdout" counts as standard output just as "-"
  // does, and "-" keeps that meaning after "--". In the row with "-" as the input, the output is
  // an ordinary file, so its messages stay on standard output.
  const std::vector<Case> cases = {
      {{"-x", "in.csv", "-"}, unknown, true},
      {{"in.csv", "-x", "-"}, unknown, true},
      {{"in.csv", "-", "-x"}, unknown, true},
      {{"--max-entries", "x", "in.csv", "-"}, "option value error.(option=--max-entries x)\n",
       true},
      {{"-x", "in.csv", "/dev/stdout"}, unknown, true},
      {{"-x", "-", "out.csv"}, unknown, false},
      {{"-x", "in.csv", "--", "-"}, unknown, true},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteSmallBoardAndOldOutput(dir);
    Folder before = FolderContents(dir.path());
    RunResult run = RunConverter(c.args, dir.path());
    const std::string expected = kBanner + c.message + kUsage;
    EXPECT_EQ(1, run.status) << c.args[0];
    // The two checks are mirror images: one stream carries the whole text and the other must be
    // empty, so a message split across both, or printed twice, fails.
    EXPECT_EQ(c.toStandardError ? "" : expected, run.out) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(c.toStandardError ? expected : "", run.err) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(before, FolderContents(dir.path()));
  }
}

// Both paths look like options here. "--strict" must become the name of the output file and not
// switch strict mode on.
TEST(CommandLine, DoubleDashMakesEveryArgumentAPath) {
  ScratchDir dir;
  WriteFile(dir / "-in.csv", kSmallLog);
  RunResult run = RunConverter({"--", "-in.csv", "--strict"}, dir.path());
  EXPECT_EQ(0, run.status);
  // The report shows the paths as typed, without the "--" that introduced them.
  EXPECT_EQ(std::string(kBanner) + "convert -in.csv -> --strict\n", run.out);
  EXPECT_EQ(kSmallListing, ReadFile(dir / "--strict"));
}

TEST(CommandLine, ConvertsAndReportsBothPaths) {
  ScratchDir dir;
  WriteFile(dir / "in.csv", kSmallLog);
  RunResult run = RunConverter({"in.csv", "out.csv"}, dir.path());
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(std::string(kBanner) + "convert in.csv -> out.csv\n", run.out);
  EXPECT_EQ("", run.err);
  // An exact match of the folder also proves that no temporary file remains after a successful
  // run.
  EXPECT_EQ((Folder{{"in.csv", kSmallLog}, {"out.csv", kSmallListing}}),
            FolderContents(dir.path()));
}

TEST(CommandLine, EmptyInputGivesEmptyOutput) {
  ScratchDir dir;
  WriteFile(dir / "in.csv", "");
  // The old output is there so that an empty result is seen to replace it; without it, a run that
  // wrote nothing could not be told from one that left the file alone.
  WriteFile(dir / "out.csv", kOldOutput);
  RunResult run = RunConverter({"in.csv", "out.csv"}, dir.path());
  EXPECT_EQ(0, run.status);
  // Reading no record is only a warning: it follows the convert line on standard output and leaves
  // the status at 0.
  EXPECT_EQ(std::string(kBanner) +
                "convert in.csv -> out.csv\n"
                "CSV File Read Warning:no netlist record read (is this a netlist log?)  FILE=in.csv\n",
            run.out);
  EXPECT_EQ((Folder{{"in.csv", ""}, {"out.csv", ""}}), FolderContents(dir.path()));
}

// Every way a file can fail to open: the messages in their order, status 2,
// and the folder exactly as it was, an existing output included.
TEST(CommandLine, OpenFailures) {
  // This line ends with an extra newline, so a blank line separates it from the open error that
  // follows. A folder given as the input gets the same message as a missing file.
  const std::string missing = "Csv File No Exist (File = missing.csv)\n\n";
  const std::string dirMissing = "Csv File No Exist (File = folder)\n\n";
  struct Case {
    const char* name;
    const char* in;
    const char* out;
    std::string messages;
  };
  // When both paths fail, the order is the missing-input notice, then the output's open error,
  // then the input's open error. The two "input missing" rows print the same text but differ in
  // what must survive: an existing output keeps its contents, and a new one must not be left
  // behind.
  const std::vector<Case> cases = {
      {"output folder missing", "in.csv", "nofolder/out.csv",
       "file open error.(file=nofolder/out.csv)\n"},
      {"output is a folder", "in.csv", "folder", "file open error.(file=folder)\n"},
      {"input missing, output present", "missing.csv", "out.csv",
       missing + "csvfile open error.(file=missing.csv)\n"},
      {"input missing, output new", "missing.csv", "new.csv",
       missing + "csvfile open error.(file=missing.csv)\n"},
      {"input is a folder", "folder", "out.csv",
       dirMissing + "csvfile open error.(file=folder)\n"},
      {"neither opens", "missing.csv", "nofolder/out.csv",
       missing + "file open error.(file=nofolder/out.csv)\n"
                 "csvfile open error.(file=missing.csv)\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteSmallBoardAndOldOutput(dir);
    // An assertion, not an expectation: if the folder could not be made, the rows that use it
    // would fail for the wrong reason.
    ASSERT_EQ(0, mkdir((dir / "folder").c_str(), 0755));
    Folder before = FolderContents(dir.path());
    RunResult run = RunConverter({c.in, c.out}, dir.path());
    EXPECT_EQ(2, run.status) << c.name;
    EXPECT_EQ(kBanner + c.messages, run.out) << c.name;
    EXPECT_EQ(before, FolderContents(dir.path())) << c.name;
  }
}

// A run whose output is its own input would replace the input with its
// conversion: refused before anything is opened.
TEST(CommandLine, SameFileIsRefused) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string stdinPath;
  };
  // Comparing path text is enough for the first and last rows only. The links and standard input
  // need the files themselves compared, while the last row has no file to compare, so equal names
  // must be enough there.
  const std::vector<Case> cases = {
      {"same text", {"in.csv", "in.csv"}, ""},
      {"other spelling", {"in.csv", "./in.csv"}, ""},
      {"symbolic link", {"in.csv", "link.csv"}, ""},
      {"hard link", {"hard.csv", "in.csv"}, ""},
      {"standard input is the output", {"-", "in.csv"}, "in.csv"},
      {"missing, same text", {"none.csv", "none.csv"}, ""},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteFile(dir / "in.csv", "#module,A\n");
    // The target is relative to the link's own folder, so it resolves wherever the test itself
    // runs.
    ASSERT_EQ(0, symlink("in.csv", (dir / "link.csv").c_str()));
    ASSERT_EQ(0, link((dir / "in.csv").c_str(), (dir / "hard.csv").c_str()));
    Folder before = FolderContents(dir.path());
    RunOptions options;
    options.stdinPath = c.stdinPath;
    RunResult run = RunConverter(c.args, dir.path(), options);
    EXPECT_EQ(2, run.status) << c.name;
    // The message names the output path as it was given: "./in.csv" is reported with its "./", and
    // the symbolic link by the link's name.
    EXPECT_EQ(std::string(kBanner) + "same file error.(file=" + c.args[1] + ")\n", run.out)
        << c.name;
    EXPECT_EQ(before, FolderContents(dir.path())) << c.name;
  }
}

// Opening succeeds here and writing fails, so the convert line is already printed when the error
// is reported, unlike in the open failures.
TEST(CommandLine, WriteFailureIsReported) {
  ScratchDir dir;
  WriteFile(dir / "in.csv", kSmallLog);
  RunResult run = RunConverter({"in.csv", "/dev/full"}, dir.path());
  EXPECT_EQ(2, run.status);
  EXPECT_EQ(std::string(kBanner) +
                "convert in.csv -> /dev/full\n"
                "file write error.(file=/dev/full)\n",
            run.out);
  // A failed write must leave no partial or temporary file beside the input.
  EXPECT_EQ((Folder{{"in.csv", kSmallLog}}), FolderContents(dir.path()));
}

TEST(CommandLine, ReadFailureLeavesTheOutput) {
  ScratchDir dir;
  WriteFile(dir / "out.csv", kOldOutput);
  // Reading /proc/self/mem fails with an I/O error at its first byte.
  RunResult run = RunConverter({"/proc/self/mem", "out.csv"}, dir.path());
  // Failed reads and failed writes share status 2; only the message tells them apart.
  EXPECT_EQ(2, run.status);
  EXPECT_EQ(std::string(kBanner) +
                "convert /proc/self/mem -> out.csv\n"
                "csvfile read error.(file=/proc/self/mem)\n",
            run.out);
  // The old contents must survive although the input opened and the conversion had begun.
  EXPECT_EQ((Folder{{"out.csv", kOldOutput}}), FolderContents(dir.path()));
}

// Record errors never change the status, unless --strict asks them to; a
// failure's status outranks them.
TEST(CommandLine, StrictCountsBadItems) {
  const std::string bad = "#node\n#node,N\n#con,A,1,A,1\n#all_list\n";
  const std::string reports =
      "CSV File Read Error:parameter error.(#node)  SEL=A1  FILE=in.csv  SEL_DATA=#node\n"
      "CSV File Read Error:port duplicate error.(#con)  SEL=E3  FILE=in.csv  SEL_DATA=1\n";
  struct Case {
    const char* name;
    std::string log;
    std::vector<std::string> args;
    int status;
    std::string messages;
  };
  // The first two rows differ only in --strict, so the status moves from 0 to 3 while the messages
  // stay the same. In the last row the write failure gives 2 instead of 3, and its message comes
  // after the reports.
  const std::vector<Case> cases = {
      {"bad items", bad, {"in.csv", "out.csv"}, 0, "convert in.csv -> out.csv\n" + reports},
      {"bad items, strict", bad, {"--strict", "in.csv", "out.csv"}, 3,
       "convert in.csv -> out.csv\n" + reports},
      {"clean, strict", kSmallLog, {"in.csv", "out.csv", "--strict"}, 0,
       "convert in.csv -> out.csv\n"},
      {"bad items and a write failure, strict", bad, {"--strict", "in.csv", "/dev/full"}, 2,
       "convert in.csv -> /dev/full\n" + reports + "file write error.(file=/dev/full)\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteFile(dir / "in.csv", c.log);
    RunResult run = RunConverter(c.args, dir.path());
    EXPECT_EQ(c.status, run.status) << c.name;
    EXPECT_EQ(kBanner + c.messages, run.out) << c.name;
  }
  // The loop checks only statuses and messages, so one more strict run is made to look at its
  // output file.
  ScratchDir dir;
  WriteFile(dir / "in.csv", bad);
  RunConverter({"--strict", "in.csv", "out.csv"}, dir.path());
  // The output of a strict run with bad items is still written.
  EXPECT_EQ("#module,A\n,#port,1,N,\n", ReadFile(dir / "out.csv"));
}

TEST(CommandLine, OutOfMemoryLeavesTheOutput) {
#if defined(TAVRIN_SANITIZED)
  GTEST_SKIP() << "the sanitizers' allocator does not run under a memory limit";
#else
  // Emulation is found out at run time, whereas a sanitizer build is already known when the test
  // is compiled.
  if (ConverterIsEmulated())
    GTEST_SKIP() << "an emulator does not run under the program's memory limit";
  ScratchDir dir;
  // One line of 64 MiB cannot be held within a 48 MiB address space.
  const std::string log = "#node," + std::string(64 << 20, 'x') + "\n";
  WriteFile(dir / "in.csv", log);
  WriteFile(dir / "out.csv", kOldOutput);
  RunOptions options;
  options.memoryLimit = 48LL << 20;
  RunResult run = RunConverter({"in.csv", "out.csv"}, dir.path(), options);
  // A process killed by a signal, as an abort on an uncaught exception would be, must not pass:
  // running out of memory has to end in an ordinary exit with a message.
  EXPECT_EQ(0, run.signal);
  EXPECT_EQ(2, run.status);
  EXPECT_EQ(std::string(kBanner) + "convert in.csv -> out.csv\nout of memory error.\n",
            run.out);
  // The convert line was printed, so both files had been accepted, yet the old output must still
  // be whole.
  EXPECT_EQ((Folder{{"in.csv", log}, {"out.csv", kOldOutput}}), FolderContents(dir.path()));
#endif
}

}  // namespace
