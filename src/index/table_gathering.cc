/*
 * Fetches a member's ports on the starting port's net, recording large members so that a repeat
 * gets an empty list.
 */
#include "index/table_gathering.h"

const std::vector<node_T*>& TableGathering_T::PortsToTake(mod_T* member, const node_T* start) {
  const uint32_t net = index->NetOf(start);
  if (!NetlistIndex_T::IsSmall(member) && !taken.insert(uint64_t{member->id} << 32 | net).second) {
    // The shared list still holds the previous call's ports.
    onNet.clear();
    return onNet;
  }
  index->PortsOnNet(member, net, &onNet);
  return onNet;
}
