/*
 * Groups ports into runs, ranges of one shared array, which a hash table finds by module and net.
 * Track feeds a module's existing ports through Add, which appends without ordering; Find sorts a
 * run when it is next asked for.
 */
#include "index/ports_by_net.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "velmo/none.h"
#include "velmo/schar.h"

using velmo::NONE;

void PortsByNet_T::Track(const mod_T* mod, const std::vector<uint32_t>& netOf) {
  assert(!Tracks(mod));
  if (tracked.size() <= mod->id)
    tracked.resize(mod->id + 1, 0);
  // Set before the loop, since Add asserts that the module is tracked.
  tracked[mod->id] = 1;
  velmo::MEM_FP* list = mod->ports;
  for (list->First(); list->Node() != NONE; list->Next()) {
    node_T* port = static_cast<node_T*>(list->Data());
    Add(mod, port, netOf[port->batch]);
  }
}

void PortsByNet_T::Add(const mod_T* mod, node_T* port, uint32_t net) {
  assert(Tracks(mod));
  bool made;
  // The table holds the run's place plus one, because 0 marks a free slot; hence `at - 1`.
  const uint32_t place = table.FindOrAdd(
      mod->id, TagOf(mod->id, net), [this, net](uint32_t at) { return runs[at - 1].net == net; },
      [this, net] {
        runs.push_back(Run{net, 0, 0, 0, true});
        return static_cast<uint32_t>(runs.size());
      },
      &made);
  Run& run = runs[place - 1];
  if (run.count == run.room) {
    // The run moves to the end, with twice the room.
    const size_t start = ports.size();
    // Rooms go 1, 2, 4: a third port finds count and room both 2, so the run moves to a range of
    // 4.
    run.room = run.room == 0 ? 1 : 2 * run.room;
    ports.resize(start + run.room);
    std::copy(ports.begin() + run.start, ports.begin() + run.start + run.count,
              ports.begin() + static_cast<std::ptrdiff_t>(start));
    run.start = static_cast<uint32_t>(start);
  }
  ports[run.start + run.count++] = port;
  // A single port is in order by itself; a further one clears the mark until Find sorts again.
  run.sorted = run.count == 1;
}

PortsByNet_T::Ports PortsByNet_T::Find(const mod_T* mod, uint32_t net) {
  assert(Tracks(mod));
  const uint32_t place = table.Find(mod->id, TagOf(mod->id, net),
                                    [this, net](uint32_t at) { return runs[at - 1].net == net; });
  if (place == 0)
    return Ports{nullptr, 0};
  Run& run = runs[place - 1];
  node_T** first = ports.data() + run.start;
  if (!run.sorted) {
    // Port order is name order: names are unique among a module's ports.
    byName.Sort(first, run.count);
    run.sorted = true;
  }
  return Ports{first, run.count};
}
