#include "velmo/schar.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "velmo/none.h"
#include "velmo/pool.h"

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

// Names of every length around the first word edges and around the edge
// between texts from the pool and from the heap (128 bytes with the
// terminator).
std::vector<std::string> NamesAroundEdges() {
  std::vector<std::string> names;
  for (size_t length = 0; length <= 137; length = length == 24 ? 119 : length + 1) {
    std::string name;
    for (size_t i = 0; i < length; ++i)
      name += static_cast<char>('a' + i % 26);
    names.push_back(name);
  }
  return names;
}

// Whether the text of `s` lies inside the object itself.
bool HeldInside(const sChar& s) {
  const uintptr_t object = reinterpret_cast<uintptr_t>(&s);
  const uintptr_t text = reinterpret_cast<uintptr_t>(s.Get());
  return text >= object && text < object + sizeof s;
}

TEST(sChar, TextsAreWordPadded) {
  // Each made every way a text is made: copied whole, copied by length,
  // into an owner's pool, replaced (from a short text and from a long one),
  // joined (from the empty text and from a part of it). A text of under
  // eight bytes is held in the object, a longer one is not.
  velmo::Pool_T pool;
  for (const std::string& name : NamesAroundEdges()) {
    sChar whole(name.c_str());
    sChar byLength(name.data(), name.size());
    sChar* pooled = velmo::New<sChar>(pool, &pool, name.data(), name.size());
    sChar replaced("x");
    replaced.Set(name.c_str());
    sChar replacedLong("a text longer than a word");
    replacedLong.Set(name.c_str());
    sChar joined("");
    joined.Add(name.c_str());
    sChar joinedParts(name.substr(0, name.size() / 2).c_str());
    joinedParts.Add(name.c_str() + name.size() / 2);
    for (const sChar* s :
         {&whole, &byLength, pooled, &replaced, &replacedLong, &joined, &joinedParts}) {
      const char* text = s->Get();
      EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(text) % 8) << name;
      EXPECT_EQ(name, text);
      for (size_t i = name.size(); i % 8 != 0 || i == name.size(); ++i)
        EXPECT_EQ('\0', text[i]) << name << " at " << i;
      EXPECT_EQ(name.size(), s->Padded().Length()) << name;
      EXPECT_EQ(name.size() <= sChar::kHeldBytes, HeldInside(*s)) << name;
    }
    velmo::Delete(pool, pooled);
  }
  // Every long text went back to the pool it came from.
  EXPECT_EQ(0u, pool.Live());
}

// Only an sChar hands out a padded text, and its text can only be read.
static_assert(!std::is_constructible<velmo::PaddedText_T, const char*>::value,
              "a padded text comes from an sChar alone");
static_assert(std::is_same<decltype(std::declval<const sChar&>().Get()), const char*>::value,
              "a name is read, never written, through Get");

#ifndef NDEBUG
TEST(sCharDeathTest, AnAbsentTextIsNotPadded) {
  sChar absent(NONE);
  EXPECT_DEATH(absent.Padded(), "NONE");
}
#endif

// The first eight bytes of `name`, zero past its end, most significant
// first.
uint64_t PrefixOf(const std::string& name) {
  uint64_t prefix = 0;
  for (size_t i = 0; i < 8; ++i)
    prefix = prefix << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0);
  return prefix;
}

// The word-at-a-time reading agrees with strcmp, with an exact comparison
// of bytes and with the names' first bytes, also on high bytes and at every
// word edge; so does the one comparison of names.
TEST(sChar, PaddedTextsCompareAsTheirBytes) {
  std::vector<std::string> names = NamesAroundEdges();
  for (std::string extra : {"abcdefgh\x80", "abcdefg\xFF", "abcdefgi", "b", "\x7F\x80", "\x80"})
    names.push_back(extra);
  for (const std::string& a : names) {
    sChar padded(a.c_str());
    EXPECT_EQ(PrefixOf(a), padded.Padded().Prefix()) << a;
    for (const std::string& b : names) {
      const int order = strcmp(a.c_str(), b.c_str());
      const int compared = velmo::CompareNames(a.c_str(), b.c_str());
      EXPECT_EQ(order < 0, compared < 0) << a << " against " << b;
      EXPECT_EQ(order == 0, compared == 0) << a << " against " << b;
      // The other name exactly sized, without a terminator: a read past it
      // is caught under the address sanitizer.
      std::vector<char> bytes(b.begin(), b.end());
      EXPECT_EQ(a == b, padded.Padded().Equals(bytes.data(), bytes.size()))
          << a << " against " << b;
    }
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
