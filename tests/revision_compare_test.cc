// The comparison of two revisions on models the record handlers build: which
// pins moved, were added or removed, which nets were renamed, and in what
// order the rows come. The rows are taken at the writer's seam.

#include "revision_compare.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "index/model_fixture.h"

namespace {

// Every row as the fields joined by commas (no quoting), after "begin".
class RowsTaken : public ChangeWriter_T {
 public:
  void Begin(const ChangeReadings_T&, TextSink_T*) override { calls.push_back("begin"); }
  void Add(const Change_T& change, TextSink_T*) override {
    std::string row;
    for (int column = 0; column < kChangeColumnCount; ++column)
      row += (column > 0 ? "," : "") + std::string(change.Field(column));
    calls.push_back(row);
  }
  bool Finish(TextSink_T*, std::string*) override { return true; }

  std::vector<std::string> calls;
};

class NoText : public TextSink_T {
 public:
  void Put(const char*) override { ADD_FAILURE() << "a writer of rows wrote text"; }
  void PutBytes(const char*, size_t) override { ADD_FAILURE() << "a writer of rows wrote bytes"; }
};

struct Compared {
  std::vector<std::string> rows;
  ChangeCounts_T counts;
};

Compared Compare(const std::string& before, const std::string& after) {
  ModelFixture earlier(before);
  ModelFixture later(after);
  RevisionCompare_T compare(earlier.CommittedModel(), later.CommittedModel());
  RowsTaken writer;
  NoText sink;
  Compared result;
  result.counts = compare.Write(&writer, ChangeReadings_T(), &sink);
  EXPECT_GE(writer.calls.size(), 1u);
  EXPECT_EQ("begin", writer.calls.front());
  result.rows.assign(writer.calls.begin() + 1, writer.calls.end());
  return result;
}

using Rows = std::vector<std::string>;

TEST(RevisionCompare, EachKindOfChange) {
  struct Case {
    const char* name;
    const char* before;
    const char* after;
    Rows rows;
  };
  const std::vector<Case> cases = {
      {"identical", "#node,A\n#con,U1,1,U2,1\n", "#node,A\n#con,U2,1,U1,1\n", {}},
      {"a pin moved between nets of both", "#node,A\n#con,U1,1,U2,1\n#node,B\n#con,U3,1\n",
       "#node,A\n#con,U2,1\n#node,B\n#con,U3,1,U1,1\n", {"moved,U1,1,A,B"}},
      {"a part added, one removed", "#node,A\n#con,U1,1,R9,1,R9,2\n",
       "#node,A\n#con,U1,1,R10,1\n",
       {"added,R10,1,,A", "removed,R9,1,A,", "removed,R9,2,A,"}},
      {"a renamed net", "#node,A\n#con,U1,1,U2,1\n#node,B\n#con,U3,1\n",
       "#node,B\n#con,U3,1\n#node,C\n#con,U1,1,U2,1\n", {"renamed,,,A,C"}},
      {"a rename with a pin moved onto it is no rename",
       "#node,A\n#con,U1,1,U2,1\n#node,B\n#con,U3,1,U4,1\n",
       "#node,B\n#con,U4,1\n#node,C\n#con,U1,1,U2,1,U3,1\n",
       {"moved,U1,1,A,C", "moved,U2,1,A,C", "moved,U3,1,B,C"}},
      {"a rename with a pin moved off it is no rename",
       "#node,A\n#con,U1,1,U2,1,U3,1\n#node,B\n#con,U4,1\n",
       "#node,B\n#con,U4,1,U3,1\n#node,C\n#con,U1,1,U2,1\n",
       {"moved,U1,1,A,C", "moved,U2,1,A,C", "moved,U3,1,A,B"}},
      {"a renamed net gains a new part and loses a removed one",
       "#node,A\n#con,U1,1,U2,1,R9,1\n", "#node,C\n#con,U1,1,U2,1,R10,1\n",
       {"renamed,,,A,C", "added,R10,1,,C", "removed,R9,1,A,"}},
      {"one shared pin is enough", "#node,A\n#con,U1,1,R9,1\n", "#node,C\n#con,U1,1\n",
       {"renamed,,,A,C", "removed,R9,1,A,"}},
      {"no shared pin, no rename", "#node,A\n#con,R9,1\n", "#node,C\n#con,R10,1\n",
       {"added,R10,1,,C", "removed,R9,1,A,"}},
      {"a net split in two", "#node,X\n#con,U1,1,U2,1,U3,1,U4,1\n",
       "#node,X1\n#con,U1,1,U2,1\n#node,X2\n#con,U3,1,U4,1\n",
       {"moved,U1,1,X,X1", "moved,U2,1,X,X1", "moved,U3,1,X,X2", "moved,U4,1,X,X2"}},
      {"two nets merged", "#node,A\n#con,U1,1,U2,1\n#node,B\n#con,U3,1,U4,1\n",
       "#node,AB\n#con,U1,1,U2,1,U3,1,U4,1\n",
       {"moved,U1,1,A,AB", "moved,U2,1,A,AB", "moved,U3,1,B,AB", "moved,U4,1,B,AB"}},
      {"names swapped: named alike in both, never renamed",
       "#node,A\n#con,U1,1\n#node,B\n#con,U2,1\n", "#node,A\n#con,U2,1\n#node,B\n#con,U1,1\n",
       {"moved,U1,1,A,B", "moved,U2,1,B,A"}},
      {"a chain of names: the middle one is in both",
       "#node,A\n#con,U1,1\n#node,B\n#con,U2,1\n", "#node,B\n#con,U1,1\n#node,C\n#con,U2,1\n",
       {"moved,U1,1,A,B", "moved,U2,1,B,C"}},
      {"the net before any #node, and an excluded one, are nets",
       "#con,U1,1\n#node,GND\n#con,U2,1\n#nolist,GND\n#node,N\n#con,U3,1\n",
       "#node,N\n#con,U1,1,U3,1\n#node,P\n#con,U2,1\n",
       {"moved,U1,1,,N", "renamed,,,GND,P"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Compared compared = Compare(c.before, c.after);
    Rows expected = c.rows;
    // A renamed row comes first, whatever the case lists.
    std::stable_partition(expected.begin(), expected.end(),
                          [](const std::string& row) { return row.rfind("renamed,", 0) == 0; });
    EXPECT_EQ(expected, compared.rows);
    ChangeCounts_T counted;
    for (const std::string& row : expected) {
      const std::string kind = row.substr(0, row.find(','));
      ++(kind == "renamed" ? counted.renamed
         : kind == "moved" ? counted.moved
         : kind == "added" ? counted.added
                           : counted.removed);
    }
    EXPECT_EQ(counted.renamed, compared.counts.renamed);
    EXPECT_EQ(counted.moved, compared.counts.moved);
    EXPECT_EQ(counted.added, compared.counts.added);
    EXPECT_EQ(counted.removed, compared.counts.removed);
  }
}

// Renamed nets by old name (Z's pin comes first, Y's net first), then
// every pin row by part and pin, as bytes: "U10" before "U2", upper case
// before lower, bytes above 0x7F last, pin "10" before "9".
TEST(RevisionCompare, RowsInByteOrder) {
  const std::string before =
      "#node,Z\n#con,A1,1\n#node,Y\n#con,B1,1\n#node,M\n#con,u1,9,u1,10,U2,4\n"
      "#node,K\n#con,\x83\x41,1,U2,2\n#node,G\n#con,U2,3\n";
  const std::string after =
      "#node,Z2\n#con,A1,1\n#node,Y2\n#con,B1,1\n#node,M\n#con,U2,4\n#node,G\n"
      "#con,u1,9,U2,3,U2,2,\x83\x41,2,U10,2,u1,10\n";
  Compared compared = Compare(before, after);
  EXPECT_EQ((Rows{"renamed,,,Y,Y2", "renamed,,,Z,Z2", "added,U10,2,,G", "moved,U2,2,K,G",
                  "moved,u1,10,M,G", "moved,u1,9,M,G", "removed,\x83\x41,1,K,",
                  "added,\x83\x41,2,,G"}),
            compared.rows);
}

// The model compared is each log's at its end: a net named in two batches
// is one net, a port declared twice stays where it was declared first, and
// pins still pending at the end count.
TEST(RevisionCompare, EachLogAsItsModelStandsAtTheEnd) {
  const std::string before = "#node,A\n#con,U1,1\n#node,B\n#con,U2,1\n#node,A\n#con,U3,1\n";
  const std::string after =
      "#node,A\n#con,U3,1,U1,1\n#all_list\n#node,B\n#con,U1,1,U2,1\n#con,U4,1\n";
  Compared compared = Compare(before, after);
  EXPECT_EQ((Rows{"added,U4,1,,B"}), compared.rows);
}

}  // namespace
