// The command line, the open and failure messages, and the exit statuses of
// the real binary.

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tool_runner.h"

namespace {

const char kUsage[] =
    "use:tavrin_csv in.csv out.csv\n"
    "ex :tavrin_csv tavrin.csv conlist.csv\n";

const char kSmallLog[] = "#node,N1\n#con,U1,1,U2,3\n#all_list\n";
const char kSmallListing[] =
    "#module,U1\n,#port,1,N1,U2.3\n#module,U2\n,#port,3,N1,U1.1\n";

TEST(CommandLine, WrongArgumentCountPrintsUsage) {
  const std::vector<std::vector<std::string>> cases = {
      {}, {"in.csv"}, {"in.csv", "out.csv", "extra.csv"}};
  for (const auto& args : cases) {
    ScratchDir dir;
    WriteFile(dir / "in.csv", kSmallLog);
    RunResult run = RunConverter(args, dir.path());
    EXPECT_EQ(1, run.status) << args.size() << " arguments";
    EXPECT_EQ(std::string(kBanner) + kUsage, run.out);
    EXPECT_FALSE(FileExists(dir / "out.csv"));
    EXPECT_FALSE(FileExists(dir / "extra.csv"));
  }
}

TEST(CommandLine, ConvertsAndReportsBothPaths) {
  ScratchDir dir;
  WriteFile(dir / "in.csv", kSmallLog);
  RunResult run = RunConverter({"in.csv", "out.csv"}, dir.path());
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(std::string(kBanner) + "convert in.csv -> out.csv\n", run.out);
  EXPECT_EQ(kSmallListing, ReadFile(dir / "out.csv"));
}

TEST(CommandLine, EmptyInputGivesEmptyOutput) {
  ScratchDir dir;
  WriteFile(dir / "in.csv", "");
  WriteFile(dir / "out.csv", "old contents\n");
  RunResult run = RunConverter({"in.csv", "out.csv"}, dir.path());
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(std::string(kBanner) + "convert in.csv -> out.csv\n", run.out);
  EXPECT_EQ("", ReadFile(dir / "out.csv"));
}

// Every way a file can fail to open: the messages in their order, status 2,
// and the output created (and emptied) whenever it can be.
TEST(CommandLine, OpenFailures) {
  const std::string missing =
      "Csv File No Exist (File = missing.csv)\n\n";
  const std::string dirMissing = "Csv File No Exist (File = folder)\n\n";
  struct Case {
    const char* name;
    const char* in;
    const char* out;
    std::string messages;
    bool outputCreated;
  };
  const std::vector<Case> cases = {
      {"output folder missing", "in.csv", "nofolder/out.csv",
       "file open error.(file=nofolder/out.csv)\n", false},
      {"output is a folder", "in.csv", "folder",
       "file open error.(file=folder)\n", false},
      {"input missing", "missing.csv", "out.csv",
       missing + "csvfile open error.(file=missing.csv)\n", true},
      {"input is a folder", "folder", "out.csv",
       dirMissing + "csvfile open error.(file=folder)\n", true},
      {"neither opens", "missing.csv", "nofolder/out.csv",
       missing + "file open error.(file=nofolder/out.csv)\n"
                 "csvfile open error.(file=missing.csv)\n",
       false},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteFile(dir / "in.csv", kSmallLog);
    ASSERT_EQ(0, mkdir((dir / "folder").c_str(), 0755));
    if (c.outputCreated)
      WriteFile(dir / c.out, "old contents\n");
    RunResult run = RunConverter({c.in, c.out}, dir.path());
    EXPECT_EQ(2, run.status) << c.name;
    EXPECT_EQ(kBanner + c.messages, run.out) << c.name;
    if (c.outputCreated) {
      EXPECT_EQ("", ReadFile(dir / c.out)) << c.name;
    }
  }
}

// A run whose output is its own input would truncate the input before
// reading it: refused before anything is opened.
TEST(CommandLine, SameFileIsRefused) {
  struct Case {
    const char* name;
    const char* in;
    const char* out;
  };
  const std::vector<Case> cases = {
      {"same text", "in.csv", "in.csv"},
      {"other spelling", "in.csv", "./in.csv"},
      {"symbolic link", "in.csv", "link.csv"},
      {"hard link", "hard.csv", "in.csv"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteFile(dir / "in.csv", kSmallLog);
    ASSERT_EQ(0, symlink("in.csv", (dir / "link.csv").c_str()));
    ASSERT_EQ(0, link((dir / "in.csv").c_str(), (dir / "hard.csv").c_str()));
    RunResult run = RunConverter({c.in, c.out}, dir.path());
    EXPECT_EQ(2, run.status) << c.name;
    EXPECT_EQ(std::string(kBanner) + "same file error.(file=" + c.out + ")\n", run.out)
        << c.name;
    EXPECT_EQ(kSmallLog, ReadFile(dir / "in.csv")) << c.name;
  }
}

TEST(CommandLine, MissingSameTextIsStillRefused) {
  ScratchDir dir;
  RunResult run = RunConverter({"none.csv", "none.csv"}, dir.path());
  EXPECT_EQ(2, run.status);
  EXPECT_EQ(std::string(kBanner) + "same file error.(file=none.csv)\n", run.out);
  EXPECT_FALSE(FileExists(dir / "none.csv"));
}

TEST(CommandLine, WriteFailureIsReported) {
  ScratchDir dir;
  WriteFile(dir / "in.csv", kSmallLog);
  RunResult run = RunConverter({"in.csv", "/dev/full"}, dir.path());
  EXPECT_EQ(2, run.status);
  EXPECT_EQ(std::string(kBanner) +
                "convert in.csv -> /dev/full\n"
                "file write error.(file=/dev/full)\n",
            run.out);
}

TEST(CommandLine, ReadFailureIsReported) {
  ScratchDir dir;
  // Reading /proc/self/mem fails with an I/O error at its first byte.
  RunResult run = RunConverter({"/proc/self/mem", "out.csv"}, dir.path());
  EXPECT_EQ(2, run.status);
  EXPECT_EQ(std::string(kBanner) +
                "convert /proc/self/mem -> out.csv\n"
                "csvfile read error.(file=/proc/self/mem)\n",
            run.out);
  EXPECT_EQ("", ReadFile(dir / "out.csv"));
}

TEST(CommandLine, RecordErrorsKeepStatusZero) {
  ScratchDir dir;
  WriteFile(dir / "in.csv", "#node\n#NODE,x\n,#node,y\n#node2,z\n");
  RunResult run = RunConverter({"in.csv", "out.csv"}, dir.path());
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(std::string(kBanner) +
                "convert in.csv -> out.csv\n"
                "CSV File Read Error:parameter error.(#node)  SEL=A1  FILE=in.csv  "
                "SEL_DATA=#node\n",
            run.out);
}

TEST(CommandLine, OutOfMemoryIsReported) {
#if defined(TAVRIN_SANITIZED)
  GTEST_SKIP() << "the sanitizers' allocator does not run under a memory limit";
#else
  ScratchDir dir;
  // One line of 64 MiB cannot be held within a 48 MiB address space.
  WriteFile(dir / "in.csv", "#node," + std::string(64 << 20, 'x') + "\n");
  RunResult run = RunConverter({"in.csv", "out.csv"}, dir.path(), 48LL << 20);
  EXPECT_EQ(0, run.signal);
  EXPECT_EQ(2, run.status);
  EXPECT_EQ(std::string(kBanner) + "convert in.csv -> out.csv\nout of memory error.\n",
            run.out);
#endif
}

}  // namespace
