#include "name_index.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "velmo/none.h"
#include "velmo/schar.h"

namespace {

// A record as the index expects one: its first field points to its name.
struct Record {
  velmo::sChar* name;
  explicit Record(const std::string& text) : name(new velmo::sChar(text.c_str())) {}
  ~Record() { delete name; }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
};

// Every record added is found by its name, through many growths of the
// table; names that differ in one byte, in case, by a prefix or only in a
// byte above 0x7F are different; absent names give NONE.
TEST(NameIndex, FindsEveryAddedNameAndNothingElse) {
  std::vector<std::string> names = {"R1", "r1", "R10", "R1 ", "U\x81\x60", "U\x81\x61", "a"};
  std::mt19937 random(3);
  for (int i = 0; i < 20000; ++i)
    names.push_back("P" + std::to_string(random()));
  std::vector<std::unique_ptr<Record>> records;
  NameIndex_T index;
  for (const std::string& name : names) {
    if (index.Find(name.c_str()) != velmo::NONE)
      continue;  // a random name drawn twice
    records.push_back(std::make_unique<Record>(name));
    index.Add(records.back().get());
  }
  for (const auto& record : records)
    EXPECT_EQ(record.get(), index.Find(record->name->Get())) << record->name->Get();
  for (const char* absent : {"", "R", "R100", "U\x81", "P", "p1", "aa"})
    EXPECT_EQ(velmo::NONE, index.Find(absent)) << absent;
}

TEST(NameIndex, EqualNamesHashAlike) {
  std::string a = "/fpga3/ddr2/DQ12";
  std::string b = a;
  EXPECT_EQ(HashName(a.c_str()), HashName(b.c_str()));
  EXPECT_NE(HashName("/fpga3/ddr2/DQ12"), HashName("/fpga3/ddr2/DQ13"));
}

}  // namespace
