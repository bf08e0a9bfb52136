#include "velmo/csv_inf.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "gtest/gtest.h"
#include "scratch_file.h"
#include "velmo/none.h"

using velmo::CsvInf_T;
using velmo::NONE;

namespace {

// An item that is NONE, in the tables below (no item can hold a control
// byte, so this never collides with a real one).
const char kNone[] = "\x01";

using Record = std::vector<std::string>;

using TempFile = ScratchFile;

Record Items(const CsvInf_T& csv) {
  Record record;
  for (int32_t i = 0; i < csv.ItemCount(); ++i) {
    const char* item = csv.GetItem(i);
    record.push_back(item == NONE ? kNone : item);
  }
  return record;
}

// Every record of a file with these bytes, up to the end of the input;
// `messages`, when given, gets what the reader printed.
std::vector<Record> ReadAll(const std::string& bytes, bool utf8 = false,
                            std::string* messages = nullptr) {
  TempFile file(bytes);
  velmo::ReadOptions options;
  options.utf8 = utf8;
  testing::internal::CaptureStdout();
  std::vector<Record> records;
  {
    CsvInf_T csv(file.path(), options);
    EXPECT_EQ(0, csv.IsOpenError());
    while (csv.ReadRecord() == 0)
      records.push_back(Items(csv));
    EXPECT_EQ(0, csv.ReportCount());
  }
  std::string printed = testing::internal::GetCapturedStdout();
  if (messages != nullptr)
    *messages = printed;
  return records;
}

struct ReaderCase {
  const char* name;
  std::string bytes;
  std::vector<Record> records;
};

TEST(CsvInf_T, ReadsRecords) {
  const std::vector<ReaderCase> cases = {
      {"empty file", "", {{}}},
      {"final LF gives one more empty record", "a,b\n", {{"a", "b"}, {}}},
      {"last line without LF", "a,b", {{"a", "b"}}},
      {"blank and control bytes only", " \t\r\x01\x7F \n", {{}, {}}},
      {"empty items", "a,,b\na,\n,", {{"a", kNone, "b"}, {"a", kNone}, {kNone, kNone}}},
      {"blanks around items", "  #node ,  N1  ", {{"#node", "N1"}}},
      {"quoted comma", "\"x,y\",z", {{"x,y", "z"}}},
      {"doubled quote", "\"a\"\"b\",\"\"\"\"", {{"a\"b", "\""}}},
      {"only quotes or blanks in quotes", "\"\",\"  \",x", {{kNone, kNone, "x"}}},
      {"blanks inside quotes trimmed", "\" a \",b", {{"a", "b"}}},
      {"quoted part mid-item", "ab\"cd\"ef", {{"ab cd ef"}}},
      {"unclosed quote runs to the end", "a,\"b,c", {{"a", "b,c"}}},
      {"stray quote starts quoting", "ab\"c,d", {{"ab c,d"}}},
      {"tabs", "a\tb,\tc\t", {{"a b", "c"}}},
      {"CR dropped anywhere", "ab\rcd\r\n", {{"abcd"}, {}}},
      {"0x1A ends the input", "a\nb\x1A" "c\nd\n", {{"a"}, {"b"}}},
      {"0x1A first", "\x1A#node,x\n", {{}}},
      {"NUL reads as a space", std::string("a\0b,c\0", 6), {{"a b", "c"}}},
      {"Shift-JIS pair kept", "x\x82\xA0y,\x82\x80", {{"x\x82\xA0y", "\x82\x80"}}},
      {"lone lead byte before a comma", "a\x82,b", {{"a", "b"}}},
      {"lead byte at the line end", "a\x82\nb", {{"a"}, {"b"}}},
      {"half-width katakana", "a\xB1" "b", {{"a b"}}},
      {"0xF0 is no lead byte", "a\xF0\x40", {{"a @"}}},
      {"lead byte before a quote", "\xE0\"a,b\"", {{"a,b"}}},
      {"pair whose second byte is a backslash", "\x95\x5C,z", {{"\x95\x5C", "z"}}},
      {"pair before a control byte", "A\x82\xA0\x01" "B", {{"A\x82\xA0 B"}}},
      {"byte-order mark later in a line", "a\n\xEF\xBB\xBF" "b", {{"a"}, {"\xEF\xBB b"}}},
  };
  for (const ReaderCase& c : cases)
    EXPECT_EQ(c.records, ReadAll(c.bytes)) << c.name;
}

// Whether each line held a quote, the one way an item can hold a comma or
// a quote; told anew for every line.
TEST(CsvInf_T, TellsWhetherALineHadAQuote) {
  TempFile file("a,b\n\"a,b\",c\nx\nab\"\n\x82\"y\n \n");
  const std::vector<bool> expected = {false, true, false, true, true, false, false};
  CsvInf_T csv(file.path());
  std::vector<bool> hadQuote;
  while (csv.ReadRecord() == 0)
    hadQuote.push_back(csv.HadQuote());
  EXPECT_EQ(expected, hadQuote);
}

// The messages of a reader, its files' names left out.
std::string WithoutFiles(const std::string& messages) {
  std::string kept;
  for (size_t at = 0; at < messages.size();) {
    size_t end = messages.find('\n', at);
    end = end == std::string::npos ? messages.size() : end + 1;
    const std::string line = messages.substr(at, end - at);
    const size_t file = line.find("  FILE=");
    kept += file == std::string::npos ? line : line.substr(0, file) + "\n";
    at = end;
  }
  return kept;
}

// UTF-8 reading: well-formed sequences pass whole wherever they stand;
// each maximal ill-formed subpart becomes one U+FFFD, with a warning for
// the first line it happens on; nothing above 0x7F is ever a comma, a quote
// or a blank.
TEST(CsvInf_T, ReadsUtf8) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  const std::vector<ReaderCase> cases = {
      {"two, three and four bytes", "\xC2\xB5" "C1,\xE2\x82\xAC,\xF0\x9F\x98\x80",
       {{"\xC2\xB5" "C1", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}}},
      {"at the ends of items and lines", " \xCE\xA9 ,R\xCE\xA9\n\xE2\x82\xAC",
       {{"\xCE\xA9", "R\xCE\xA9"}, {"\xE2\x82\xAC"}}},
      {"inside quotes and next to them", "\"\xE2\x82\xAC,\xC2\xB5\"\xCE\xA9,\"a\"\"\xC2\xB5\"",
       {{"\xE2\x82\xAC,\xC2\xB5 \xCE\xA9", "a\"\xC2\xB5"}}},
      {"no-break space is no blank", "\xC2\xA0" "a\xC2\xA0", {{"\xC2\xA0" "a\xC2\xA0"}}},
      {"stray continuation bytes", "a\x80" "b\x80\xBF" "c", {{"a" + r + "b" + r + r + "c"}}},
      {"truncated before a comma and at the end", "\xE2\x82,x\xF0\x9F\x98",
       {{r, "x" + r}}},
      {"maximal subparts", "a\xF1\x80\x80\xE1\x80\xC2" "b",
       {{"a" + r + r + r + "b"}}},
      {"overlong forms", "\xC0\xAF,\xE0\x80\xAF,\xF0\x80\x80\xAF",
       {{r + r, r + r + r, r + r + r + r}}},
      {"surrogates and past U+10FFFF", "\xED\xA0\x80,\xF4\x90\x80\x80,\xF5",
       {{r + r + r, r + r + r + r, r}}},
      {"lead bytes of other lengths", "\xC2\xE2\x82\xAC", {{r + "\xE2\x82\xAC"}}},
      {"two Shift-JIS names made one", "\x93\xFC" "1,\x97\xCD" "1", {{r + r + "1", r + r + "1"}}},
      {"a line made longer by its repair", std::string(3000, '\xFF') + ",z",
       {{[&r] {
           std::string all;
           for (int i = 0; i < 3000; ++i)
             all += r;
           return all;
         }(),
         "z"}}},
      {"control bytes still read as spaces", "a\x01\xC2\xB5\t,\x7F" "b", {{"a \xC2\xB5", "b"}}},
      {"byte-order mark later in the file", "a\n\xEF\xBB\xBF" "b", {{"a"}, {"\xEF\xBB\xBF" "b"}}},
  };
  for (const ReaderCase& c : cases) {
    std::string messages;
    std::vector<Record> records = ReadAll(c.bytes, true, &messages);
    EXPECT_EQ(c.records, records) << c.name;
    bool replaced = false;
    for (const Record& record : records) {
      for (const std::string& item : record)
        replaced = replaced || item.find(r) != std::string::npos;
    }
    EXPECT_EQ(replaced ? "CSV File Read Warning:bytes not UTF-8 read as U+FFFD  LINE=1\n" : "",
              WithoutFiles(messages))
        << c.name;
  }
}

