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

#ifndef NDEBUG
// A writer checks each piece against the room it made.
TEST(LineBuffer_TDeathTest, WriterChecksItsRoom) {
  LineBuffer_T line;
  EXPECT_DEATH(
      {
        LineBuffer_T::Writer_T writer(&line, 3);
        writer.Add("abc", 3);
        writer.Add('d');
      },
      "limit");
}
#endif

}  // namespace
