/*
 * Builds a module's port list once from its ordered source, collects later ports unsorted beside
 * it, and on the next walk sorts just those and merges them in one linear pass.
 */
#include "index/listed_ports.h"

#include <cassert>

#include "velmo/none.h"
#include "velmo/schar.h"

using velmo::NONE;

void ListedPorts_T::Start(mod_T* mod, velmo::MEM_FP* inOrder) {
  assert(!Tracks(mod));
  // This may move every Listed, so Walk takes its reference only after Start returns.
  lists.emplace_back();
  // One past the index: the first module gets 1, leaving 0 for untracked.
  mod->listed = static_cast<uint32_t>(lists.size());
  std::vector<node_T*>& ports = lists.back().ports;
  ports.reserve(static_cast<size_t>(inOrder->Count()));
  for (inOrder->First(); inOrder->Node() != NONE; inOrder->Next())
    ports.push_back(static_cast<node_T*>(inOrder->Data()));
}

void ListedPorts_T::Add(const mod_T* mod, node_T* port) {
  assert(Tracks(mod));
  lists[mod->listed - 1].added.push_back(port);
}

// Names are unique among a module's ports, so port order is name order and
// the merge never meets two equal names.
void ListedPorts_T::MergeAdded(Listed* listed) {
  byName.Sort(listed->added.data(), listed->added.size());
  const std::vector<node_T*>& ports = listed->ports;
  const std::vector<node_T*>& added = listed->added;
  merged.clear();
  merged.reserve(ports.size() + added.size());
  size_t i = 0;
  size_t j = 0;
  while (i < ports.size() && j < added.size()) {
    if (velmo::CompareNames(added[j]->port->Get(), ports[i]->port->Get()) < 0)
      merged.push_back(added[j++]);
    else
      merged.push_back(ports[i++]);
  }
  // At most one tail is left: ports B, D with added A, C leave only D.
  merged.insert(merged.end(), ports.begin() + static_cast<std::ptrdiff_t>(i), ports.end());
  merged.insert(merged.end(), added.begin() + static_cast<std::ptrdiff_t>(j), added.end());
  // The old array stays in `merged` as room for the next merge.
  listed->ports.swap(merged);
  listed->added.clear();
}