// The warning of bytes read as U+FFFD comes once, before the reports of
// the first line where the UTF-8 reading replaces bytes, and is no report
// itself.
TEST(CsvInf_T, WarnsOnceOfBytesReadAsReplacements) {
  TempFile file("a\xC2\xB5\nb\n\x82\xA0,x\n\xFF\n");
  testing::internal::CaptureStdout();
  {
    velmo::ReadOptions options;
    options.utf8 = true;
    CsvInf_T csv(file.path(), options);
    while (csv.ReadRecord() == 0) {
      if (csv.LineNo() == 3)
        csv.Error("m", 1);
    }
    EXPECT_EQ(1, csv.ReportCount());
  }
  EXPECT_EQ(std::string("CSV File Read Warning:bytes not UTF-8 read as U+FFFD  LINE=3  FILE=") +
                file.path() + "\nCSV File Read Error:m  SEL=B3  FILE=" + file.path() +
                "  SEL_DATA=x\n",
            testing::internal::GetCapturedStdout());
}

// A UTF-16 text after its byte-order mark is read as the UTF-8 it turns
// into, in either byte order: characters of every length, surrogate pairs,
// a lone surrogate and an odd last byte as U+FFFD; no byte of a unit is a
// line end, a CR, the end, a comma or a quote, and U+FEFF after the mark is
// a character. Its U+FFFD are the decoding's: no warning.
TEST(CsvInf_T, ReadsUtf16) {
  const std::string r = "\xEF\xBF\xBD";
  // Units, each in big-endian order; the bytes are made in both orders.
  struct Case {
    const char* name;
    std::vector<uint16_t> units;
    bool oddLastByte;
    std::vector<Record> records;
  };
  const std::vector<Case> cases = {
      {"ASCII, CR LF and a comma", {'a', ',', 'b', '\r', '\n', 'c'}, false, {{"a", "b"}, {"c"}}},
      {"two and three bytes", {0xB5, 'C', '1', ',', 0x20AC}, false, {{"\xC2\xB5" "C1", "\xE2\x82\xAC"}}},
      {"a surrogate pair", {0xD83D, 0xDE00}, false, {{"\xF0\x9F\x98\x80"}}},
      {"lone surrogates", {'a', 0xD800, 'b', 0xDC00, 'c', 0xD800}, false,
       {{"a" + r + "b" + r + "c" + r}}},
      {"an odd last byte", {'a'}, true, {{"a" + r}}},
      {"units holding 0A, 0D, 1A, 2C and 22 bytes", {0x0A41, 0x410D, 0x1A42, 0x2C43, 0x2244},
       false, {{"\xE0\xA9\x81\xE4\x84\x8D\xE1\xA9\x82\xE2\xB1\x83\xE2\x89\x84"}}},
      {"U+001A ends the input", {'a', '\n', 0x1A, 'b'}, false, {{"a"}, {}}},
      {"a quoted comma", {'"', 'x', ',', 'y', '"'}, false, {{"x,y"}}},
      {"U+FEFF after the mark", {0xFEFF, 'a'}, false, {{"\xEF\xBB\xBF" "a"}}},
      {"the mark alone", {}, false, {{}}},
  };
  for (const Case& c : cases) {
    for (bool big : {false, true}) {
      std::string bytes = big ? "\xFE\xFF" : "\xFF\xFE";
      for (uint16_t unit : c.units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += big ? std::string{high, low} : std::string{low, high};
      }
      if (c.oddLastByte)
        bytes += 'z';
      std::string messages;
      EXPECT_EQ(c.records, ReadAll(bytes, false, &messages)) << c.name << (big ? " (BE)" : " (LE)");
      EXPECT_EQ("", messages) << c.name;
    }
  }
}

