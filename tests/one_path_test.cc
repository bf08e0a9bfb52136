// The one-path form, tavrin_csv [options] IN: the output is written beside
// the input, named after it by the format, with every promise of the
// two-path form (the guard, the same-file refusal, the replacement by a
// finished run, the messages). Every case checks what the run left in its
// folder.

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tool_runner.h"

namespace {

const char kSmallPins[] = "request,part,pin,net\n3,U1,1,N1\n3,U2,3,N1\n";
// The start of every workbook (a ZIP archive).
const char kWorkbookStart[] = "PK\x03\x04";

// The names the output gets: the last extension of the input's name
// replaced, or the suffix appended; the folder and the options as given.
TEST(OnePath, NamesTheOutputAfterTheInput) {
  struct Case {
    std::vector<std::string> args;  // the path first
    std::string folder;  // where the input and the output are
    std::string in;      // their names there
    std::string out;
    const char* written;  // what the output holds, or kWorkbookStart
  };
  const std::vector<Case> cases = {
      {{"board.csv"}, "", "board.csv", "board.list.csv", kSmallListing},
      {{"board.csv", "--format", "pins"}, "", "board.csv", "board.pins.csv", kSmallPins},
      {{"board.csv", "--format=xlsx"}, "", "board.csv", "board.xlsx", kWorkbookStart},
      {{"board.csv", "--format=pins", "--format=list"}, "", "board.csv", "board.list.csv",
       kSmallListing},
      {{"board"}, "", "board", "board.list.csv", kSmallListing},
      {{"board.tar.txt"}, "", "board.tar.txt", "board.tar.list.csv", kSmallListing},
      {{"board."}, "", "board.", "board.list.csv", kSmallListing},
      {{".board"}, "", ".board", ".board.list.csv", kSmallListing},
      {{"board.list.csv", "--format=pins"}, "", "board.list.csv", "board.list.pins.csv",
       kSmallPins},
      {{"-board.csv"}, "", "-board.csv", "-board.list.csv", kSmallListing},
      {{"v1.2/board"}, "v1.2", "board", "board.list.csv", kSmallListing},
      {{"./v1.2/b.csv"}, "v1.2", "b.csv", "b.list.csv", kSmallListing},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    const std::string& in = c.args[0];
    SCOPED_TRACE(in);
    ScratchDir dir;
    ASSERT_EQ(0, mkdir((dir / "v1.2").c_str(), 0755));
    const std::string folder = c.folder.empty() ? dir.path() : dir / c.folder;
    WriteFile(folder + "/" + c.in, kSmallLog);
    // The options after the path, or before it and a "--" (which a path
    // that starts with "-" needs), in turn.
    std::vector<std::string> args(c.args.begin() + 1, c.args.end());
    if (i % 2 == 0 && in[0] != '-') {
      args.insert(args.begin(), in);
    } else {
      args.push_back("--");
      args.push_back(in);
    }
    RunResult run = RunConverter(args, dir.path());
    EXPECT_EQ(0, run.status);
    const std::string out = in.substr(0, in.size() - c.in.size()) + c.out;
    EXPECT_EQ(kBanner + ("convert " + in + " -> " + out + "\n"), run.out);
    EXPECT_EQ("", run.err);
    Folder left = FolderContents(folder);
    if (c.written == kWorkbookStart) {
      EXPECT_EQ(0u, left[c.out].find(kWorkbookStart));
      left[c.out] = kWorkbookStart;
    }
    Folder expected = {{c.in, kSmallLog}, {c.out, c.written}};
    if (c.folder.empty())
      expected["v1.2"] = "<folder>";
    EXPECT_EQ(expected, left);
  }
}

// The output beside the input is guarded as any output: a netlist log is
// refused, a link to the input is the same file, an earlier output is
// replaced whole with its mode kept, standard output redirected into it
// sends the messages to standard error; a missing input leaves nothing.
TEST(OnePath, KeepsThePromisesOfTwoPaths) {
  struct Case {
    const char* name;
    int status;
    std::string out;  // standard output, after the banner
    std::string err;  // standard error, after the banner
    std::string beside;  // board.list.csv afterwards ("" when absent)
  };
  const std::string convert = "convert board.csv -> board.list.csv\n";
  const std::vector<Case> cases = {
      {"a netlist log beside", 2, "netlist log overwrite error.(file=board.list.csv)\n", "",
       kSmallLog},
      {"a link to the input beside", 2, "same file error.(file=board.list.csv)\n", "",
       "-> board.csv"},
      {"an earlier output beside", 0, convert, "", kSmallListing},
      {"standard output redirected into it", 0, "", convert, kSmallListing},
      {"the input missing", 2,
       "Csv File No Exist (File = board.csv)\n\ncsvfile open error.(file=board.csv)\n", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string name = c.name;
    if (name != "the input missing")
      WriteFile(dir / "board.csv", kSmallLog);
    RunOptions options;
    if (name == "a netlist log beside") {
      WriteFile(dir / "board.list.csv", kSmallLog);
    } else if (name == "a link to the input beside") {
      ASSERT_EQ(0, symlink("board.csv", (dir / "board.list.csv").c_str()));
    } else if (name != "the input missing") {
      WriteFile(dir / "board.list.csv", kOldOutput);
      ASSERT_EQ(0, chmod((dir / "board.list.csv").c_str(), 0640));
      if (name == "standard output redirected into it") {
        options.stdoutPath = "board.list.csv";
        options.appendStdout = true;
      }
    }
    RunResult run = RunConverter({"board.csv"}, dir.path(), options);
    EXPECT_EQ(c.status, run.status);
    EXPECT_EQ(c.out.empty() ? "" : kBanner + c.out, run.out);
    EXPECT_EQ(c.err.empty() ? "" : kBanner + c.err, run.err);
    Folder expected;
    if (name != "the input missing")
      expected["board.csv"] = kSmallLog;
    if (!c.beside.empty())
      expected["board.list.csv"] = c.beside;
    EXPECT_EQ(expected, FolderContents(dir.path()));
    struct stat info;
    if (c.status == 0) {
      ASSERT_EQ(0, lstat((dir / "board.list.csv").c_str(), &info));
      EXPECT_EQ(0640u, info.st_mode & 07777);
    }
  }
}

}  // namespace
