// A bundled board edited at random, compared with itself through the real
// binary: the change list must be exactly what the edits made. Pins move
// between nets the board has, nets are renamed (to names that need quotes
// too), parts are removed and new ones added; the edited revision is
// written as a log of its own, nets in scrambled order, split into records
// and batches, with requests and duplicate pins here and there.

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gtest/gtest.h"
#include "tool_runner.h"

namespace {

using Pin = std::pair<std::string, std::string>;  // part, pin
using Netlist = std::map<Pin, std::string>;       // each pin's net

// The items of a record as the reader gives them for a clean log: split at
// commas outside quotes, the quotes taken off, blanks around an item gone.
std::vector<std::string> Items(const std::string& line) {
  std::vector<std::string> items(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
      items.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      items.emplace_back();
    } else if (c != '\r' && (quoted || c != ' ' || !items.back().empty())) {
      items.back() += c;
    }
  }
  for (std::string& item : items) {
    while (!item.empty() && item.back() == ' ')
      item.pop_back();
  }
  return items;
}

// The pins of a log and their nets: the first declaration of a pin holds.
Netlist ReadBoard(const std::string& log) {
  Netlist board;
  std::string net;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos)
      end = log.size();
    const std::vector<std::string> items = Items(log.substr(start, end - start));
    start = end + 1;
    std::vector<std::string> present;
    for (size_t i = 1; i < items.size(); ++i) {
      if (!items[i].empty())
        present.push_back(items[i]);
    }
    if (items[0] == "#node" && !present.empty())
      net = present[0];
    if (items[0] != "#con")
      continue;
    for (size_t i = 0; i + 1 < present.size(); i += 2)
      board.emplace(Pin{present[i], present[i + 1]}, net);
  }
  return board;
}