// The mark counts only as the file's first two bytes, and selects UTF-8
// for the output's mark too.
TEST(CsvInf_T, Utf16MarkOnlyAtTheStart) {
  // Later, FF FE are two bytes that read as blanks.
  EXPECT_EQ((std::vector<Record>{{"a"}, {"b"}}), ReadAll("a\n\xFF\xFE" "b"));
  TempFile file(std::string("\xFF\xFEz\0", 4));
  CsvInf_T csv(file.path());
  ASSERT_EQ(0, csv.ReadRecord());
  EXPECT_TRUE(csv.ReadsUtf8());
  EXPECT_STREQ("z", csv.GetItem(0));
}

// A byte-order mark as the first three bytes selects UTF-8 reading, with
// or without asking, and is not part of the first item.
TEST(CsvInf_T, ByteOrderMarkSelectsUtf8) {
  const std::string bytes = "\xEF\xBB\xBF#node,\xC2\xB5" "C1\n#con,\x80\n";
  const std::vector<Record> records = {
      {"#node", "\xC2\xB5" "C1"}, {"#con", "\xEF\xBF\xBD"}, {}};
  for (bool utf8 : {false, true}) {
    std::string messages;
    EXPECT_EQ(records, ReadAll(bytes, utf8, &messages)) << utf8;
    EXPECT_EQ("CSV File Read Warning:bytes not UTF-8 read as U+FFFD  LINE=2\n",
              WithoutFiles(messages));
  }
  TempFile file(bytes);
  CsvInf_T csv(file.path());
  EXPECT_FALSE(csv.ReadsUtf8());
  ASSERT_EQ(0, csv.ReadRecord());
  EXPECT_TRUE(csv.ReadsUtf8());
  EXPECT_EQ((std::vector<Record>{{}}), ReadAll("\xEF\xBB\xBF"));
}

