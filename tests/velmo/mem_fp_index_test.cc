// The indexed search against the plain walk: the same random sequences of
// operations on a list that always searches its index, one that never does,
// and one with the default threshold, comparing every result and every
// current node.

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "named.h"
#include "velmo/mem_fp.h"
#include "velmo/none.h"
#include "velmo/schar.h"

using velmo::MEM_FP;
using velmo::MemHeader_T;
using velmo::MemNode_T;
using velmo::NONE;
using velmo::sChar;

namespace {

// Runs `steps` random operations with keys drawn from `names` distinct
// values; `sorted` draws the inserted keys mostly in ascending order.
void RunDifferential(uint32_t seed, int steps, int names, bool sorted) {
  std::mt19937 random(seed);
  NamedList walk(MEM_FP::kIndexNever);
  NamedList index(MEM_FP::kIndexAlways);
  NamedList mixed(MEM_FP::kIndexLong);
  NamedList* subjects[] = {&walk, &index, &mixed};
  int ascending = 0;
  // Short names, the empty name, and long names that share their first
  // eight bytes or more (so the index must fall back to the full
  // comparison), in one order.
  auto keyName = [&](int k) {
    if (k < 0)
      return std::string();
    char text[48];
    switch (k % 4) {
      case 0:
        snprintf(text, sizeof text, "k%05d", k);
        break;
      case 1:
        snprintf(text, sizeof text, "/clocking/pll/%05d", k);
        break;
      case 2:
        snprintf(text, sizeof text, "/clocking/pll%05d", k);
        break;
      default:
        snprintf(text, sizeof text, "/clock%03d", k % 1000);
        break;
    }
    return std::string(text);
  };

  for (int step = 0; step < steps; ++step) {
    int op = static_cast<int>(random() % 100);
    std::string trace = "seed " + std::to_string(seed) + " step " + std::to_string(step);
    if (op < 35) {
      std::string name = keyName(sorted && random() % 4 != 0 ? ascending++ % names
                                                             : static_cast<int>(random() % names) - 1);
      std::vector<std::string> results;
      for (NamedList* s : subjects) {
        Named* stored = s->Insert(name);
        results.push_back(std::string(stored->name->Get()) + "@" + s->Current());
      }
      EXPECT_EQ(results[0], results[1]) << trace << " insert " << name;
      EXPECT_EQ(results[0], results[2]) << trace << " insert " << name;
    } else if (op < 70) {
      std::string name = keyName(static_cast<int>(random() % (names + 2)) - 1);
      std::vector<std::string> results;
      for (NamedList* s : subjects) {
        int r = s->Find(name);
        results.push_back(std::to_string(r) + "@" + s->Current());
      }
      EXPECT_EQ(results[0], results[1]) << trace << " find " << name;
      EXPECT_EQ(results[0], results[2]) << trace << " find " << name;
    } else if (op < 80) {
      int position = static_cast<int>(random() % (walk.Size() + 2));
      for (NamedList* s : subjects)
        s->list.SetCursor(s->At(position));
    } else if (op < 86) {
      for (NamedList* s : subjects)
        s->list.First();
    } else if (op < 93) {
      for (NamedList* s : subjects)
        s->list.Next();
    } else if (op < 99) {
      for (NamedList* s : subjects) {
        Named* element = s->list.Node() == NONE ? nullptr : static_cast<Named*>(s->list.Data());
        s->list.Delete();
        delete element;
      }
    } else {
      for (NamedList* s : subjects) {
        s->DeleteAll();
        s->list.Clear();
      }
    }
    EXPECT_EQ(walk.Current(), index.Current()) << trace;
    EXPECT_EQ(walk.Current(), mixed.Current()) << trace;
    if (step % 64 == 0) {
      EXPECT_EQ(walk.Names(), index.Names()) << trace;
      EXPECT_EQ(walk.Names(), mixed.Names()) << trace;
    }
    if (testing::Test::HasFailure())
      return;
  }
  EXPECT_EQ(walk.Names(), index.Names());
}

TEST(MEM_FP_Index, MatchesTheWalkOnRandomOperations) {
  for (uint32_t seed = 1; seed <= 40; ++seed)
    RunDifferential(seed, 3000, seed % 2 ? 50 : 400, false);
}

TEST(MEM_FP_Index, MatchesTheWalkOnMostlySortedInserts) {
  for (uint32_t seed = 100; seed <= 110; ++seed)
    RunDifferential(seed, 3000, 1000, true);
}

TEST(MEM_FP_Index, AppendAfterInsertFallsBackToTheWalk) {
  // Lists are filled one way only; a list that is appended to after all is
  // no longer searched through its index, and answers as the walk does.
  NamedList walk(MEM_FP::kIndexNever);
  NamedList index(MEM_FP::kIndexAlways);
  for (NamedList* s : {&walk, &index}) {
    s->InsertAll("b d f");
    s->Append("a");
  }
  for (const char* name : {"d", "c", "a", "g"}) {
    for (bool fromHead : {false, true}) {
      walk.key.name = name;
      index.key.name = name;
      if (fromHead) {
        walk.list.SetCursor(NONE);
        index.list.SetCursor(NONE);
      }
      EXPECT_EQ(walk.list.Find(), index.list.Find()) << name;
      EXPECT_EQ(walk.Current(), index.Current()) << name;
    }
  }
  EXPECT_EQ("b d f a", index.Names());
}

// Sort() gives the order Insert keeps, however the elements arrived: a list
// appended to in random order, sorted, appended to again and sorted again
// (short lists and long ones), against one filled through Insert. After
// each sort the list answers every search as the inserted one does, its
// cursor where it was.
TEST(MEM_FP_Index, SortGivesTheInsertOrder) {
  for (int size : {0, 1, 2, 5, 16, 17, 40, 3000}) {
    SCOPED_TRACE(size);
    std::mt19937 random(static_cast<uint32_t>(size));
    std::vector<std::string> names;
    for (int i = 0; i < size; ++i)
      names.push_back((i % 3 ? "/sheet/pin" : "P") + std::to_string(random() % 100000) + "_" +
                      std::to_string(i));
    std::shuffle(names.begin(), names.end(), random);
    NamedList sorted;
    NamedList inserted;
    size_t half = names.size() / 2;
    for (size_t round = 0; round < 2; ++round) {
      for (size_t i = round == 0 ? 0 : half; i < (round == 0 ? half : names.size()); ++i) {
        sorted.Append(names[i]);
        inserted.Insert(names[i]);
      }
      bool appended = round == 0 ? half > 0 : names.size() > half;
      EXPECT_EQ(!appended, sorted.list.IsOrdered());
      velmo::MemNode_T* cursor = sorted.At(static_cast<int>(half / 2));
      sorted.list.SetCursor(cursor);
      sorted.list.Sort();
      EXPECT_TRUE(sorted.list.IsOrdered());
      EXPECT_EQ(cursor, sorted.list.Node());
      ASSERT_EQ(inserted.Names(), sorted.Names());
      EXPECT_EQ(inserted.list.Count(), sorted.list.Count());
    }
    for (const std::string& name : {std::string("P5"), names.empty() ? "x" : names[0], std::string("zz")}) {
      sorted.list.SetCursor(velmo::NONE);
      inserted.list.SetCursor(velmo::NONE);
      EXPECT_EQ(inserted.Find(name), sorted.Find(name)) << name;
      EXPECT_EQ(inserted.Current(), sorted.Current()) << name;
    }
  }
}

}  // namespace
