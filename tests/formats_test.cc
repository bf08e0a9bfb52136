// What a run writes for tools and scripts: the pin table (--format pins),
// logs saved as UTF-16, the byte-order mark (--bom), a quiet run (-q), and
// the warnings of a run that finds nothing to convert.

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tool_runner.h"

namespace {

const char kConvert[] = "convert in.csv -> out.csv\n";
const char kNoRecord[] =
    "CSV File Read Warning:no netlist record read (is this a netlist log?)  FILE=in.csv\n";
const char kNoRequest[] =
    "CSV File Read Warning:no #list or #all_list record, nothing written  FILE=in.csv\n";

// The log of the tables' example: U1 and U2 on N1, GND (two pins each) and
// N9, R5 on all three.
const char kTableLog[] =
    "#node,N1\n#con,U1,1,U2,3,R5,2\n#node,GND\n#con,U1,7,U1,8,U2,5,U2,6,R5,1\n"
    "#node,N9\n#con,U1,9,R5,3\n";

struct Conversion {
  const char* name;
  std::string log;
  std::vector<std::string> options;
  std::string output;
  std::string messages;  // after the banner and the convert line
};

void ExpectConversions(const std::vector<Conversion>& cases) {
  for (const Conversion& c : cases) {
    ScratchDir dir;
    WriteFile(dir / "in.csv", c.log);
    std::vector<std::string> args = c.options;
    args.push_back("in.csv");
    args.push_back("out.csv");
    RunResult run = RunConverter(args, dir.path());
    EXPECT_EQ(0, run.status) << c.name;
    EXPECT_EQ(kBanner + std::string(kConvert) + c.messages, run.out) << c.name;
    EXPECT_EQ(c.output, ReadFile(dir / "out.csv")) << c.name;
  }
}

// One table for the run: its header when the first request is reached,
// then each request's pins with the request's line first: a #list row by
// row (the named columns left to right, a cell's ports one by one, then
// the pairs), an #all_list every port in order; a module named twice gives
// its pins once, #nolist nets and undefined names none; a run that reaches
// no request writes nothing.
TEST(PinTable, EachRequestItsPins) {
  const std::string header = "request,part,pin,net\n";
  const std::vector<Conversion> cases = {
      {"the road of one file",
       "#node,N1\n#con,U1,1,U2,3\n#node,N2\n#con,U1,2,R5,1\n#list,U1,U2\n#all_list\n",
       {"--format", "pins"},
       header + "5,U1,1,N1\n5,U2,3,N1\n5,U1,2,N2\n5,R5,1,N2\n"
                "6,R5,1,N2\n6,U1,1,N1\n6,U1,2,N2\n6,U2,3,N1\n",
       ""},
      {"cells of several ports, rows of one column's second pin", std::string(kTableLog) +
           "#list,U1,U2\n",
       {"--format=pins"},
       header + "7,U1,1,N1\n7,U2,3,N1\n7,R5,2,N1\n7,U1,7,GND\n7,U2,5,GND\n7,U2,6,GND\n"
                "7,R5,1,GND\n7,U1,8,GND\n7,U1,9,N9\n7,R5,3,N9\n",
       ""},
      {"a module named twice, an excluded net, an undefined name",
       "#nolist,GND\n" + std::string(kTableLog) + "#list,U2,U2,X9\n",
       {"--format", "pins"},
       header + "8,U2,3,N1\n8,R5,2,N1\n8,U1,1,N1\n",
       "CSV File Read Error:module undefine.(#list)  SEL=D8  FILE=in.csv  SEL_DATA=X9\n"},
      {"the listing keeps excluded nets, no entries, no cut-off",
       "#nolist,N\n#node,N\n#con,A,1,B,1,C,1,D,1,E,1,F,1,G,1\n#all_list\n",
       {"--max-entries", "1", "--format", "pins"},
       header + "4,A,1,N\n4,B,1,N\n4,C,1,N\n4,D,1,N\n4,E,1,N\n4,F,1,N\n4,G,1,N\n",
       ""},
      {"no request: nothing at all", "#node,N\n#con,A,1\n", {"--format", "pins"}, "",
       kNoRequest},
      {"requests that show no pin: the header alone", "#list\n#all_list\n#node,N\n#list,X\n",
       {"--format", "pins"},
       header,
       "CSV File Read Error:module undefine.(#list)  SEL=B4  FILE=in.csv  SEL_DATA=X\n"},
      {"the header comes with the first request, not before it",
       "#node,N\n#con,A,1\n#list\n#node,M\n#con,A,2\n#all_list\n",
       {"--format", "pins"},
       header + "6,A,1,N\n6,A,2,M\n",
       ""},
      {"fields quoted as the connection list quotes them",
       "#node,\"N,1\"\n#con,\"a,b\",\"p\"\"q\",C,1\n#list,C\n#all_list\n",
       {"--format", "pins"},
       header + "3,C,1,\"N,1\"\n3,\"a,b\",\"p\"\"q\",\"N,1\"\n"
                "4,C,1,\"N,1\"\n4,\"a,b\",\"p\"\"q\",\"N,1\"\n",
       ""},
      {"list is the default, and the last --format counts",
       "#node,N\n#con,A,1,B,2\n#all_list\n",
       {"--format", "pins", "--format=list"},
       "#module,A\n,#port,1,N,B.2\n#module,B\n,#port,2,N,A.1\n",
       ""},
  };
  ExpectConversions(cases);
}

TEST(PinTable, FormatTakesListOrPins) {
  const std::vector<std::vector<std::string>> refused = {
      {"--format", "table"}, {"--format=Pins"}, {"--format="}, {"--format"}};
  for (const std::vector<std::string>& options : refused) {
    ScratchDir dir;
    WriteSmallBoardAndOldOutput(dir);
    Folder before = FolderContents(dir.path());
    std::vector<std::string> args = {"in.csv", "out.csv"};
    args.insert(args.end(), options.begin(), options.end());
    RunResult run = RunConverter(args, dir.path());
    std::string typed = options[0] + (options.size() > 1 ? " " + options[1] : "");
    EXPECT_EQ(1, run.status) << typed;
    EXPECT_EQ(kBanner + ("option value error.(option=" + typed + ")\n") + kUsage, run.out);
    EXPECT_EQ(before, FolderContents(dir.path()));
  }
}

// A log saved as UTF-16, in either byte order, converts as the same log in
// UTF-8 does with --utf8: the UTF-8 cut-off mark, names beyond ASCII kept.
TEST(Utf16, ConvertsAsUtf8) {
  const std::string log = "#node,N\xCE\xA9\r\n#con,\xC2\xB5" "C1,1,A,1,B,1,C,1,D,1,E,1,F,1\r\n#all_list\r\n";
  // UTF-8 of code points below U+0800 to UTF-16 units.
  std::vector<uint16_t> units;
  for (size_t i = 0; i < log.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(log[i]);
    if (c < 0x80) {
      units.push_back(c);
    } else {
      units.push_back(static_cast<uint16_t>((c & 0x1F) << 6 | (log[i + 1] & 0x3F)));
      ++i;
    }
  }
  ScratchDir utf8;
  WriteFile(utf8 / "in.csv", log);
  RunResult expected = RunConverter({"--utf8", "in.csv", "out.csv"}, utf8.path());
  ASSERT_NE(std::string::npos, ReadFile(utf8 / "out.csv").find(",\xE3\x80\x9C\n"));
  for (bool big : {false, true}) {
    std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
    for (uint16_t unit : units) {
      const char high = static_cast<char>(unit >> 8);
      const char low = static_cast<char>(unit & 0xFF);
      bytes += big ? std::string{high, low} : std::string{low, high};
    }
    ScratchDir dir;
    WriteFile(dir / "in.csv", bytes);
    RunResult run = RunConverter({"in.csv", "out.csv"}, dir.path());
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(expected.out, run.out);
    EXPECT_EQ(ReadFile(utf8 / "out.csv"), ReadFile(dir / "out.csv")) << (big ? "BE" : "LE");

    // A netlist log saved as UTF-16 is never overwritten.
    WriteFile(dir / "log.csv", bytes);
    run = RunConverter({"in.csv", "log.csv"}, dir.path());
    EXPECT_EQ(2, run.status);
    EXPECT_EQ(std::string(kBanner) + "netlist log overwrite error.(file=log.csv)\n", run.out);
    EXPECT_EQ(bytes, ReadFile(dir / "log.csv"));
  }
}

// --bom reads as UTF-8 and writes the mark first: an output of nothing else
// holds the three bytes; a write that fails fails the run; "-" gets it too.
TEST(ByteOrderMark, FirstInTheOutput) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::vector<Conversion> cases = {
      {"a listing read as UTF-8", "#node,N\n#con,\xC2\xB5" "C1,1,A,1\n#all_list\n",
       {"--bom"},
       mark + "#module,A\n,#port,1,N,\xC2\xB5" "C1.1\n#module,\xC2\xB5" "C1\n,#port,1,N,A.1\n",
       ""},
      {"nothing else", "#node,N\n", {"--bom"}, mark, kNoRequest},
      {"a pin table", "#node,N\n#con,A,1\n#all_list\n", {"--bom", "--format", "pins"},
       mark + "request,part,pin,net\n3,A,1,N\n", ""},
  };
  ExpectConversions(cases);