// The two warnings of the default reading, as WithoutFiles() shows them.
std::string Katakana(int line) {
  return "CSV File Read Warning:half-width katakana read as spaces  LINE=" + std::to_string(line) +
         "\n";
}
std::string Spaces(int line) {
  return "CSV File Read Warning:bytes read as spaces (neither ASCII nor Shift-JIS; for UTF-8 use "
         "--utf8)  LINE=" + std::to_string(line) + "\n";
}

// The default reading warns of half-width katakana (0xA1-0xDF, no part of
// a pair) read as spaces at the first line that is not well-formed UTF-8,
// and of any other byte 0x80-0xFF read as a space at the first line that
// loses one, a well-formed UTF-8 line's bytes 0xA1-0xDF included. Each
// comes once a run, the katakana one first on a line that earns both. The
// line is judged as read, whatever the split has made of it by then.
TEST(CsvInf_T, WarnsOnceOfBytesReadAsSpaces) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string messages;
  };
  const std::vector<Case> cases = {
      {"katakana alone", "#con,\xB1\xB2,1\n", Katakana(1)},
      {"other bytes alone", "#con,\x80\xFF\xA0,1\n", Spaces(1)},
      {"control bytes, tabs and pairs lose nothing", "a\t\x01\x7F\n\x82\xA0\n", ""},
      {"both on one line, other byte first", "a\n\xFF\xB1\n", Katakana(2) + Spaces(2)},
      {"both on one line, katakana first", "\xB1\xFF\n", Katakana(1) + Spaces(1)},
      {"each on its own line", "a\xB1\nb\n\xFF\n", Katakana(1) + Spaces(3)},
      {"other bytes on the earlier line", "\xFF\n\xB1\n", Spaces(1) + Katakana(2)},
      {"each once a run", "\xB1\n\xB2\n\xFF\n\xFE\xB3\n", Katakana(1) + Spaces(3)},
      {"UTF-8 line: C2 and B5 are other bytes", "#con,\xC2\xB5" "C1,1\n\xB1\n",
       Spaces(1) + Katakana(2)},
      {"UTF-8 line judged across a kept pair", "\xE3\x82\xA2\n", Spaces(1)},
      {"UTF-8 line judged past a byte already lost", "\xC3\xA9\n", Spaces(1)},
      {"UTF-8 line judged past doubled quotes", "\"a\"\"b\"\xE3\x82\xA2,\"x\"\xC2\xB5\n",
       Spaces(1)},
      {"ill formed only before bytes the split made spaces", "\xB1 \xC2\xB5\n\xFF\n",
       Katakana(1) + Spaces(2)},
      {"Shift-JIS pair before a katakana byte", "\x82\xA0\xB1\n", Katakana(1)},
      {"katakana byte as a pair's second byte", "\x83\xB1\n\xFF\x83\xB1\n", Spaces(2)},
      {"katakana byte after a pair of one", "\x83\xB1\xB1\n", Katakana(1)},
      {"katakana byte after a NUL", std::string("\xC2\xB5\0\xB1\n", 5), Katakana(1)},
      {"UTF-8 sequence cut by a CR", "\xC2\r\xB5\n", Spaces(1)},
      {"katakana byte after a CR", "a\r\xB1\n", Katakana(1)},
  };
  for (const Case& c : cases) {
    std::string messages;
    ReadAll(c.bytes, false, &messages);
    EXPECT_EQ(c.messages, WithoutFiles(messages)) << c.name;
  }
  // Every byte 0x80-0xFF alone (before a comma, which closes no pair).
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    std::string messages;
    ReadAll(std::string("a") + static_cast<char>(byte) + ",", false, &messages);
    EXPECT_EQ(byte >= 0xA1 && byte <= 0xDF ? Katakana(1) : Spaces(1), WithoutFiles(messages))
        << std::hex << byte;
  }
}

