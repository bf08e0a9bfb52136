// PortsByNet_T: the ports of large modules grouped by net, for the listings.
//
// Both listings ask, for a module and a net, for the module's ports on that
// net in port order. A module with many ports (an IC, met on every one of
// its nets) would be walked in full for every such question; here its
// ports are sorted once, on first use, by net (a hash of the net text, then
// the text), stably, so that the ports of one net form a run in port order.
// It refers to the model's records and owns only its tables; it lives for
// one listing, during which the model does not change.

#ifndef TAVRIN_PORTS_BY_NET_H_
#define TAVRIN_PORTS_BY_NET_H_

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "net_csv_inf.h"

// Modules with more ports than this are worth sorting; smaller ones are
// walked.
const int32_t kWalkPorts = 16;

class PortsByNet_T {
 public:
  PortsByNet_T() = default;
  PortsByNet_T(const PortsByNet_T&) = delete;
  PortsByNet_T& operator=(const PortsByNet_T&) = delete;

  // The run of `mod`'s ports whose net text equals `net`'s, in port order:
  // *first up to *last, both NONE when there is none.
  void Find(mod_T* mod, const velmo::sChar* net, node_T* const** first, node_T* const** last);

 private:
  struct Table {
    std::vector<uint64_t> hashes;  // of each port's net, ascending
    std::vector<node_T*> ports;    // in the same order
  };
  const Table& TableOf(mod_T* mod);

  std::unordered_map<const mod_T*, Table> tables;
};

#endif  // TAVRIN_PORTS_BY_NET_H_
