// TableGathering_T: what the rows of one "#list" table have gathered.
//
// A row started at a port takes, from every other member of the port's
// batch, that member's ports on the row's net. Only a batch's first row
// gathers: it takes every port there is to take on the net, so a later row
// of the batch (which can only start at another port of the same module)
// finds nothing left. A module of few ports is walked again for each batch
// on the net it is in, as cheaply as a hash is asked; a large one gives its
// ports on a net once per table, all at once. So a table costs its rows and
// the ports they take, never a sweep of a large module per row.

#ifndef TAVRIN_INDEX_TABLE_GATHERING_H_
#define TAVRIN_INDEX_TABLE_GATHERING_H_

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "index/netlist_index.h"
#include "index/records.h"

class TableGathering_T {
 public:
  explicit TableGathering_T(NetlistIndex_T* netlist) : index(netlist) {}

  TableGathering_T(const TableGathering_T&) = delete;
  TableGathering_T& operator=(const TableGathering_T&) = delete;

  // Whether the row `start` begins is the first of its batch in the table:
  // only that row gathers. True once per batch.
  bool FirstRowOfBatch(const node_T* start) { return gathered.insert(start->batch).second; }

  // The ports of `member` on `start`'s net, in port order, that the row
  // `start` begins may take: none when `member` is a large module whose
  // ports on that net an earlier row took. The caller skips those written
  // already. Valid until the next call.
  const std::vector<node_T*>& PortsToTake(mod_T* member, const node_T* start);

 private:
  NetlistIndex_T* index;
  std::unordered_set<uint32_t> gathered;  // batches
  std::unordered_set<uint64_t> taken;     // (large module's id, net)
  std::vector<node_T*> onNet;
};

#endif  // TAVRIN_INDEX_TABLE_GATHERING_H_
