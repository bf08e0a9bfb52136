#include "index/ports_by_net.h"

#include <algorithm>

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
  struct Entry {
    uint32_t net;
    node_T* port;
  };
  std::vector<Entry> entries;
  entries.reserve(static_cast<size_t>(ports->Count()));
  for (ports->First(); ports->Node() != NONE; ports->Next()) {
    node_T* port = static_cast<node_T*>(ports->Data());
    entries.push_back(Entry{netOf[port->batch], port});
  }
  // Stable, so that the ports of one net stay in port order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.net < b.net; });
  table->portCount = ports->Count();
  table->nets.clear();
  table->ports.clear();
  for (const Entry& entry : entries) {
    table->nets.push_back(entry.net);
    table->ports.push_back(entry.port);
  }
  table->takenIn.assign(entries.size(), 0);
}