  ScratchDir dir;
  WriteFile(dir / "in.csv", kSmallLog);
  RunResult full = RunConverter({"--bom", "in.csv", "/dev/full"}, dir.path());
  EXPECT_EQ(2, full.status);
  EXPECT_EQ(std::string(kBanner) +
                "convert in.csv -> /dev/full\nfile write error.(file=/dev/full)\n",
            full.out);
  RunResult out = RunConverter({"--bom", "in.csv", "-"}, dir.path());
  EXPECT_EQ(0, out.status);
  EXPECT_EQ(mark + kSmallListing, out.out);
}

// -q drops the banner and the convert line, nothing else.
TEST(Quiet, NoBannerNoProgress) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{"-q", "in.csv", "out.csv"}, 0, ""},
      {{"in.csv", "--quiet", "bad.csv", "out.csv"}, 1, kUsage},
      {{"-q", "-x", "in.csv", "out.csv"}, 1, std::string("unknown option error.(option=-x)\n") + kUsage},
      {{"-q", "missing.csv", "out.csv"}, 2,
       "Csv File No Exist (File = missing.csv)\n\ncsvfile open error.(file=missing.csv)\n"},
      {{"-q", "--strict", "dup.csv", "out.csv"}, 3,
       "CSV File Read Error:port duplicate error.(#con)  SEL=E2  FILE=dup.csv  SEL_DATA=1\n"},
      {{"-q", "empty.csv", "out.csv"}, 0,
       "CSV File Read Warning:no netlist record read (is this a netlist log?)  FILE=empty.csv\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteSmallBoardAndOldOutput(dir);
    WriteFile(dir / "dup.csv", "#node,N\n#con,A,1,A,1\n#all_list\n");
    WriteFile(dir / "empty.csv", "");
    RunResult run = RunConverter(c.args, dir.path());
    EXPECT_EQ(c.status, run.status) << c.args[1];
    EXPECT_EQ(c.out, run.out) << c.args[1];
    EXPECT_EQ("", run.err);
  }
}