// Both warnings come before the reports of their line, and are no reports
// themselves.
TEST(CsvInf_T, WarningsOfSpacesComeBeforeTheLinesReports) {
  TempFile file("a\n\xFF\xB1,x\n");
  testing::internal::CaptureStdout();
  {
    CsvInf_T csv(file.path());
    while (csv.ReadRecord() == 0) {
      if (csv.LineNo() == 2)
        csv.Error("m", 1);
    }
    EXPECT_EQ(1, csv.ReportCount());
  }
  const std::string where = std::string("  FILE=") + file.path();
  EXPECT_EQ("CSV File Read Warning:half-width katakana read as spaces  LINE=2" + where +
                "\nCSV File Read Warning:bytes read as spaces (neither ASCII nor Shift-JIS; for "
                "UTF-8 use --utf8)  LINE=2" + where +
                "\nCSV File Read Error:m  SEL=B2" + where + "  SEL_DATA=x\n",
            testing::internal::GetCapturedStdout());
}

TEST(CsvInf_T, ColumnNamesAsASpreadsheetGivesThem) {
  const std::vector<std::pair<int32_t, const char*>> cases = {
      {0, "A"},        {25, "Z"},        {26, "AA"},       {51, "AZ"},
      {52, "BA"},      {701, "ZZ"},      {702, "AAA"},     {18277, "ZZZ"},
      {18278, "AAAA"}, {1000000, "BDWGO"}, {INT32_MAX, "FXSHRXX"}, {-1, "?"},
  };
  for (const auto& c : cases) {
    char name[velmo::kColumnNameSize];
    EXPECT_STREQ(c.second, velmo::ColumnName(c.first, name)) << c.first;
  }
}

TEST(CsvInf_T, LongLineIsOneRecord) {
  std::string line;
  Record expected;
  while (line.size() < 5000) {
    std::string item = "item" + std::to_string(expected.size());
    expected.push_back(item);
    line += item + ",";
  }
  line += "last";
  expected.push_back("last");
  EXPECT_EQ(std::vector<Record>{expected}, ReadAll(line));
}

// Lines are looked at a block of bytes at a time: what stands on either
// side of a block's edge (a pair cut by it, a comma, a cleaned byte, a
// quote, a UTF-8 sequence) reads as anywhere else.
TEST(CsvInf_T, ReadsAlikeAtEveryPlaceOfALine) {
  struct Case {
    const char* name;
    std::string part;      // after the run of "a"
    std::string expected;  // the first item after the run
    bool utf8;
  };
  const std::vector<Case> cases = {
      {"Shift-JIS pair", "\x82\xA0", "\x82\xA0", false},
      {"pair with a second byte below 0x80", "\x95\x5C", "\x95\x5C", false},
      {"control byte", "\x01" "b", " b", false},
      {"lone byte above 0x7F", "\xA0" "b", " b", false},
      {"quoted comma", "\"c,d\"", " c,d", false},
      {"blanks", "  ", "", false},
      {"UTF-8 sequence", "\xE2\x82\xAC", "\xE2\x82\xAC", true},
  };
  for (const Case& c : cases) {
    for (size_t run = 0; run < 40; ++run) {
      std::string item = std::string(run, 'a') + c.expected;
      while (!item.empty() && item.front() == ' ')
        item.erase(0, 1);
      while (!item.empty() && item.back() == ' ')
        item.pop_back();
      const std::vector<Record> expected = {{item.empty() ? kNone : item, "z"}, {"y"}};
      EXPECT_EQ(expected, ReadAll(std::string(run, 'a') + c.part + ",z\ny", c.utf8))
          << c.name << " after " << run << " bytes";
    }
  }
}

