// PortsByNet_T: the ports of large modules grouped by net.
//
// The listings ask, for a module and a net, for the module's ports on that
// net in port order. A module with many ports (an IC, met on every one of
// its nets) would be walked in full for every such question. Here each of
// its (module, net) runs is found in about one probe of a table keyed by a
// hash that input cannot aim at; a module is tracked from the first
// question about it on, and a port added to a tracked module joins its run
// at once, so no question ever costs a walk of the module.

#ifndef TAVRIN_INDEX_PORTS_BY_NET_H_
#define TAVRIN_INDEX_PORTS_BY_NET_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "index/keyed_hash.h"
#include "index/records.h"

class PortsByNet_T {
 public:
  // The ports of one module on one net, in port order, and the number of
  // the last table that took them all (see NetlistIndex_T::UnwrittenOnNet).
  struct Run {
    node_T* const* first;
    node_T* const* last;
    uint32_t* takenIn;  // null when the run is empty
  };

  PortsByNet_T() = default;
  PortsByNet_T(const PortsByNet_T&) = delete;
  PortsByNet_T& operator=(const PortsByNet_T&) = delete;

  bool Tracks(const mod_T* mod) const { return mod->id < tracked.size() && tracked[mod->id] != 0; }

  // Starts tracking `mod`: every port of its list joins its run. netOf[b]
  // is the net of the ports of batch b.
  void Track(const mod_T* mod, const std::vector<uint32_t>& netOf);

  // A new port of `mod`, on `net`, joins its run. REQUIRES: Tracks(mod).
  void Add(const mod_T* mod, node_T* port, uint32_t net);

  // The run of `mod`'s ports on `net`. REQUIRES: Tracks(mod). Valid until
  // the next call.
  Run Find(const mod_T* mod, uint32_t net);

  // Forgets which table took each run.
  void ClearTaken();

 private:
  // Most runs hold one port: it is kept in the run itself, and only a run
  // of more keeps them in a vector of their own.
  struct Ports {
    uint32_t mod;
    uint32_t net;
    uint32_t takenIn;
    bool sorted;
    node_T* one;                 // the run's port while it has one
    std::vector<node_T*> more;   // all its ports once it has more
  };

  // The slot of (mod, net), or the free slot where it would go.
  size_t Probe(uint32_t mod, uint32_t net, uint32_t tag) const;
  uint32_t TagOf(uint32_t mod, uint32_t net) const;
  void Grow();
  static void SortByName(std::vector<node_T*>* ports);
  static void AddTo(Ports* run, node_T* port);

  KeyedHash_T hash;
  std::vector<Ports> runs;
  // 0: free, else 1 + the run's place in `runs`; a power of two in size,
  // at most half full.
  std::vector<uint32_t> slots;
  std::vector<uint32_t> tags;   // by run
  std::vector<uint8_t> tracked;  // by module id: 1 when tracked
};

#endif  // TAVRIN_INDEX_PORTS_BY_NET_H_
