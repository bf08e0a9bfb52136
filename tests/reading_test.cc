// The two readings of a netlist log's bytes, the connected-module limit of
// the listing and the column names of read-error reports, through the real
// binary.

#include <map>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "tool_runner.h"

namespace {

const char kWarning[] =
    "CSV File Read Warning:bytes read as spaces (neither ASCII nor Shift-JIS; for UTF-8 use "
    "--utf8)  LINE=2  FILE=in.csv\n";
const char kShiftJisMark[] = ",\x81\x60";
const char kUtf8Mark[] = ",\xE3\x80\x9C";

struct Conversion {
  int status;
  std::string out;       // standard output
  std::string output;    // the output file
  Folder files;          // every file the run left
};

Conversion Convert(const std::string& log, std::vector<std::string> options) {
  ScratchDir dir;
  WriteFile(dir / "in.csv", log);
  options.push_back("in.csv");
  options.push_back("out.csv");
  RunResult run = RunConverter(options, dir.path());
  EXPECT_EQ("", run.err);
  return Conversion{run.status, run.out, ReadFile(dir / "out.csv"), FolderContents(dir.path())};
}

// A board whose names differ only in a character outside ASCII: micro C1
// and C1, R-omega-1 and R1.
const char kUtf8Board[] =
    "#node,VCC\n"
    "#con,\xC2\xB5" "C1,1,C1,1,R\xCE\xA9" "1,1,R1,1\n"
    "#node,GND\n"
    "#con,\xC2\xB5" "C1,2,C1,2\n"
    "#all_list\n";

TEST(Reading, Utf8NamesStayApart) {
  const std::string listing =
      "#module,C1\n,#port,1,VCC,R1.1,R\xCE\xA9" "1.1,\xC2\xB5" "C1.1\n"
      ",#port,2,GND,\xC2\xB5" "C1.2\n"
      "#module,R1\n,#port,1,VCC,C1.1,R\xCE\xA9" "1.1,\xC2\xB5" "C1.1\n"
      "#module,R\xCE\xA9" "1\n,#port,1,VCC,C1.1,R1.1,\xC2\xB5" "C1.1\n"
      "#module,\xC2\xB5" "C1\n,#port,1,VCC,C1.1,R1.1,R\xCE\xA9" "1.1\n"
      ",#port,2,GND,C1.2\n";
  const std::string convert = std::string(kBanner) + "convert in.csv -> out.csv\n";
  Conversion asked = Convert(kUtf8Board, {"--utf8"});
  EXPECT_EQ(0, asked.status);
  EXPECT_EQ(convert, asked.out);
  EXPECT_EQ(listing, asked.output);
  // A byte-order mark says the same without the option.
  Conversion marked = Convert(std::string("\xEF\xBB\xBF") + kUtf8Board, {});
  EXPECT_EQ(convert, marked.out);
  EXPECT_EQ(listing, marked.output);
}

// Read the default way, the names lose their characters and merge; one
// warning for the whole run says so and names the option.
TEST(Reading, DefaultReadingWarnsOnce) {
  Conversion run = Convert(kUtf8Board, {});
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(std::string(kBanner) + "convert in.csv -> out.csv\n" + kWarning +
                "CSV File Read Error:port duplicate error.(#con)  SEL=E2  FILE=in.csv  "
                "SEL_DATA=1\n"
                "CSV File Read Error:port duplicate error.(#con)  SEL=E4  FILE=in.csv  "
                "SEL_DATA=2\n",
            run.out);
  EXPECT_EQ("#module,C1\n,#port,1,VCC,R  1.1,R1.1\n,#port,2,GND,\n"
            "#module,R  1\n,#port,1,VCC,C1.1,R1.1\n"
            "#module,R1\n,#port,1,VCC,C1.1,R  1.1\n",
            run.output);
  // The warning is no bad item: --strict does not count it.
  Conversion strict = Convert("#node,VCC\n#con,U\xB1,1\n", {"--strict"});
  EXPECT_EQ(0, strict.status);
}

// Half-width katakana read the default way have a warning of their own;
// on a line that also loses another byte it comes first, and both come
// before the line's reports.
TEST(Reading, DefaultReadingWarnsOfHalfWidthKatakana) {
  const std::string log = "#node,N1\n#con,U1,1,\xFFR\xB1,2,U1,1\n#all_list\n";
  Conversion run = Convert(log, {});
  EXPECT_EQ(0, run.status);
  EXPECT_EQ(std::string(kBanner) + "convert in.csv -> out.csv\n"
                "CSV File Read Warning:half-width katakana read as spaces  LINE=2  FILE=in.csv\n"
                "CSV File Read Warning:bytes read as spaces (neither ASCII nor Shift-JIS; for "
                "UTF-8 use --utf8)  LINE=2  FILE=in.csv\n"
                "CSV File Read Error:port duplicate error.(#con)  SEL=G2  FILE=in.csv  "
                "SEL_DATA=1\n",
            run.out);
  const std::string listing = "#module,R\n,#port,2,N1,U1.1\n#module,U1\n,#port,1,N1,R.2\n";
  EXPECT_EQ(listing, run.output);
  EXPECT_EQ((Folder{{"in.csv", log}, {"out.csv", listing}}), run.files);
}

// A net of seven modules: each port line has six others to show.
TEST(Reading, MaxEntries) {
  std::string log = "#node,N\n#con";
  for (int i = 1; i <= 7; ++i)
    log += ",M" + std::to_string(i) + ",1";
  log += "\n#all_list\n";
  auto firstLine = [](const std::string& output) {
    size_t start = output.find('\n') + 1;
    return output.substr(start, output.find('\n', start) - start);
  };
  struct Case {
    std::vector<std::string> options;
    std::string line;
  };
  const std::string six = ",#port,1,N,M2.1,M3.1,M4.1,M5.1,M6.1,M7.1";
  const std::vector<Case> cases = {
      {{}, ",#port,1,N,M2.1,M3.1,M4.1,M5.1,M6.1" + std::string(kShiftJisMark)},
      {{"--max-entries", "0"}, six},
      {{"--max-entries=1"}, ",#port,1,N,M2.1" + std::string(kShiftJisMark)},
      {{"--max-entries", "5"}, ",#port,1,N,M2.1,M3.1,M4.1,M5.1,M6.1" + std::string(kShiftJisMark)},
      {{"--max-entries=6"}, six + kShiftJisMark},
      {{"--max-entries=0007"}, six},
      {{"--max-entries", "2147483647"}, six},
      {{"--utf8", "--max-entries", "6"}, six + kUtf8Mark},
  };
  for (const Case& c : cases) {
    Conversion run = Convert(log, c.options);
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(c.line, firstLine(run.output)) << c.line;
  }
}

TEST(Reading, MaxEntriesTakesACount) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--max-entries", "x", "in.csv", "out.csv"}, "--max-entries x"},
      {{"--max-entries=-1", "in.csv", "out.csv"}, "--max-entries=-1"},
      {{"--max-entries=", "in.csv", "out.csv"}, "--max-entries="},
      {{"--max-entries", "2147483648", "in.csv", "out.csv"}, "--max-entries 2147483648"},
      {{"--max-entries=1e3", "in.csv", "out.csv"}, "--max-entries=1e3"},
      {{"in.csv", "out.csv", "--max-entries"}, "--max-entries"},
  };
  for (const auto& c : cases) {
    ScratchDir dir;
    WriteFile(dir / "in.csv", "#node,N\n#con,A,1\n#all_list\n");
    RunResult run = RunConverter(c.first, dir.path());
    EXPECT_EQ(1, run.status) << c.second;
    EXPECT_EQ(std::string(kBanner) + "option value error.(option=" + c.second + ")\n" + kUsage,
              run.out);
    EXPECT_EQ((Folder{{"in.csv", "#node,N\n#con,A,1\n#all_list\n"}}),
              FolderContents(dir.path()));
  }
}

// Read-error reports name columns as a spreadsheet does, through a record
// of a million items.
TEST(Reading, ColumnNamesPastZ) {
  const std::vector<std::pair<int, const char*>> columns = {
      {25, "Z"}, {26, "AA"}, {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"},
      {1000000, "BDWGO"}};
  std::vector<std::string> items(1000001);
  items[0] = "#list";
  for (const auto& column : columns)
    items[static_cast<size_t>(column.first)] = "X" + std::to_string(column.first);
  std::string log;
  for (size_t i = 0; i < items.size(); ++i)
    log += (i == 0 ? "" : ",") + items[i];
  Conversion run = Convert(log + "\n", {});
  std::string reports;
  for (const auto& column : columns)
    reports += std::string("CSV File Read Error:module undefine.(#list)  SEL=") + column.second +
               "1  FILE=in.csv  SEL_DATA=X" + std::to_string(column.first) + "\n";
  EXPECT_EQ(std::string(kBanner) + "convert in.csv -> out.csv\n" + reports, run.out);
  EXPECT_EQ("#netname\n", run.output);
}

}  // namespace
