#include "index/ports_by_net.h"


#include "velmo/keyed_sort.h"
#include "velmo/mem_index.h"
#include "velmo/none.h"
#include "velmo/schar.h"

using velmo::NONE;

namespace {

const size_t kFirstSlots = 64;

bool PortNamesBefore(const void* a, const void* b) {
  return velmo::ComparePadded(static_cast<const node_T*>(a)->port->Get(),
                              static_cast<const node_T*>(b)->port->Get()) < 0;
}

}  // namespace

void PortsByNet_T::Track(const mod_T* mod, const std::vector<uint32_t>& netOf) {
  if (tracked.size() <= mod->id)
    tracked.resize(mod->id + 1, 0);
  tracked[mod->id] = 1;
  velmo::MEM_FP* ports = mod->ports;
  for (ports->First(); ports->Node() != NONE; ports->Next()) {
    node_T* port = static_cast<node_T*>(ports->Data());
    Add(mod, port, netOf[port->batch]);
  }
}

uint32_t PortsByNet_T::TagOf(uint32_t mod, uint32_t net) const {
  return static_cast<uint32_t>(hash.Of(mod, reinterpret_cast<const char*>(&net), sizeof net) >> 29);
}

size_t PortsByNet_T::Probe(uint32_t mod, uint32_t net, uint32_t tag) const {
  const size_t mask = slots.size() - 1;
  const int bits = __builtin_ctzll(slots.size());
  for (size_t at = static_cast<uint32_t>(tag * 0x9e3779b1u) >> (32 - bits);; at = (at + 1) & mask) {
    const uint32_t place = slots[at];
    if (place == 0)
      return at;
    const Ports& run = runs[place - 1];
    if (tags[place - 1] == tag && run.mod == mod && run.net == net)
      return at;
  }
}

void PortsByNet_T::Grow() {
  std::vector<uint32_t> old(slots.empty() ? kFirstSlots : 2 * slots.size(), 0);
  old.swap(slots);
  for (uint32_t place : old) {
    if (place == 0)
      continue;
    const Ports& run = runs[place - 1];
    slots[Probe(run.mod, run.net, tags[place - 1])] = place;
  }
}

void PortsByNet_T::Add(const mod_T* mod, node_T* port, uint32_t net) {
  if ((runs.size() + 1) * 2 > slots.size())
    Grow();
  const uint32_t tag = TagOf(mod->id, net);
  const size_t at = Probe(mod->id, net, tag);
  if (slots[at] == 0) {
    runs.push_back(Ports{mod->id, net, 0, true, port, {}});
    tags.push_back(tag);
    slots[at] = static_cast<uint32_t>(runs.size());
    return;
  }
  AddTo(&runs[slots[at] - 1], port);
}

void PortsByNet_T::AddTo(Ports* run, node_T* port) {
  if (run->more.empty()) {
    run->more.reserve(4);
    run->more.push_back(run->one);
  }
  run->more.push_back(port);
  run->sorted = false;
}

PortsByNet_T::Run PortsByNet_T::Find(const mod_T* mod, uint32_t net) {
  const size_t at = slots.empty() ? 0 : Probe(mod->id, net, TagOf(mod->id, net));
  if (slots.empty() || slots[at] == 0)
    return Run{nullptr, nullptr, nullptr};
  Ports& run = runs[slots[at] - 1];
  if (run.more.empty())
    return Run{&run.one, &run.one + 1, &run.takenIn};
  if (!run.sorted) {
    SortByName(&run.more);
    run.sorted = true;
  }
  return Run{run.more.data(), run.more.data() + run.more.size(), &run.takenIn};
}

void PortsByNet_T::ClearTaken() {
  for (Ports& run : runs)
    run.takenIn = 0;
}

// Port order is name order: names are unique among a module's ports.
void PortsByNet_T::SortByName(std::vector<node_T*>* ports) {
  std::vector<velmo::Keyed_T> keyed;
  std::vector<velmo::Keyed_T> scratch;
  keyed.reserve(ports->size());
  for (node_T* port : *ports)
    keyed.push_back(velmo::Keyed_T{velmo::PaddedPrefix(port->port->Get()), port});
  velmo::SortKeyed(&keyed, PortNamesBefore, &scratch);
  for (size_t i = 0; i < keyed.size(); ++i)
    (*ports)[i] = static_cast<node_T*>(keyed[i].element);
}
