/*
 * Checks the linked list MEM_FP through its cursor and its key header. A caller fills the
 * MemHeader_T it gave the list with a name or number and an element pointer, and Find, Insert and
 * Append take their input from there. On a list that holds elements, these calls leave the cursor
 * on the one they reached, and the next Find starts from it, so many tests place the cursor first.
 * Elements belong to the caller: Delete and Clear drop nodes, while NamedList destroys whatever
 * its list still holds at the end.
 */
#include "velmo/mem_fp.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "named.h"
#include "velmo/none.h"
#include "velmo/schar.h"

using velmo::MEM_FP;
using velmo::MemHeader_T;
using velmo::MemNode_T;
using velmo::NONE;
using velmo::sChar;

namespace {

// With no nodes there is no element to compare with, so Find answers -1 and leaves no cursor.
// Delete and Clear must do nothing here, and the list must still take an Insert afterwards.
TEST(MEM_FP, EmptyList) {
  NamedList l;
  EXPECT_EQ(-1, l.Find("a"));
  EXPECT_TRUE(l.list.Node() == NONE);
  EXPECT_TRUE(l.list.First() == NONE);
  EXPECT_TRUE(l.list.Next() == NONE);
  l.list.Delete();
  l.list.Clear();
  EXPECT_TRUE(l.list.Node() == NONE);
  l.Insert("a");
  EXPECT_EQ("a", l.Current());
  EXPECT_EQ("a", l.Names());
  EXPECT_TRUE(l.list.NextNode() == NONE);
}

struct FindCase {
  const char* contents;  // inserted in this order
  const char* from;      // current element before the search ("-": none)
  const char* key;
  // The key's place relative to the element the search stopped at: 0 equal, 1 after it, -1 before
  // it.
  int result;
  const char* current;   // current element after it
};

// A missing key stops the walk at the first element past its place, so the answer depends on the
// start. In "b d f", "c" from the head stops at "d" with -1; from "f" the walk passes "d" and
// stops at "b" with 1.
TEST(MEM_FP, FindWalksOneWayFromTheCursor) {
  const std::vector<FindCase> cases = {
      {"d", "d", "d", 0, "d"},
      {"d", "d", "e", 1, "d"},
      {"d", "d", "a", -1, "d"},
      {"d", "-", "e", 1, "d"},
      // From the head (no cursor).
      {"b d f", "-", "a", -1, "b"},
      {"b d f", "-", "b", 0, "b"},
      {"b d f", "-", "c", -1, "d"},
      {"b d f", "-", "f", 0, "f"},
      {"b d f", "-", "g", 1, "f"},
      // From the tail: the walk goes toward the head.
      {"b d f", "f", "c", 1, "b"},
      {"b d f", "f", "a", -1, "b"},
      {"b d f", "f", "g", 1, "f"},
      {"b d f", "f", "d", 0, "d"},
      // From the middle, either way.
      {"b d f", "d", "e", -1, "f"},
      {"b d f", "d", "c", 1, "b"},
      {"b d f", "d", "d", 0, "d"},
      {"b d f", "b", "e", -1, "f"},
  };
  for (const FindCase& c : cases) {
    NamedList l;
    l.InsertAll(c.contents);
    // InsertAll leaves the cursor on the last name inserted, so the start has to be set after it.
    l.Select(c.from);
    EXPECT_EQ(c.result, l.Find(c.key)) << c.contents << " from " << c.from << " key " << c.key;
    EXPECT_EQ(c.current, l.Current()) << c.contents << " from " << c.from << " key " << c.key;
  }
}

TEST(MEM_FP, FindAfterAWalkRanPastTheTailStartsAtTheHead) {
  NamedList l;
  for (const char* name : {"b", "d", "f"})
    l.Insert(name);
  // The loop ends once Next has dropped the cursor, which is the state the search below starts in.
  for (l.list.First(); l.list.Node() != NONE; l.list.Next()) {
  }
  EXPECT_TRUE(l.list.Next() == NONE);
  EXPECT_EQ(-1, l.Find("a"));
  EXPECT_EQ("b", l.Current());
  l.list.SetCursor(NONE);
  EXPECT_EQ(-1, l.Find("e"));
  EXPECT_EQ("f", l.Current());
  // The same present key twice: found where the first search stopped.
  EXPECT_EQ(0, l.Find("d"));
  EXPECT_EQ(0, l.Find("d"));
  EXPECT_EQ("d", l.Current());
}

TEST(MEM_FP, InsertKeepsOrderWithoutDuplicates) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"a", "a b d f"}, {"c", "b c d f"}, {"e", "b d e f"}, {"g", "b d f g"}};
  for (const auto& c : cases) {
    for (const char* from : {"-", "b", "d", "f"}) {
      NamedList l;
      for (const char* name : {"d", "b", "f"})
        l.Insert(name);
      // Insert has to find the same place whichever side of it the cursor starts on.
      l.Select(from);
      Named* stored = l.Insert(c.first);
      EXPECT_STREQ(c.first, stored->name->Get());
      EXPECT_EQ(c.first, l.Current()) << "from " << from;
      EXPECT_EQ(c.second, l.Names()) << "from " << from;
    }
  }
}