// A run that read its whole input but found no netlist record, or no
// request, says so as its last line; the status stays; a run that did not
// read (refused, a file not opened) or failed to read says nothing of it.
TEST(Warnings, NothingToConvert) {
  struct Case {
    const char* name;
    std::string log;
    std::string out;  // "" : the old output stays
    std::string messages;
    int status;
  };
  const std::string report =
      "CSV File Read Error:parameter error.(#node)  SEL=A1  FILE=in.csv  SEL_DATA=#node\n";
  const std::vector<Case> cases = {
      {"an empty file", "", "", kNoRecord, 0},
      {"text", "hello, world\n", "", kNoRecord, 0},
      {"separated by semicolons", "#node;N1\n#con;U1;1\n#list;U1\n", "", kNoRecord, 0},
      {"a connection list given as the input", "#module,U1\n,#port,1,N1,U2.3\n", "", kNoRecord, 0},
      {"no command word as the dispatcher compares it", "\n,#node,N\n#NODE,N\n", "", kNoRecord, 0},
      {"records but no request", "#node,N\n#con,A,1\n", "", kNoRequest, 0},
      {"a report, then the warning", "#node\n#con,A,1\n", "", report + kNoRequest, 0},
      {"a request: no warning", "#list\n", "#netname\n", "", 0},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteFile(dir / "in.csv", c.log);
    WriteFile(dir / "out.csv", kOldOutput);
    RunResult run = RunConverter({"in.csv", "out.csv"}, dir.path());
    EXPECT_EQ(c.status, run.status) << c.name;
    EXPECT_EQ(kBanner + std::string(kConvert) + c.messages, run.out) << c.name;
    EXPECT_EQ(c.out, ReadFile(dir / "out.csv")) << c.name;
  }

  ScratchDir dir;
  WriteFile(dir / "in.csv", "#node,N\n");
  // After "file write error" (of the mark alone), still last.
  RunResult full = RunConverter({"--bom", "in.csv", "/dev/full"}, dir.path());
  EXPECT_EQ(2, full.status);
  EXPECT_EQ(std::string(kBanner) + "convert in.csv -> /dev/full\n" +
                "file write error.(file=/dev/full)\n" + kNoRequest,
            full.out);
  // Not after a failed read, nor for a run that does not read.
  RunResult unread = RunConverter({"/proc/self/mem", "out.csv"}, dir.path());
  EXPECT_EQ(std::string::npos, unread.out.find("Warning")) << unread.out;
  RunResult refused = RunConverter({"in.csv", "in.csv"}, dir.path());
  EXPECT_EQ(std::string::npos, refused.out.find("Warning")) << refused.out;
}

