/*
 * Add extends the arrays kept by batch number; Close later appends each member's first port to one
 * flat array, split by start offsets.
 */
#include "index/batch_log.h"

#include "velmo/none.h"
#include "velmo/schar.h"

using velmo::NONE;

void BatchLog_T::Add(batch_T* batch, uint32_t net) {
  assert(batch->number == batches.size());
  assert(net <= batch->number);
  batches.push_back(batch);
  netOf.push_back(net);
  netBytes += batch->netLength;
  // The slot comes first, since `net` may be this batch's own number; nets 0, 1, 0 leave counts 2,
  // 1, 0.
  batchesOnNet.push_back(0);
  ++batchesOnNet[net];
}

size_t BatchLog_T::MemberCount(size_t most) const {
  size_t count = 0;
  for (size_t batch = 0; batch < firstPortsAt.size(); ++batch) {
    // Starts 0 and 3 with five ports give 3 and 2 members; `most` 2 counts 4.
    const size_t end = batch + 1 < firstPortsAt.size() ? firstPortsAt[batch + 1] : firstPorts.size();
    const size_t members = end - firstPortsAt[batch];
    count += members < most ? members : most;
  }
  return count;
}

node_T* BatchLog_T::FirstPort(uint32_t number, size_t position) const {
  assert(number < firstPortsAt.size());
  assert(firstPortsAt[number] + position <
         (number + 1 < firstPortsAt.size() ? firstPortsAt[number + 1] : firstPorts.size()));
  return firstPorts[firstPortsAt[number] + position];
}

void BatchLog_T::Close(const batch_T* batch, const std::vector<mod_T*>& members,
                       const OpenBatch_T& open) {
  if (batch == NONE)
    return;
  // Batches are numbered in the order made, and each is closed once, in
  // that order.
  assert(batch->number == firstPortsAt.size());
  firstPortsAt.push_back(firstPorts.size());
  // A member without a port still takes a slot, keeping positions in member order.
  for (const mod_T* mod : members)
    firstPorts.push_back(open.FirstPort(mod));
}
