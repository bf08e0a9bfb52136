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

// One list and the elements it holds, owned here.
class Subject {
 public:
  explicit Subject(int32_t threshold) : list(&key) { list.SetIndexThreshold(threshold); }
  ~Subject() { DeleteAll(); }

  void DeleteAll() {
    for (list.First(); list.Node() != NONE; list.Next())
      delete static_cast<Named*>(list.Data());
  }

  std::string Current() const {
    MemNode_T* node = list.Node();
    return node == NONE ? "-" : static_cast<Named*>(node->data)->name->Get();
  }

  // The node at `position` in list order (NONE past the end), found by a
  // walk that puts the cursor back.
  MemNode_T* At(int position) {
    MemNode_T* saved = list.Node();
    MemNode_T* node = list.First();
    for (int i = 0; i < position && node != NONE; ++i)
      node = list.Next();
    list.SetCursor(saved);
    return node;
  }

  int Size() {
    MemNode_T* saved = list.Node();
    int size = 0;
    for (list.First(); list.Node() != NONE; list.Next())
      ++size;
    list.SetCursor(saved);
    return size;
  }

  std::string Contents() {
    MemNode_T* saved = list.Node();
    std::string names;
    for (list.First(); list.Node() != NONE; list.Next())
      names += std::string(static_cast<Named*>(list.Data())->name->Get()) + " ";
    list.SetCursor(saved);
    return names;
  }

  MemHeader_T key;
  MEM_FP list;
};

// Runs `steps` random operations with keys drawn from `names` distinct
// values; `sorted` draws the inserted keys mostly in ascending order.
void RunDifferential(uint32_t seed, int steps, int names, bool sorted) {
  std::mt19937 random(seed);
  Subject walk(INT32_MAX);
  Subject index(0);
  Subject mixed(MEM_FP::kIndexThreshold);
  Subject* subjects[] = {&walk, &index, &mixed};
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
      for (Subject* s : subjects) {
        Named* element = new Named(name.c_str());
        s->key.name = element->name->Get();
        s->key.data = element;
        Named* stored = static_cast<Named*>(s->list.Insert());
        if (stored != element)
          delete element;
        results.push_back(std::string(stored->name->Get()) + "@" + s->Current());
      }
      EXPECT_EQ(results[0], results[1]) << trace << " insert " << name;
      EXPECT_EQ(results[0], results[2]) << trace << " insert " << name;
    } else if (op < 70) {
      std::string name = keyName(static_cast<int>(random() % (names + 2)) - 1);
      std::vector<std::string> results;
      for (Subject* s : subjects) {
        s->key.name = name.c_str();
        int r = s->list.Find();
        results.push_back(std::to_string(r) + "@" + s->Current());
      }
      EXPECT_EQ(results[0], results[1]) << trace << " find " << name;
      EXPECT_EQ(results[0], results[2]) << trace << " find " << name;
    } else if (op < 80) {
      int position = static_cast<int>(random() % (walk.Size() + 2));
      for (Subject* s : subjects)
        s->list.SetCursor(s->At(position));
    } else if (op < 86) {
      for (Subject* s : subjects)
        s->list.First();
    } else if (op < 93) {
      for (Subject* s : subjects)
        s->list.Next();
    } else if (op < 99) {
      for (Subject* s : subjects) {
        Named* element = s->list.Node() == NONE ? nullptr : static_cast<Named*>(s->list.Data());
        s->list.Delete();
        delete element;
      }
    } else {
      for (Subject* s : subjects) {
        s->DeleteAll();
        s->list.Clear();
      }
    }
    EXPECT_EQ(walk.Current(), index.Current()) << trace;
    EXPECT_EQ(walk.Current(), mixed.Current()) << trace;
    if (step % 64 == 0) {
      EXPECT_EQ(walk.Contents(), index.Contents()) << trace;
      EXPECT_EQ(walk.Contents(), mixed.Contents()) << trace;
    }
    if (testing::Test::HasFailure())
      return;
  }
  EXPECT_EQ(walk.Contents(), index.Contents());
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
  Subject walk(INT32_MAX);
  Subject index(0);
  for (Subject* s : {&walk, &index}) {
    for (const char* name : {"b", "d", "f"}) {
      s->key.name = name;
      s->key.data = new Named(name);
      s->list.Insert();
    }
    s->key.data = new Named("a");
    s->list.Append();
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
  EXPECT_EQ("b d f a ", index.Contents());
}

// Milestones: the head first, then nodes strictly in list order, at most as
// many as asked for; more than the head when the list keeps an index and
// room is asked for its top two levels, only the head when it keeps none;
// the cursor stays where it was. (How evenly they split the list depends on
// the treap's shape, which its address-drawn priorities make differ from run
// to run, so it is not asserted.)
TEST(MEM_FP_Index, MilestonesSplitTheListInOrder) {
  struct Case {
    int32_t threshold;
    int size;
    int32_t most;
    int32_t expected;  // -1: two at least, `most` at the most
  };
  const Case cases[] = {
      {0, 0, 16, 0},          {0, 1, 16, 1},     {0, 5000, 0, 0},
      {0, 5000, 1, 1},        {0, 5000, 16, -1}, {0, 5000, 4, -1},
      {INT32_MAX, 5000, 16, 1}, {8, 7, 16, 1},   {8, 5000, 64, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "threshold " << c.threshold << " size " << c.size
                                    << " most " << c.most);
    Subject s(c.threshold);
    std::mt19937 random(static_cast<uint32_t>(c.size));
    for (int i = 0; i < c.size; ++i) {
      std::string name = "N" + std::to_string(random() % 1000000);
      s.key.name = name.c_str();
      s.key.data = new Named(name.c_str());
      if (s.list.Insert() != s.key.data)
        delete static_cast<Named*>(s.key.data);
    }
    s.key.name = "N5";
    s.list.Find();  // searches, so a long list builds its index
    MemNode_T* cursor = s.list.Node();

    std::vector<MemNode_T*> nodes(static_cast<size_t>(std::max(c.most, 1)));
    int32_t count = s.list.Milestones(nodes.data(), c.most);
    EXPECT_EQ(cursor, s.list.Node());
    if (c.expected >= 0) {
      EXPECT_EQ(c.expected, count);
    } else {
      EXPECT_GT(count, 1);
      EXPECT_LE(count, c.most);
    }
    if (count == 0)
      continue;
    EXPECT_EQ(s.At(0), nodes[0]);
    // Walking the list meets every milestone, in the order given.
    size_t next = 1;
    for (MemNode_T* node = s.At(0); node != NONE; node = node->next) {
      if (next < static_cast<size_t>(count) && node == nodes[next])
        ++next;
    }
    EXPECT_EQ(static_cast<size_t>(count), next) << "a milestone out of order or not in the list";
  }
}

}  // namespace
