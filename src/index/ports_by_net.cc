#include "index/ports_by_net.h"

#include <algorithm>

#include "velmo/keyed_sort.h"
#include "velmo/none.h"

using velmo::NONE;

PortsByNet_T::Run PortsByNet_T::Find(const mod_T* mod, velmo::MEM_FP* ports, uint32_t net,
                                     const std::vector<uint32_t>& netOf) {
  if (tables.size() <= mod->id)
    tables.resize(mod->id + 1);
  std::unique_ptr<Table>& table = tables[mod->id];
  if (table == nullptr)
    table.reset(new Table{-1, {}, {}, {}});
  // Ports are only ever added: a count that changed means new ones.
  if (table->portCount != ports->Count())
    Build(table.get(), ports, netOf);
  auto from = std::lower_bound(table->nets.begin(), table->nets.end(), net);
  auto to = std::upper_bound(from, table->nets.end(), net);
  size_t at = static_cast<size_t>(from - table->nets.begin());
  size_t end = static_cast<size_t>(to - table->nets.begin());
  if (at == end)
    return Run{nullptr, nullptr, nullptr};
  return Run{table->ports.data() + at, table->ports.data() + end, &table->takenIn[at]};
}

void PortsByNet_T::Build(Table* table, velmo::MEM_FP* ports, const std::vector<uint32_t>& netOf) {
  // Each port as its net and its place in port order, in one integer: in
  // the order of these, the ports of one net stay in port order.
  std::vector<velmo::Keyed_T> keyed;
  std::vector<velmo::Keyed_T> scratch;
  keyed.reserve(static_cast<size_t>(ports->Count()));
  for (ports->First(); ports->Node() != NONE; ports->Next()) {
    node_T* port = static_cast<node_T*>(ports->Data());
    keyed.push_back(velmo::Keyed_T{uint64_t{netOf[port->batch]} << 32 | keyed.size(), port});
  }
  // The keys are all different.
  velmo::SortKeyed(&keyed, nullptr, &scratch);
  table->portCount = ports->Count();
  table->nets.resize(keyed.size());
  table->ports.resize(keyed.size());
  for (size_t i = 0; i < keyed.size(); ++i) {
    table->nets[i] = static_cast<uint32_t>(keyed[i].key >> 32);
    table->ports[i] = static_cast<node_T*>(keyed[i].element);
  }
  table->takenIn.assign(keyed.size(), 0);
}