TEST(CsvInf_T, ManyDoubledQuotes) {
  const size_t pairs = 200000;
  std::string line = "\"";
  for (size_t i = 0; i < pairs; ++i)
    line += "\"\"";
  line += "\",x";
  EXPECT_EQ((std::vector<Record>{{std::string(pairs, '"'), "x"}}), ReadAll(line));
}

TEST(CsvInf_T, EndIsFinal) {
  TempFile file("a\n");
  CsvInf_T csv(file.path());
  EXPECT_EQ(-1, csv.ItemCount());
  EXPECT_TRUE(csv.GetItem(0) == NONE);
  EXPECT_EQ(0, csv.LineNo());
  EXPECT_EQ(0, csv.ReadRecord());
  EXPECT_EQ(1, csv.LineNo());
  EXPECT_STREQ("a", csv.GetItem(0));
  EXPECT_TRUE(csv.GetItem(1) == NONE);
  EXPECT_TRUE(csv.GetItem(-1) == NONE);
  EXPECT_EQ(0, csv.ReadRecord());
  EXPECT_EQ(0, csv.ItemCount());
  EXPECT_EQ(-1, csv.ReadRecord());
  // The last record was empty: nothing was discarded.
  EXPECT_EQ(0, csv.ItemCount());
  int32_t line = csv.LineNo();
  EXPECT_EQ(-1, csv.ReadRecord());
  EXPECT_EQ(-1, csv.ReadRecord());
  EXPECT_EQ(line, csv.LineNo());
  EXPECT_TRUE(csv.GetItem(0) == NONE);
}

// At the end the count is -1 after a record with items, and stays 0 after
// an empty one.
TEST(CsvInf_T, ItemCountAtTheEnd) {
  const std::vector<std::pair<std::string, int32_t>> cases = {
      {"a", -1}, {"a,b", -1}, {"a\n", 0}, {"", 0}, {"a\n  ", 0}, {"a\n\x1A" "b", 0}};
  for (const auto& c : cases) {
    TempFile file(c.first);
    CsvInf_T csv(file.path());
    while (csv.ReadRecord() == 0) {
    }
    EXPECT_EQ(c.second, csv.ItemCount()) << c.first;
    EXPECT_TRUE(csv.GetItem(0) == NONE) << c.first;
    EXPECT_EQ(-1, csv.ReadRecord());
    EXPECT_EQ(c.second, csv.ItemCount()) << c.first;
  }
}

TEST(CsvInf_T, ErrorReports) {
  TempFile file("a\nb\n#node,,x\n" + std::string(200, ',') + "\n");
  CsvInf_T csv(file.path());
  const std::string where = std::string("  FILE=") + file.path();
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(0, csv.ReadRecord());
  testing::internal::CaptureStdout();
  csv.Error("m", 0);
  csv.Error("m", 1);
  csv.Error("m", 2);
  csv.Error("m", 3);
  csv.Error("m", -1);
  ASSERT_EQ(0, csv.ReadRecord());
  csv.Error("m", 26);
  csv.Error("m", 190);
  csv.Error("m", 191);
  EXPECT_EQ(8, csv.ReportCount());
  EXPECT_EQ("CSV File Read Error:m  SEL=A3" + where + "  SEL_DATA=#node\n"
            "CSV File Read Error:m  SEL=B3" + where + "  SEL_DATA=NULL\n"
            "CSV File Read Error:m  SEL=C3" + where + "  SEL_DATA=x\n"
            "CSV File Read Error:m  SEL=D3" + where + "\n"
            "CSV File Read Error:m  SEL=?3" + where + "\n"
            "CSV File Read Error:m  SEL=AA4" + where + "  SEL_DATA=NULL\n"
            "CSV File Read Error:m  SEL=GI4" + where + "  SEL_DATA=NULL\n"
            "CSV File Read Error:m  SEL=GJ4" + where + "  SEL_DATA=NULL\n",
            testing::internal::GetCapturedStdout());
}

