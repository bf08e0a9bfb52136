// BatchLog_T: the batches of the model, by number.
//
// A batch is what the "#con" records between two commits of the open net
// declare. The log keeps, for every batch, what the listings ask of it: its
// net's number (batches on nets of one name share it), whether it is the
// only batch on its net, the bytes of the nets' names, and, once it is
// closed, the first port of each of its members in member order. The batch
// being declared is OpenBatch_T's until it is closed.

#ifndef TAVRIN_INDEX_BATCH_LOG_H_
#define TAVRIN_INDEX_BATCH_LOG_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "index/open_batch.h"
#include "index/records.h"

class BatchLog_T {
 public:
  BatchLog_T() = default;
  BatchLog_T(const BatchLog_T&) = delete;
  BatchLog_T& operator=(const BatchLog_T&) = delete;

  // A new batch on the net numbered `net`. REQUIRES: batch->number ==
  // Count(), its netLength is set, and `net` is the number of an earlier
  // batch on a net of the same name or else the batch's own number.
  void Add(batch_T* batch, uint32_t net);

  size_t Count() const { return batches.size(); }
  // Every batch, by number.
  const std::vector<batch_T*>& All() const { return batches; }
  // The batch numbered `number`. REQUIRES: number < Count().
  batch_T* Of(uint32_t number) const {
    assert(number < batches.size());
    return batches[number];
  }
  // The number of the net of batch `number`, by batch number.
  uint32_t NetOf(uint32_t number) const { return netOf[number]; }
  const std::vector<uint32_t>& Nets() const { return netOf; }
  // Whether batch `number` is the only one on its net.
  bool AloneOnNet(uint32_t number) const { return batchesOnNet[netOf[number]] == 1; }
  // The lengths of the batches' nets, summed.
  size_t NetBytes() const { return netBytes; }

  // The members of the closed batches, each batch counted up to `most`.
  size_t MemberCount(size_t most) const;
  // The first port (in port order) in closed batch `number` of its member
  // at `position`, counted from 0 in member order; NONE when that member
  // made none (all its pairs were duplicates). REQUIRES: the batch is
  // closed and `position` is below its member count.
  node_T* FirstPort(uint32_t number, size_t position) const;

  // Closes the batch `batch` (NONE when the open batch made no port),
  // whose members are `members`, in member order: the first port each made
  // in it is taken from `open`. REQUIRES: `open` is still the batch's (not
  // yet closed), and a batch made is closed once, in the order made.
  void Close(const batch_T* batch, const std::vector<mod_T*>& members, const OpenBatch_T& open);

 private:
  std::vector<batch_T*> batches;     // by number
  std::vector<uint32_t> netOf;       // by batch number
  std::vector<uint32_t> batchesOnNet;  // by net number
  size_t netBytes = 0;
  std::vector<node_T*> firstPorts;   // each closed batch's members' first
  std::vector<size_t> firstPortsAt;  // ports, in member order; by number
};

#endif  // TAVRIN_INDEX_BATCH_LOG_H_