TEST(MEM_FP, InsertOfAPresentKeyReturnsTheStoredElement) {
  NamedList l;
  Named* d = l.Insert("d");
  l.Insert("b");
  l.Insert("f");
  // Lives on the stack, so the list must not store it: NamedList would delete it at the end.
  Named other("d");
  l.key.name = "d";
  l.key.data = &other;
  EXPECT_EQ(d, l.list.Insert());
  EXPECT_EQ("d", l.Current());
  EXPECT_EQ(d, l.list.Data());
  EXPECT_EQ("b d f", l.Names());
  // The header still points to the refused element, so a caller detects a duplicate by comparing
  // Insert's result with its own pointer, as NamedList::Insert does.
  EXPECT_EQ(&other, l.key.data);
}

// Append neither sorts nor looks for an equal name, so the second "d" stays.
TEST(MEM_FP, AppendKeepsArrivalOrder) {
  NamedList l;
  for (const char* name : {"d", "b", "d", "a"})
    l.Append(name);
  EXPECT_EQ("d b d a", l.Names());
  EXPECT_EQ("a", l.Current());
}

// Appends between deletes: each node goes after the tail there is then,
// linked both ways (the deletes read both links), and a list emptied by
// deletes takes appends again and sorts.
TEST(MEM_FP, AppendAfterDeletesLinksAtTheTail) {
  NamedList l;
  auto remove = [&l](const char* name) {
    l.Select(name);
    // Fetched before Delete, which frees the node and moves the cursor to another element.
    Named* element = static_cast<Named*>(l.list.Data());
    l.list.Delete();
    delete element;
  };
  for (const char* name : {"c", "a", "b"})
    l.Append(name);
  // The order goes c a b, c a, c a d, c d, c d e: one delete takes the tail, the other a middle
  // node.
  remove("b");
  l.Append("d");
  remove("a");
  l.Append("e");
  EXPECT_EQ("c d e", l.Names());
  EXPECT_EQ("e", l.Current());
  remove("d");
  EXPECT_EQ("c e", l.Names());
  remove("e");
  remove("c");
  EXPECT_EQ("", l.Names());
  for (const char* name : {"g", "f", "a"})
    l.Append(name);
  l.list.Sort();
  EXPECT_EQ("a f g", l.Names());
}

