#include "index/name_table.h"

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "velmo/none.h"
#include "velmo/schar.h"

namespace {

// A record as the table expects one: its first field points to its name.
struct Record {
  velmo::sChar* name;
  explicit Record(const std::string& text) : name(new velmo::sChar(text.c_str())) {}
  ~Record() { delete name; }
  Record(const Record&) = delete;
  Record& operator=(const Record&) = delete;
};

void* Find(const NameTable_T& table, uint32_t scope, const std::string& name) {
  return table.Find(scope, name.data(), name.size());
}

// Every record added is found by its name in its scope, through many
// growths of the table and for any seed of the hash; names that differ in
// one byte, in case, by a prefix or a byte above 0x7F are different, and so
// is one name in two scopes.
TEST(NameTable, FindsEveryRecordInItsScope) {
  std::vector<std::string> names = {"R1", "r1", "R10", "R1 ", "U\x81\x60", "U\x81\x61", "a", ""};
  std::mt19937 random(3);
  for (int i = 0; i < 20000; ++i)
    names.push_back("P" + std::to_string(random()));
  for (uint64_t seed : {uint64_t{0x1236eb092265b1f7u}, uint64_t{0x0f1ca20c7311d8a5u}}) {
    NameTable_T table(seed);
    std::vector<std::unique_ptr<Record>> records;
    for (uint32_t scope : {0u, 5u}) {
      for (const std::string& name : names) {
        bool made;
        void* record = table.FindOrAdd(scope, name.data(), name.size(), [&] {
          records.push_back(std::make_unique<Record>(name));
          return records.back().get();
        }, &made);
        EXPECT_EQ(record, Find(table, scope, name));
      }
    }
    EXPECT_EQ(records.size(), table.Size());
    for (size_t i = 0; i < records.size(); ++i) {
      uint32_t scope = i < records.size() / 2 ? 0 : 5;
      EXPECT_EQ(records[i].get(), Find(table, scope, records[i]->name->Get()));
    }
    for (const char* absent : {"R", "R100", "U\x81", "p1", "aa"})
      EXPECT_EQ(velmo::NONE, Find(table, 0, absent)) << absent;
    EXPECT_EQ(velmo::NONE, Find(table, 1, "R1"));
  }
}

// Room made for many records at once, with records in the table and after
// it has grown as it filled: every record is still found, and so are those
// added after, up to the room made and past it.
TEST(NameTable, RoomMadeAtOnce) {
  NameTable_T table(0x5be1c07a3d2f9e41u);
  std::vector<std::unique_ptr<Record>> records;
  auto add = [&](const std::string& name) {
    bool made;
    table.FindOrAdd(7, name.data(), name.size(), [&] {
      records.push_back(std::make_unique<Record>(name));
      return records.back().get();
    }, &made);
  };
  for (int i = 0; i < 1000; ++i)
    add("R" + std::to_string(i));
  for (size_t room : {size_t{10}, size_t{5000}, size_t{5001}, size_t{20000}}) {
    table.Reserve(room);
    for (const auto& record : records)
      ASSERT_EQ(record.get(), Find(table, 7, record->name->Get())) << room;
    for (size_t i = records.size(); i < room; ++i)
      add("C" + std::to_string(i));
    for (const auto& record : records)
      ASSERT_EQ(record.get(), Find(table, 7, record->name->Get())) << room;
  }
  for (int i = 0; i < 30000; ++i)
    add("L" + std::to_string(i));
  for (const auto& record : records)
    ASSERT_EQ(record.get(), Find(table, 7, record->name->Get()));
  EXPECT_EQ(records.size(), table.Size());
  EXPECT_EQ(velmo::NONE, Find(table, 7, "R1000"));
}

// A record whose making adds others to the same table (as a new port opens
// a batch whose net joins the table) is still placed where it is found.
TEST(NameTable, MakingThatAddsToTheTable) {
  NameTable_T table(0x19ac27c6d8f16ae1u);
  std::vector<std::unique_ptr<Record>> records;
  auto add = [&](uint32_t scope, const std::string& name) {
    records.push_back(std::make_unique<Record>(name));
    Record* record = records.back().get();
    bool made;
    return table.FindOrAdd(scope, name.data(), name.size(), [record] { return record; }, &made);
  };
  for (int i = 0; i < 300; ++i) {
    std::string outer = "outer" + std::to_string(i);
    bool made;
    void* record = table.FindOrAdd(1, outer.data(), outer.size(), [&] {
      // Enough records to grow the table while the outer one is made.
      for (int j = 0; j < 40; ++j)
        add(2, outer + "/" + std::to_string(j));
      records.push_back(std::make_unique<Record>(outer));
      return records.back().get();
    }, &made);
    ASSERT_TRUE(made);
    ASSERT_EQ(record, Find(table, 1, outer));
  }
  for (const auto& record : records) {
    std::string name = record->name->Get();
    EXPECT_EQ(record.get(), Find(table, name.find('/') == std::string::npos ? 1 : 2, name));
  }
}

}  // namespace
