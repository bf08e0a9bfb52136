#include "line_buffer.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "velmo/schar.h"

namespace {

TEST(LineBuffer_T, FieldsQuotedOnlyWhenNeeded) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"U1", "U1"},
      {"", ""},
      {"a b", "a b"},
      {"/USB&HDMI,WiFi", "\"/USB&HDMI,WiFi\""},
      {"a\"b", "\"a\"\"b\""},
      {"\"", "\"\"\"\""},
      {"\"x,\"", "\"\"\"x,\"\"\""},
      {"\x82\xA0", "\x82\xA0"},
  };
  for (const auto& c : cases) {
    LineBuffer_T line;
    line.AddField(c.first);
    EXPECT_EQ(c.second, std::string(line.Get())) << c.first;
  }
}

TEST(LineBuffer_T, CompositeFieldIsQuotedAsAWhole) {
  const std::vector<std::vector<const char*>> cases = {
      {"J2", "1", "J2.1"},
      {"J,2", "a\"b", "\"J,2.a\"\"b\""},
      {"J2", "a,b", "\"J2.a,b\""},
  };
  for (const auto& c : cases) {
    LineBuffer_T line;
    line.AddField(c[0], '.', c[1]);
    EXPECT_EQ(c[2], std::string(line.Get()));
  }
}

TEST(LineBuffer_T, GrowsAndClears) {
  LineBuffer_T line;
  std::string expected;
  for (int i = 0; i < 10000; ++i) {
    line.Add("abc|");
    expected += "abc|";
  }
  EXPECT_EQ(expected.size(), line.Length());
  EXPECT_EQ(expected, line.Get());
  line.Clear();
  EXPECT_TRUE(line.Empty());
  EXPECT_STREQ("", line.Get());
  line.Add("xy", 1);
  EXPECT_STREQ("x", line.Get());
}

// Room made ahead is used in place: the text stays where it is while the
// bytes reserved are added, and grows past them as needed.
TEST(LineBuffer_T, ReserveMakesRoomAhead) {
  LineBuffer_T line;
  line.Add("ab", 2);
  line.Reserve(5000);
  const char* text = line.Get();
  std::string expected = "ab";
  for (int i = 0; i < 1000; ++i) {
    line.Add("12345", 5);
    expected += "12345";
  }
  EXPECT_EQ(text, line.Get());
  for (int i = 0; i < 1000; ++i) {
    line.Add("6789", 4);
    expected += "6789";
  }
  EXPECT_EQ(expected, line.Get());
}

// The measure of a model's name (word-padded) is that of any text: its
// length, or SIZE_MAX when it holds a comma or a quote, wherever they are.
TEST(LineBuffer_T, PaddedNamesMeasureAsOtherTexts) {
  for (size_t length = 0; length <= 20; ++length) {
    std::vector<std::string> names = {std::string(length, 'n')};
    for (size_t at = 0; at < length; ++at) {
      for (char special : {',', '"'}) {
        std::string name(length, 'n');
        name[at] = special;
        names.push_back(name);
      }
    }
    for (const std::string& name : names) {
      velmo::sChar padded(name.c_str());
      EXPECT_EQ(PlainLength(name.c_str()), PaddedPlainLength(padded.Get())) << name;
    }
  }
  EXPECT_EQ(size_t{3}, PaddedPlainLength(velmo::sChar("a\x82\xA0").Get()));
}

// A writer makes room for its pieces once, however full the buffer is,
// and the text ends where the writer left off, not at the room it asked for.
TEST(LineBuffer_T, WriterAppendsPieces) {
  LineBuffer_T line;
  std::string expected;
  const std::string longPiece(40, 'x');
  for (int i = 0; i < 3000; ++i) {
    LineBuffer_T::Writer_T writer(&line, 2 + longPiece.size() + 10);
    writer.Add(',');
    writer.Add(longPiece.data(), static_cast<size_t>(i % 41));
    writer.Add("ab", 2);
    expected += ',' + longPiece.substr(0, static_cast<size_t>(i % 41)) + "ab";
  }
  line.Add("|", 1);
  expected += '|';
  EXPECT_EQ(expected.size(), line.Length());
  EXPECT_EQ(expected, line.Get());
}

}  // namespace
