#include "ports_by_net.h"

#include <algorithm>
#include <cstring>

#include "name_index.h"
#include "velmo/mem_fp.h"
#include "velmo/none.h"

using velmo::MEM_FP;
using velmo::NONE;

const PortsByNet_T::Table& PortsByNet_T::TableOf(mod_T* mod) {
  Table& table = tables[mod];
  MEM_FP* list = mod->ports;
  if (!table.ports.empty() || list->Count() == 0)
    return table;
  struct Entry {
    uint64_t hash;
    const char* net;
    node_T* port;
  };
  std::vector<Entry> entries;
  entries.reserve(static_cast<size_t>(list->Count()));
  // The ports, then their net texts, are fetched a list at a time rather
  // than one after another.
  for (list->First(); list->Node() != NONE; list->Next()) {
    node_T* port = static_cast<node_T*>(list->Data());
    __builtin_prefetch(port);
    entries.push_back(Entry{0, nullptr, port});
  }
  for (const Entry& entry : entries)
    __builtin_prefetch(entry.port->net);
  for (Entry& entry : entries) {
    entry.net = entry.port->net->Get();
    entry.hash = HashName(entry.net);
  }
  // Hashes compare as integers and rarely tie; stable, so that the ports of
  // one net stay in port order.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.hash != b.hash)
      return a.hash < b.hash;
    return strcmp(a.net, b.net) < 0;
  });
  table.hashes.reserve(entries.size());
  table.ports.reserve(entries.size());
  for (const Entry& entry : entries) {
    table.hashes.push_back(entry.hash);
    table.ports.push_back(entry.port);
  }
  return table;
}

void PortsByNet_T::Find(mod_T* mod, const velmo::sChar* net, node_T* const** first,
                        node_T* const** last) {
  *first = NONE;
  *last = NONE;
  const Table& table = TableOf(mod);
  const char* text = net->Get();
  uint64_t hash = HashName(text);
  auto from = std::lower_bound(table.hashes.begin(), table.hashes.end(), hash);
  size_t at = static_cast<size_t>(from - table.hashes.begin());
  size_t end = at;
  while (end < table.hashes.size() && table.hashes[end] == hash)
    ++end;
  // Within one hash the nets are in text order: find this net's run.
  auto onNet = [&](size_t i) {
    const velmo::sChar* other = table.ports[i]->net;
    return other == net || strcmp(other->Get(), text) == 0;
  };
  while (at < end && !onNet(at))
    ++at;
  if (at == end)
    return;
  size_t stop = at + 1;
  while (stop < end && onNet(stop))
    ++stop;
  *first = table.ports.data() + at;
  *last = table.ports.data() + stop;
}