TEST(CsvInf_T, MissingFileOrFolderIsAnOpenError) {
  ScratchFolder folder;
  for (const std::string& path : {std::string("/nonexistent/x.csv"), folder.path()}) {
    EXPECT_EQ(-1, velmo::FileExists(path.c_str()));
    testing::internal::CaptureStdout();
    {
      CsvInf_T csv(path.c_str());
      EXPECT_EQ(1, csv.IsOpenError());
    }
    EXPECT_EQ("Csv File No Exist (File = " + path + ")\n\n",
              testing::internal::GetCapturedStdout());
  }
  EXPECT_EQ(-1, velmo::FileExists(NONE));
  TempFile file("x");
  EXPECT_EQ(0, velmo::FileExists(file.path()));
}

// A stream on a pipe that holds `bytes`, its writing end closed.
FILE* PipeHolding(const std::string& bytes) {
  int ends[2];
#if defined(_WIN32)
  if (_pipe(ends, 4096, _O_BINARY) != 0)
    return nullptr;
#else
  if (pipe(ends) != 0)
    return nullptr;
#endif
  const bool written = write(ends[1], bytes.data(), static_cast<unsigned>(bytes.size())) ==
                       static_cast<int>(bytes.size());
  close(ends[1]);
  if (!written) {
    close(ends[0]);
    return nullptr;
  }
  return fdopen(ends[0], "rb");
}

// The input's size is known for a regular file, whether the reader opened
// it or was handed it, and stays what it is as the file is read; for a pipe
// and where nothing is open it is 0. The records read are the same.
TEST(CsvInf_T, InputBytesOfAFileOnly) {
  const std::string bytes = "#node,N1\n#con,R1,1,R2,2\n";
  TempFile file(bytes);
  FILE* opened = fopen(file.path(), "rb");
  ASSERT_NE(nullptr, opened);
  FILE* piped = PipeHolding(bytes);
  ASSERT_NE(nullptr, piped);
  struct Case {
    const char* name;
    FILE* stream;
    uint64_t size;
  };
  for (const Case& c : {Case{"path", nullptr, bytes.size()}, Case{"stream", opened, bytes.size()},
                        Case{"pipe", piped, 0}}) {
    SCOPED_TRACE(c.name);
    velmo::ReadOptions options;
    options.stream = c.stream;
    CsvInf_T csv(file.path(), options);
    EXPECT_EQ(c.size, csv.InputBytes());
    std::vector<Record> records;
    while (csv.ReadRecord() == 0)
      records.push_back(Items(csv));
    EXPECT_EQ((std::vector<Record>{{"#node", "N1"}, {"#con", "R1", "1", "R2", "2"}, {}}), records);
    EXPECT_EQ(c.size, csv.InputBytes());
  }
  fclose(opened);
  fclose(piped);
  testing::internal::CaptureStdout();
  {
    CsvInf_T missing((std::string(file.path()) + ".absent").c_str());
    EXPECT_EQ(0u, missing.InputBytes());
  }
  testing::internal::GetCapturedStdout();
}

// No path (NONE) opens nothing, not even a stream handed over with it, and
// is shown as the reports show an absent item.
TEST(CsvInf_T, NoPathIsAnOpenError) {
  TempFile file("#node,N1\n");
  FILE* stream = fopen(file.path(), "rb");
  ASSERT_NE(nullptr, stream);
  velmo::ReadOptions withStream;
  withStream.stream = stream;
  for (const velmo::ReadOptions& options : {velmo::ReadOptions(), withStream}) {
    testing::internal::CaptureStdout();
    {
      CsvInf_T csv(NONE, options);
      EXPECT_EQ(1, csv.IsOpenError());
    }
    EXPECT_EQ("Csv File No Exist (File = NULL)\n\n", testing::internal::GetCapturedStdout());
  }
  // The stream is still the caller's, unread.
  EXPECT_EQ('#', fgetc(stream));
  fclose(stream);
}

}  // namespace