std::string Field(const std::string& name) {
  if (name.find_first_of(",\"") == std::string::npos)
    return name;
  std::string quoted = "\"";
  for (char c : name)
    quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string Row(const std::vector<std::string>& fields) {
  std::string row;
  for (size_t i = 0; i < fields.size(); ++i)
    row += (i > 0 ? "," : "") + Field(fields[i]);
  return row + "\n";
}

// What the edits made: the later revision and the change list it gives.
struct Edited {
  Netlist after;
  std::map<std::string, std::string> renamed;  // old name, new name
  std::map<Pin, std::pair<std::string, std::string>> changed;  // old net, new net ("": none)
};

template <typename T>
const T& Pick(const std::vector<T>& from, std::mt19937* random) {
  return from[(*random)() % from.size()];
}

// Removes `removed` parts, renames `renames` nets that keep a pin of a part
// not removed, moves `moves` pins between other nets of the board, with
// `spoil` spoils a rename, and adds `added` parts.
Edited Edit(const Netlist& before, int removed, int renames, int moves, int added, bool spoil,
            std::mt19937* random) {
  Edited edit;
  std::set<std::string> parts;
  std::set<std::string> nets;
  for (const auto& pin : before) {
    parts.insert(pin.first.first);
    nets.insert(pin.second);
  }
  std::set<std::string> gone;
  const std::vector<std::string> partList(parts.begin(), parts.end());
  for (int i = 0; i < removed; ++i)
    gone.insert(Pick(partList, random));
  std::vector<Pin> kept;
  for (const auto& pin : before) {
    if (gone.count(pin.first.first) == 0)
      kept.push_back(pin.first);
  }
  // Renamed nets: each the net of a kept pin, to a name no net has.
  for (int i = 0; i < renames; ++i) {
    const std::string net = before.at(Pick(kept, random));
    const std::string to = (i % 3 == 1 ? "re,named \"" : "RENAMED_") + std::to_string(i) +
                           (i % 3 == 1 ? "\"" : "");
    if (edit.renamed.count(net) == 0 && nets.count(to) == 0)
      edit.renamed[net] = to;
  }
  auto newName = [&edit](const std::string& net) {
    auto found = edit.renamed.find(net);
    return found == edit.renamed.end() ? net : found->second;
  };
  for (const auto& pin : before) {
    if (gone.count(pin.first.first) != 0)
      edit.changed[pin.first] = {pin.second, ""};
    else
      edit.after[pin.first] = newName(pin.second);
  }
  // Moves: a kept pin off a net that keeps its name, onto another one.
  std::vector<std::string> stable;
  for (const std::string& net : nets) {
    if (edit.renamed.count(net) == 0)
      stable.push_back(net);
  }
  for (int i = 0; i < moves && stable.size() > 1; ++i) {
    const Pin pin = Pick(kept, random);
    const std::string from = before.at(pin);
    const std::string to = Pick(stable, random);
    if (edit.renamed.count(from) != 0 || to == from || edit.changed.count(pin) != 0)
      continue;
    edit.after[pin] = to;
    edit.changed[pin] = {from, to};
  }
  // A rename spoilt: a pin moved onto the new name or off the old one makes
  // every pin of the net that both revisions have a moved one.
  if (spoil && !edit.renamed.empty()) {
    const std::string from = edit.renamed.begin()->first;
    const std::string to = edit.renamed.begin()->second;
    edit.renamed.erase(edit.renamed.begin());
    for (const Pin& pin : kept) {
      if (before.at(pin) == from)
        edit.changed[pin] = {from, to};
    }
    // Onto the new name a pin of a net that keeps its own, or off the old
    // name onto such a net.
    const bool onto = (*random)() % 2 == 0;
    std::vector<Pin> order = kept;
    std::shuffle(order.begin(), order.end(), *random);
    for (const Pin& pin : order) {
      const std::string net = before.at(pin);
      if (onto && net != from && edit.renamed.count(net) == 0 && edit.changed.count(pin) == 0) {
        edit.after[pin] = to;
        edit.changed[pin] = {net, to};
        break;
      }
      if (!onto && net == from) {
        edit.after[pin] = stable[0];
        edit.changed[pin] = {from, stable[0]};
        break;
      }
    }
  }
  // New parts, on nets of the later revision or on new nets of their own.
  std::vector<std::string> later;
  for (const auto& pin : edit.after)
    later.push_back(pin.second);
  for (int i = 0; i < added; ++i) {
    const std::string part = (i % 2 == 1 ? "NEW,PART" : "NEW") + std::to_string(i);
    const int pins = 1 + static_cast<int>((*random)() % 4);
    for (int n = 1; n <= pins; ++n) {
      const std::string net = n == 4 ? "FRESH_" + std::to_string(i) : Pick(later, random);
      edit.after[Pin{part, std::to_string(n)}] = net;
      edit.changed[Pin{part, std::to_string(n)}] = {"", net};
    }
  }
  return edit;
}

// The later revision as a log: nets in scrambled order, a net's pins
// scrambled into records of one to eight pairs, some nets declared in two
// batches of one name, a request or an exclusion between records, and at
// most `duplicates` pins declared again (reported, and ignored), counted in
// `declaredAgain`.
std::string WriteLog(const Netlist& board, int duplicates, int* declaredAgain,
                     std::mt19937* random) {
  std::map<std::string, std::vector<Pin>> byNet;
  for (const auto& pin : board)
    byNet[pin.second].push_back(pin.first);
  std::vector<std::pair<std::string, std::vector<Pin>>> nets(byNet.begin(), byNet.end());
  std::shuffle(nets.begin(), nets.end(), *random);
  std::string log;
  *declaredAgain = 0;
  for (auto& net : nets) {
    std::shuffle(net.second.begin(), net.second.end(), *random);
    log += "#node," + Field(net.first) + "\n";
    for (size_t at = 0; at < net.second.size();) {
      const size_t pairs = std::min(net.second.size() - at, size_t{1} + (*random)() % 8);
      log += "#con";
      for (size_t i = at; i < at + pairs; ++i)
        log += "," + Field(net.second[i].first) + "," + Field(net.second[i].second);
      log += "\n";
      at += pairs;
      const auto roll = (*random)() % 40;
      if (roll == 0 && at < net.second.size())
        log += "#node," + Field(net.first) + "\n";
      else if (roll == 1)
        log += "#all_list\n";
      else if (roll == 2)
        log += "#nolist," + Field(net.first) + "\n";
      else if (roll == 3 && *declaredAgain < duplicates) {
        log += "#con," + Field(net.second[0].first) + "," + Field(net.second[0].second) + "\n";
        ++*declaredAgain;
      }
    }
  }
  return log;
}

TEST(CompareEdits, ChangeListIsTheEditsMade) {
  const std::string original = ReadFile(std::string(EXAMPLES_DIR) + "/olimex-teres-i-main.csv");
  const Netlist before = ReadBoard(original);
  ASSERT_GT(before.size(), 1000u);
  for (uint32_t seed = 0; seed < 16; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    const int scale = static_cast<int>(seed % 4);
    const Edited edit =
        Edit(before, scale * 2, scale * 4, scale * 20, scale * 2, seed % 3 == 1, &random);
    int declaredAgain;
    const std::string log = WriteLog(edit.after, static_cast<int>(seed % 3), &declaredAgain,
                                     &random);

    std::string expected = "change,part,pin,old_net,new_net\n";
    for (const auto& rename : edit.renamed)
      expected += Row({"renamed", "", "", rename.first, rename.second});
    int counts[3] = {0, 0, 0};  // moved, added, removed
    for (const auto& change : edit.changed) {
      const std::string& was = change.second.first;
      const std::string& is = change.second.second;
      const int kind = was.empty() ? 1 : is.empty() ? 2 : 0;
      const char* const words[] = {"moved", "added", "removed"};
      ++counts[kind];
      expected += Row({words[kind], change.first.first, change.first.second,
                       kind == 1 ? "" : was, kind == 2 ? "" : is});
    }

    ScratchDir dir;
    WriteFile(dir / "old.csv", original);
    WriteFile(dir / "new.csv", log);
    RunResult run = RunConverter({"-q", "--compare", "old.csv", "new.csv", "out.csv"}, dir.path());
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(expected, ReadFile(dir / "out.csv"));
    const std::string result = "changes: " + std::to_string(edit.renamed.size()) + " renamed, " +
                               std::to_string(counts[0]) + " moved, " +
                               std::to_string(counts[1]) + " added, " +
                               std::to_string(counts[2]) + " removed\n";
    // Before the result, a report for each pin declared again.
    ASSERT_GE(run.out.size(), result.size());
    EXPECT_EQ(result, run.out.substr(run.out.size() - result.size()));
    const std::string reports = run.out.substr(0, run.out.size() - result.size());
    const std::string report = "CSV File Read Error:port duplicate error.(#con)  SEL=";
    int lines = 0;
    for (size_t at = 0; at < reports.size(); ++lines) {
      EXPECT_EQ(0, reports.compare(at, report.size(), report)) << reports;
      const size_t end = reports.find('\n', at);
      at = end == std::string::npos ? reports.size() : end + 1;
    }
    EXPECT_EQ(declaredAgain, lines);
  }
}

}  // namespace
