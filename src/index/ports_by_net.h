// PortsByNet_T: the ports of large modules grouped by net.
//
// The listings ask, for a module and a net, for the module's ports on that
// net in port order. A module with many ports (an IC, met on every one of
// its nets) would be walked in full for every such question. Here each of
// its (module, net) runs is found in about one probe of a table keyed by a
// hash that input cannot aim at; a module is tracked from the first
// question about it on, and a port added to a tracked module joins its run
// at once, so no question ever costs a walk of the module.
//
// Most runs hold a port or two, and there are many: they keep their ports
// in one array, each run a range of it with room to grow, so that no run
// costs an allocation of its own. A run that outgrows its room moves to the
// array's end with twice the room; with the rooms runs have left behind,
// the array holds at most about four times the ports.

#ifndef TAVRIN_INDEX_PORTS_BY_NET_H_
#define TAVRIN_INDEX_PORTS_BY_NET_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "index/keyed_hash.h"
#include "index/open_table.h"
#include "index/records.h"
#include "velmo/name_sort.h"

class PortsByNet_T {
 public:
  PortsByNet_T() = default;
  PortsByNet_T(const PortsByNet_T&) = delete;
  PortsByNet_T& operator=(const PortsByNet_T&) = delete;

  bool Tracks(const mod_T* mod) const { return mod->id < tracked.size() && tracked[mod->id] != 0; }

  // Starts tracking `mod`: every port of its list joins its run. netOf[b]
  // is the net of the ports of batch b. REQUIRES: !Tracks(mod).
  void Track(const mod_T* mod, const std::vector<uint32_t>& netOf);

  // A new port of `mod`, on `net`, joins its run. REQUIRES: Tracks(mod).
  void Add(const mod_T* mod, node_T* port, uint32_t net);

  // The ports of a run: first[0] to first[count - 1].
  struct Ports {
    node_T* const* first;
    size_t count;
  };

  // The ports of `mod` on `net`, in port order (none: a count of 0).
  // REQUIRES: Tracks(mod). Valid until the next Add or Track.
  Ports Find(const mod_T* mod, uint32_t net);

 private:
  struct Run {
    uint32_t net;
    uint32_t start;  // its first port in `ports`
    uint32_t count;
    uint32_t room;   // places from `start` the run may fill
    bool sorted;     // its ports are in port order
  };

  uint32_t TagOf(uint32_t mod, uint32_t net) const {
    return static_cast<uint32_t>(hash.Of(mod, reinterpret_cast<const char*>(&net), sizeof net) >> 29);
  }

  KeyedHash_T hash;
  // (module id as the scope, net) -> 1 + the run's place in `runs`.
  OpenTable_T<uint32_t> table;
  std::vector<Run> runs;
  std::vector<node_T*> ports;    // every run's, by range
  std::vector<uint8_t> tracked;  // by module id: 1 when tracked
  velmo::NameSort_T byName;      // room of a run's sort
};

#endif  // TAVRIN_INDEX_PORTS_BY_NET_H_