// An element stored at the place its owner found: before the head, between
// two, after the tail (NONE) and into an empty list. The list stays in
// order, so a search finds every element; an index it had is dropped, and
// the next search builds it again over the new node.
TEST(MEM_FP, InsertBeforeThePlaceFound) {
  struct Case {
    const char* contents;
    int before;  // the node's position, or -1 for NONE
    const char* name;
    const char* after;
  };
  const std::vector<Case> cases = {
      {"", -1, "c", "c"},         {"b d f", 0, "a", "a b d f"}, {"b d f", 1, "c", "b c d f"},
      {"b d f", 2, "e", "b d e f"}, {"b d f", -1, "g", "b d f g"},
  };
  for (MEM_FP::Indexing indexing : {MEM_FP::kIndexNever, MEM_FP::kIndexAlways}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.contents) + " + " + c.name);
      NamedList l(indexing);
      l.InsertAll(c.contents);
      EXPECT_EQ(std::string(c.contents).empty() ? -1 : 0, l.Find("b"));  // builds the index
      MemNode_T* next = c.before < 0 ? NONE : l.At(c.before);
      Named* element = new Named(c.name);
      // The place comes from `next`, so no key name is set for the insertion.
      l.key.data = element;
      EXPECT_EQ(element, l.list.InsertBefore(next));
      EXPECT_EQ(c.name, l.Current());
      EXPECT_TRUE(l.list.IsOrdered());
      EXPECT_EQ(c.after, l.Names());
      EXPECT_EQ(l.Size(), l.list.Count());
      for (const char* name : {"a", "b", "c", "d", "e", "f", "g"}) {
        // The names are single letters, so finding the letter in the text means the element is
        // present.
        const bool present = std::string(c.after).find(name) != std::string::npos;
        EXPECT_EQ(present, l.Find(name) == 0) << name;
      }
      // Linked both ways: a walk from the tail meets the same nodes.
      std::string backwards;
      // Each name is put in front of those already met, so a walk over the prev links yields the
      // forward order.
      for (MemNode_T* node = l.At(l.Size() - 1); node != NONE; node = node->prev)
        backwards = NamedList::Name(node) + (backwards.empty() ? "" : " ") + backwards;
      EXPECT_EQ(c.after, backwards);
    }
  }
}

#ifndef NDEBUG
// "e" belongs between "d" and "f", so both the head and the tail are wrong places. The death
// statements run in a child process, so this list never holds the stack element.
TEST(MEM_FPDeathTest, InsertBeforeOutOfPlace) {
  NamedList l;
  l.InsertAll("b d f");
  Named element("e");
  l.key.data = &element;
  EXPECT_DEATH(l.list.InsertBefore(l.At(0)), "Before");
  EXPECT_DEATH(l.list.InsertBefore(NONE), "Before");
}
#endif

// The following element becomes current; deleting the tail falls back to the one before it.
TEST(MEM_FP, DeleteMovesTheCursor) {
  struct Case {
    const char* contents;
    const char* deleted;
    const char* after;
    const char* current;
  };
  const std::vector<Case> cases = {
      {"b d f", "b", "d f", "d"},
      {"b d f", "d", "b f", "f"},
      {"b d f", "f", "b d", "d"},
      {"b", "b", "", "-"},
  };
  for (const Case& c : cases) {
    NamedList l;
    l.InsertAll(c.contents);
    l.Select(c.deleted);
    Named* element = static_cast<Named*>(l.list.Data());
    l.list.Delete();
    delete element;
    EXPECT_EQ(c.after, l.Names()) << c.deleted;
    EXPECT_EQ(c.current, l.Current()) << c.deleted;
    if (std::string(c.after).empty()) {
      EXPECT_TRUE(l.list.First() == NONE);
    }
  }
}

// Next neither stays on the tail nor wraps round to the head.
TEST(MEM_FP, NextPastTheTailLeavesNoCursor) {
  NamedList l;
  l.Insert("a");
  l.Insert("b");
  l.list.First();
  EXPECT_EQ("b", NamedList::Name(l.list.Next()));
  EXPECT_TRUE(l.list.Next() == NONE);
  EXPECT_TRUE(l.list.Node() == NONE);
  EXPECT_TRUE(l.list.Next() == NONE);
}

