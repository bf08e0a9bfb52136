#include "index/module_walk.h"

#include <algorithm>

#include "index/prefetch.h"
#include "velmo/none.h"

using velmo::MEM_FP;
using velmo::NONE;

namespace {

// Lists read side by side: enough to hide most of a memory wait.
const size_t kGroupModules = 16;

}  // namespace

ModuleWalk_T::ModuleWalk_T(const std::vector<mod_T*>& walked, bool portOrder)
    : mods(walked), inPortOrder(portOrder), groupStart(0), groupEnd(0), nextModule(0) {}

bool ModuleWalk_T::Next(mod_T** mod, node_T* const** portsOut, size_t* count) {
  if (nextModule == groupEnd) {
    if (groupEnd == mods.size())
      return false;
    groupStart = groupEnd;
    groupEnd = std::min(mods.size(), groupStart + kGroupModules);
    GatherGroup();
  }
  size_t j = nextModule - groupStart;
  *mod = mods[nextModule++];
  *portsOut = ports.data() + starts[j];
  *count = starts[j + 1] - starts[j];
  return true;
}

// Fills `ports` with the ports of the group's modules, one step of every
// unfinished list per round. A list that is not yet in port order is
// sorted afterwards, its nodes by then at hand, and read again.
void ModuleWalk_T::GatherGroup() {
  const size_t count = groupEnd - groupStart;
  starts.resize(count + 1);
  size_t total = 0;
  for (size_t j = 0; j < count; ++j) {
    starts[j] = total;
    total += static_cast<size_t>(mods[groupStart + j]->ports->Count());
  }
  starts[count] = total;
  ports.resize(total);

  // The lists still being read, and where each one's next port goes; a
  // finished list leaves its place to the last one.
  MEM_FP* reading[kGroupModules];
  size_t next[kGroupModules];
  size_t unfinished = 0;
  for (size_t j = 0; j < count; ++j) {
    MEM_FP* list = mods[groupStart + j]->ports;
    if (list->First() != NONE) {
      reading[unfinished] = list;
      next[unfinished++] = starts[j];
    }
  }
  while (unfinished > 0) {
    for (size_t k = 0; k < unfinished;) {
      MEM_FP* list = reading[k];
      node_T* port = static_cast<node_T*>(list->Data());
      PrefetchRecord(port);
      ports[next[k]++] = port;
      if (list->Next() != NONE) {
        ++k;
        continue;
      }
      --unfinished;
      reading[k] = reading[unfinished];
      next[k] = next[unfinished];
    }
  }
  if (!inPortOrder)
    return;
  for (size_t j = 0; j < count; ++j) {
    MEM_FP* list = mods[groupStart + j]->ports;
    if (list->IsOrdered())
      continue;
    list->Sort();
    size_t at = starts[j];
    for (list->First(); list->Node() != NONE; list->Next())
      ports[at++] = static_cast<node_T*>(list->Data());
  }
}
