// PortsByNet_T: the ports of large modules grouped by net.
//
// The listings ask, for a module and a net, for the module's ports on that
// net in port order. A module with many ports (an IC, met on every one of
// its nets) would be walked in full for every such question; here its
// ports are sorted once, on first use, by net and within a net in port
// order, and the table is kept until a port is added to the module.

#ifndef TAVRIN_INDEX_PORTS_BY_NET_H_
#define TAVRIN_INDEX_PORTS_BY_NET_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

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

  // The run of `mod`'s ports on `net`. `ports` is mod's port list in port
  // order; netOf[port->batch] is a port's net. Valid until the next call.
  Run Find(const mod_T* mod, velmo::MEM_FP* ports, uint32_t net,
           const std::vector<uint32_t>& netOf);

 private:
  struct Table {
    int32_t portCount;                // the ports it was built from
    std::vector<uint32_t> nets;       // ascending
    std::vector<node_T*> ports;       // in the same order
    std::vector<uint32_t> takenIn;    // by the run's first place
  };
  void Build(Table* table, velmo::MEM_FP* ports, const std::vector<uint32_t>& netOf);

  std::vector<std::unique_ptr<Table>> tables;  // by module id
};

#endif  // TAVRIN_INDEX_PORTS_BY_NET_H_
