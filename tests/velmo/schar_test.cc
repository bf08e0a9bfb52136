#include "velmo/schar.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "velmo/none.h"

using velmo::NONE;
using velmo::sChar;

namespace {

TEST(sChar, AbsentAndEmptyStayApart) {
  sChar absent(NONE);
  EXPECT_TRUE(absent.Get() == NONE);
  sChar empty("");
  ASSERT_TRUE(empty.Get() != NONE);
  EXPECT_STREQ("", empty.Get());
}

TEST(sChar, HoldsItsOwnCopy) {
  char text[] = "abc";
  sChar s(text);
  text[0] = 'x';
  EXPECT_STREQ("abc", s.Get());
  EXPECT_NE(text, s.Get());
}

TEST(sChar, SetReplacesOrClears) {
  sChar s("ab");
  s.Set("xyz");
  EXPECT_STREQ("xyz", s.Get());
  s.Set(NONE);
  EXPECT_TRUE(s.Get() == NONE);
  s.Set("");
  EXPECT_STREQ("", s.Get());
}

TEST(sChar, Add) {
  struct Case {
    const char* start;  // nullptr: an absent string
    const char* added;  // nullptr: NONE
    const char* result;  // nullptr: absent
  };
  const std::vector<Case> cases = {
      {"ab", "cd", "abcd"}, {nullptr, "cd", "cd"}, {"ab", "", "ab"},
      {"", "", ""},         {"ab", nullptr, "ab"}, {nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    sChar s(c.start ? c.start : static_cast<const char*>(NONE));
    s.Add(c.added ? c.added : static_cast<const char*>(NONE));
    if (c.result == nullptr)
      EXPECT_TRUE(s.Get() == NONE);
    else
      EXPECT_STREQ(c.result, s.Get()) << (c.start ? c.start : "(absent)");
  }
}

TEST(TrimRight, StripsSpacesAndLineFeedsKeepingOneLineFeed) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", ""},
      {"   ", ""},
      {"\n", "\n"},
      {"ab \n \n ", "ab\n"},
      {"ab  ", "ab"},
      {"ab\r\n", "ab\r\n"},
      {"ab\t ", "ab\t"},
      {"  ab", "  ab"},
      {" \n ", "\n"},
      {"ab\x82\xA0 ", "ab\x82\xA0"},
  };
  for (const auto& c : cases) {
    std::vector<char> buffer(c.first.begin(), c.first.end());
    buffer.push_back('\0');
    velmo::TrimRight(buffer.data());
    EXPECT_EQ(c.second, std::string(buffer.data())) << '"' << c.first << '"';
  }
}

TEST(TrimLeft, StripsLeadingSpacesOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"   ", ""},
      {"  a b  ", "a b  "},
      {"\ta", "\ta"},
      {"\na", "\na"},
      {"", ""},
      {"ab", "ab"},
  };
  for (const auto& c : cases) {
    std::vector<char> buffer(c.first.begin(), c.first.end());
    buffer.push_back('\0');
    velmo::TrimLeft(buffer.data());
    EXPECT_EQ(c.second, std::string(buffer.data())) << '"' << c.first << '"';
  }
}

TEST(CopyBytes, CopiesExactlyCountBytesNulsIncluded) {
  const char source[] = "ab\0cd";
  char destination[8] = "xxxxxxx";
  const char* after = velmo::CopyBytes(destination, source, 5);
  EXPECT_EQ(source + 5, after);
  EXPECT_EQ(0, memcmp(destination, "ab\0cdxx", 8));
}

TEST(CopyBytes, ZeroOrNegativeCountCopiesNothing) {
  const char source[] = "abc";
  for (int32_t count : {0, -1, -100}) {
    char destination[4] = "xyz";
    EXPECT_EQ(source, velmo::CopyBytes(destination, source, count));
    EXPECT_STREQ("xyz", destination);
  }
}

}  // namespace