TEST(MEM_FP, CursorAccess) {
  NamedList l;
  l.Insert("a");
  l.Insert("b");
  MemNode_T* head = l.list.First();
  EXPECT_EQ("b", NamedList::Name(l.list.NextNode()));
  EXPECT_EQ(head, l.list.Node());
  l.list.Next();
  Named replacement("z");
  void* old = l.list.Data();
  l.list.SetData(&replacement);
  EXPECT_EQ(&replacement, l.list.Data());
  // The stored element goes back before the list ends, since NamedList deletes what its nodes hold
  // and `replacement` is on the stack.
  l.list.SetData(old);
  l.list.SetCursor(head);
  EXPECT_EQ("a", l.Current());
}

TEST(MEM_FP, ClearLeavesTheElementsAlive) {
  MemHeader_T key;
  // Declared outside the block so that the elements outlive the list, which ends while still
  // holding "a".
  std::vector<std::unique_ptr<Named>> elements;
  {
    MEM_FP list(&key);
    for (const char* name : {"c", "a", "b"}) {
      elements.emplace_back(new Named(name));
      key.name = name;
      key.data = elements.back().get();
      list.Insert();
    }
    list.Clear();
    EXPECT_TRUE(list.First() == NONE);
    EXPECT_TRUE(list.Node() == NONE);
    // The list can be filled again after a Clear.
    key.name = "a";
    key.data = elements[1].get();
    list.Insert();
    EXPECT_EQ(elements[1].get(), list.First()->data);
  }
  for (const auto& element : elements)
    EXPECT_TRUE(element->name->Get() != NONE);
}

// As a signed char \x82 is negative and would sort first; as unsigned it comes last. A prefix
// precedes the longer name, and the second "a" is not stored.
TEST(MEM_FP, NameOrderIsUnsignedByteOrder) {
  NamedList l;
  for (const char* name : {"ab", "\x82\xA0x", "b", "a", "B", "Z", "1", "a"})
    l.Insert(name);
  EXPECT_EQ("1 B Z a ab b \x82\xA0x", l.Names());
}

struct Numbered {
  int32_t number;
};

TEST(MEM_FP, NumberOrdering) {
  MemHeader_T key;
  MEM_FP list(&key, 0);
  // The list keeps pointers into this vector, so it must not grow after the first Insert.
  std::vector<Numbered> elements = {{5}, {-3}, {10}, {0}, {5}};
  for (Numbered& element : elements) {
    key.number = element.number;
    key.data = &element;
    list.Insert();
  }
  std::vector<int32_t> order;
  for (list.First(); list.Node() != NONE; list.Next())
    order.push_back(static_cast<Numbered*>(list.Data())->number);
  EXPECT_EQ((std::vector<int32_t>{-3, 0, 5, 10}), order);
  key.number = 7;
  // The loop above left no cursor, so the search runs from the head past -3, 0 and 5 and stops at
  // 10, which 7 precedes.
  EXPECT_EQ(-1, list.Find());
  EXPECT_EQ(10, static_cast<Numbered*>(list.Data())->number);
  key.number = 0;
  EXPECT_EQ(0, list.Find());
  EXPECT_EQ(0, static_cast<Numbered*>(list.Data())->number);
  // The third node holds the first 5; the later element with the same number was not stored.
  EXPECT_EQ(&elements[0], list.First()->next->next->data);
}

// The sign has the same sense as Find's result: "b", a prefix of "bc", gives -1, and the longer
// "bcd" gives 1.
TEST(CompareName, ResultsFollowTheKeysPlace) {
  Named element("bc");
  MemHeader_T key;
  const std::vector<std::pair<const char*, int>> cases = {
      {"bc", 0}, {"bd", 1}, {"bcd", 1}, {"b", -1}, {"bb", -1}, {"Bc", -1}, {"\x82", 1}};
  for (const auto& c : cases) {
    key.name = c.first;
    EXPECT_EQ(c.second, velmo::CompareName(&key, &element)) << c.first;
  }
}

}  // namespace