// The UTF-8 reading's warning of bytes read as U+FFFD: once, on the first
// line that needs it, before that line's reports.
TEST(Warnings, BytesReadAsReplacements) {
  ScratchDir dir;
  WriteFile(dir / "in.csv", "#node,N\n#con,R\x82\xa0" "1,1,R\x82\xa2" "1,1,R\x82\xa0" "1,1\n#all_list\n");
  RunResult run = RunConverter({"--utf8", "in.csv", "out.csv"}, dir.path());
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(std::string(kBanner) + kConvert +
                "CSV File Read Warning:bytes not UTF-8 read as U+FFFD  LINE=2  FILE=in.csv\n"
                "CSV File Read Error:port duplicate error.(#con)  SEL=E2  FILE=in.csv  "
                "SEL_DATA=1\n"
                "CSV File Read Error:port duplicate error.(#con)  SEL=G2  FILE=in.csv  "
                "SEL_DATA=1\n",
            run.out);
}

}  // namespace

namespace {

// A workbook with a sheet past a worksheet's limits fails the run as a
// write failure does: the sheet named, then the write failure, exit 2, the
// old output kept and no file of the workbook left.
TEST(Workbook, SheetPastItsLimitsFailsTheRun) {
  struct Case {
    const char* name;
    std::string log;
    std::string sheet;
    std::string earlier;  // a comparison's earlier log, if the run compares
  };
  std::string columns = "#list";
  for (int i = 0; i < 16384; ++i)
    columns += ",U";
  const std::vector<Case> cases = {
      {"a table of 16,385 columns", "#node,N\n#con,U,1\n" + columns + "\n", "list 3", ""},
      {"a cell of 32,768 characters",
       "#node,N\n#con," + std::string(32768, 'L') + ",1\n#all_list\n", "all_list 3", ""},
      {"a change list's net of 32,768 characters",
       "#node," + std::string(32768, 'N') + "\n#con,U,1\n", "changes", "#node,N\n#con,U,1\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    WriteFile(dir / "in.csv", c.log);
    WriteFile(dir / "out.xlsx", kOldOutput);
    std::vector<std::string> args = {"--format", "xlsx", "in.csv", "out.xlsx"};
    std::string first = "convert in.csv -> out.xlsx\n";
    std::string last;
    if (!c.earlier.empty()) {
      WriteFile(dir / "old.csv", c.earlier);
      args.insert(args.begin(), {"--compare", "old.csv"});
      first = "compare old.csv -> in.csv -> out.xlsx\n";
      last = "changes: 1 renamed, 0 moved, 0 added, 0 removed\n";
    }
    Folder before = FolderContents(dir.path());
    RunResult run = RunConverter(args, dir.path());
    EXPECT_EQ(2, run.status) << c.name;
    EXPECT_EQ(std::string(kBanner) + first + "sheet size error.(sheet=" + c.sheet +
                  ")\nfile write error.(file=out.xlsx)\n" + last,
              run.out)
        << c.name;
    EXPECT_EQ(before, FolderContents(dir.path())) << c.name;
  }
  // A character less fits.
  ScratchDir dir;
  WriteFile(dir / "in.csv", "#node,N\n#con," + std::string(32767, 'L') + ",1\n#all_list\n");
  RunResult run = RunConverter({"-q", "--format", "xlsx", "in.csv", "out.xlsx"}, dir.path());
  EXPECT_EQ(0, run.status);
  EXPECT_EQ("", run.out);
  const Folder after = FolderContents(dir.path());
  EXPECT_EQ(2u, after.size());
  EXPECT_EQ(0u, after.at("out.xlsx").find("PK\x03\x04")) << "a zip archive";
}

}  // namespace
