// ListedPorts_T: the ports of "#list" columns' modules that may still start
// a row.
//
// A table walks each column module's ports in port order, and a port on a
// net that "#nolist" excludes starts no row. A net stays excluded for the
// rest of a run, so such a port drops out here the first time a table meets
// it, and no later table walks it again: a table costs the rows it writes,
// not its columns' ports on excluded nets, however often it is asked for. A
// module is kept from the first table that names it on; the ports it gains
// after that wait apart until the next walk, which sorts them and merges
// them in. A module's place among the kept ones is in its record
// (mod_T::listed), so that a new port asks no table whether its module is
// kept.

#ifndef TAVRIN_INDEX_LISTED_PORTS_H_
#define TAVRIN_INDEX_LISTED_PORTS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "index/records.h"
#include "velmo/mem_fp.h"
#include "velmo/name_sort.h"

class ListedPorts_T {
 public:
  ListedPorts_T() = default;
  ListedPorts_T(const ListedPorts_T&) = delete;
  ListedPorts_T& operator=(const ListedPorts_T&) = delete;

  bool Tracks(const mod_T* mod) const { return mod->listed != 0; }

  // `port`, new, is a port of `mod`. REQUIRES: Tracks(mod).
  void Add(const mod_T* mod, node_T* port);

  // Walks the ports of `mod` that may start a row, in port order, handing
  // each to visit(port) but those for which excluded(port) is true, which
  // drop out for good. inOrder() gives mod's port list in port order; it is
  // read the first time `mod` is walked. REQUIRES: excluded(port) stays true
  // once true; visit() neither adds ports nor walks.
  template <typename InOrder, typename Excluded, typename Visit>
  void Walk(mod_T* mod, InOrder inOrder, Excluded excluded, Visit visit) {
    if (!Tracks(mod))
      Start(mod, inOrder());
    Listed& listed = lists[mod->listed - 1];
    if (!listed.added.empty())
      MergeAdded(&listed);
    std::vector<node_T*>& ports = listed.ports;
    size_t kept = 0;
    for (size_t i = 0; i < ports.size(); ++i) {
      node_T* port = ports[i];
      if (excluded(port))
        continue;
      ports[kept++] = port;
      visit(port);
    }
    ports.resize(kept);
  }

 private:
  struct Listed {
    std::vector<node_T*> ports;  // in port order
    std::vector<node_T*> added;  // since the last walk, in the order made
  };

  // Starts keeping `mod`, whose ports in port order are `inOrder`.
  // REQUIRES: !Tracks(mod).
  void Start(mod_T* mod, velmo::MEM_FP* inOrder);
  void MergeAdded(Listed* listed);

  std::vector<Listed> lists;      // by mod_T::listed - 1
  velmo::NameSort_T byName;       // room of the added ports' sort
  std::vector<node_T*> merged;    // room of the merge
};

#endif  // TAVRIN_INDEX_LISTED_PORTS_H_
