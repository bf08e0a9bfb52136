// ReadFirstItem reads the first present first item as the record reader
// reads it, without reading the rest of the stream.

#include "velmo/first_item.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "scratch_file.h"
#include "velmo/csv_inf.h"

namespace {

// A stream holding `bytes`, closed with the object. A scratch file of its
// own, not tmpfile(): the Windows C runtime makes those in the drive's root,
// where a test run in parallel with others may find no room for one.
class Stream {
 public:
  explicit Stream(const std::string& bytes) : scratch(bytes), file(fopen(scratch.path(), "rb")) {
    EXPECT_NE(nullptr, file) << scratch.path();
  }
  ~Stream() {
    if (file != nullptr)
      fclose(file);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;
  FILE* get() const { return file; }

 private:
  ScratchFile scratch;
  FILE* file;
};

// What the reader makes of `bytes`: the text of the first present first
// item, "<none>" when no record has one, and "<other>" when it is longer
// than ReadFirstItem keeps or holds a byte above 0x7F.
std::string AsTheReaderReadsIt(const std::string& bytes, bool utf8) {
  Stream stream(bytes);
  if (stream.get() == nullptr)
    return "<no stream>";
  velmo::ReadOptions options;
  options.messages = nullptr;
  options.stream = stream.get();
  options.utf8 = utf8;
  velmo::CsvInf_T csv("in.csv", options);
  while (csv.ReadRecord() != -1) {
    if (csv.ItemCount() <= 0 || csv.GetItem(0) == velmo::NONE)
      continue;
    std::string item(csv.GetItem(0), csv.ItemLength(0));
    if (item.size() > velmo::FirstItem_T::kMostBytes)
      return "<other>";
    for (char c : item) {
      if (static_cast<unsigned char>(c) >= 0x80)
        return "<other>";
    }
    return item;
  }
  return "<none>";
}

std::string AsFirstItem(const std::string& bytes, bool utf8) {
  Stream stream(bytes);
  if (stream.get() == nullptr)
    return "<no stream>";
  velmo::FirstItem_T item = velmo::ReadFirstItem(stream.get(), utf8);
  switch (item.kind) {
    case velmo::FirstItem_T::kNone:
      return "<none>";
    case velmo::FirstItem_T::kOther:
      return "<other>";
    case velmo::FirstItem_T::kFailed:
      return "<failed>";
    case velmo::FirstItem_T::kShort:
      return std::string(item.text, item.length);
  }
  return "?";
}

TEST(ReadFirstItem, ReadsAsTheReaderDoes) {
  struct Case {
    const char* name;
    std::string bytes;
    bool utf8;
    std::string item;
  };
  const std::vector<Case> cases = {
      {"plain", "#node,N\n", false, "#node"},
      {"blank lines and an absent first item first", "\n \t\n,#node\n#con,A,1\n", false, "#con"},
      {"only absent first items", ",#node\n,\n\"\",x\n", false, "<none>"},
      {"empty", "", false, "<none>"},
      {"blanks and quotes around", "  \" #list \" ,U1\n", false, "#list"},
      {"inner blanks kept", "#no de,N\n", false, "#no de"},
      {"doubled quote inside quotes", "\"\"\"#node\"\n", false, "\"#node"},
      {"quote closes mid-item", "ab\"cd\"ef\n", false, "ab cd ef"},
      {"CR dropped", "#no\rde\r\n", false, "#node"},
      {"0x1A ends the input", "\x1A#node\n", false, "<none>"},
      {"0x1A ends the item", "#node\x1A,x\n", false, "#node"},
      {"control bytes are blanks", "\x01#node\x7F\x02,N\n", false, "#node"},
      {"a no-break space in UTF-8 read as blanks", "#node\xC2\xA0,N\n", false, "#node"},
      {"the same read as UTF-8", "#node\xC2\xA0,N\n", true, "<other>"},
      {"a byte-order mark selects UTF-8", "\xEF\xBB\xBF#node\xC2\xA0,N\n", false, "<other>"},
      {"a byte-order mark is no part of the item", "\xEF\xBB\xBF#node,N\n", false, "#node"},
      {"a Shift-JIS pair is text", "#node\x82\xA0\n", false, "<other>"},
      {"a lone lead byte is a blank", "#node\x82,N\n", false, "#node"},
      {"a lead byte before a CR and a comma", "#node\x82\r,N\n", false, "#node"},
      {"16 bytes are kept", "0123456789abcdef,x\n", false, "0123456789abcdef"},
      {"17 are not", "0123456789abcdefg,x\n", false, "<other>"},
      {"trailing blanks of any number", "#node" + std::string(100, ' ') + ",x\n", false, "#node"},
      {"an unclosed quote runs to the line's end", "\"#node,x\n", false, "#node,x"},
      {"no line end", "#all_list", false, "#all_list"},
      {"UTF-16, little-endian", std::string("\xFF\xFE \0#\0n\0o\0d\0e\0,\0", 16), false, "#node"},
      {"UTF-16, big-endian", std::string("\xFE\xFF\0\r\0\n\0#\0c\0o\0n", 14), false, "#con"},
      {"UTF-16 beyond ASCII", std::string("\xFF\xFE#\0\xA9\x03", 6), false, "<other>"},
      {"a UTF-16 mark later is no mark", "a\n\xFF\xFE#node", false, "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.item, AsFirstItem(c.bytes, c.utf8)) << c.name;
    EXPECT_EQ(AsTheReaderReadsIt(c.bytes, c.utf8), AsFirstItem(c.bytes, c.utf8)) << c.name;
  }
}

// Random texts made of the bytes that matter to the split and the
// cleaning, in both readings: the two always agree.
TEST(ReadFirstItem, AgreesWithTheReaderOnRandomTexts) {
  const std::string alphabet[] = {",", "\"", " ", "\t", "\n", "\r", "\x1A", "#", "node", "a",
                                  "\x82", "\xA0", "\x40", "\xE0", "\xEF\xBB\xBF", "\xC2",
                                  std::string(1, '\0'), "\x7F", "0123456789", "\xFF\xFE",
                                  "\xFE\xFF", "\xD8"};
  std::mt19937 random(7);
  for (int round = 0; round < 5000; ++round) {
    std::string bytes;
    const int pieces = static_cast<int>(random() % 12);
    for (int i = 0; i < pieces; ++i)
      bytes += alphabet[random() % (sizeof alphabet / sizeof alphabet[0])];
    for (bool utf8 : {false, true}) {
      ASSERT_EQ(AsTheReaderReadsIt(bytes, utf8), AsFirstItem(bytes, utf8))
          << "round " << round << (utf8 ? " (UTF-8)" : "");
    }
  }
}

// Only the start is read: the stream stands just past the item's end.
TEST(ReadFirstItem, StopsAtTheItem) {
  std::string bytes = "#node,N\n";
  bytes += std::string(1 << 20, 'x');
  Stream stream(bytes);
  ASSERT_NE(nullptr, stream.get());
  velmo::FirstItem_T item = velmo::ReadFirstItem(stream.get(), false);
  EXPECT_EQ(velmo::FirstItem_T::kShort, item.kind);
  EXPECT_LE(ftell(stream.get()), 4096);
}

}  // namespace
