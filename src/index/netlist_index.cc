#include "index/netlist_index.h"

#include <algorithm>
#include <cstring>

#include "velmo/keyed_sort.h"
#include "velmo/mem_index.h"
#include "velmo/none.h"

using velmo::MEM_FP;
using velmo::NONE;

namespace {

// Modules with more ports than this are looked up by net through a table;
// smaller ones are walked.
const int32_t kWalkPorts = 16;

// Modules with fewer ports than this are searched by a walk of their ports;
// larger ones (few, but many of the ports) through the name table.
const int32_t kScanPorts = 16;

// Batches of up to this many modules are sorted by insertion.
const size_t kInsertionModules = 16;


}  // namespace

namespace {

bool ModuleNamesBefore(const void* a, const void* b) {
  return velmo::ComparePadded(static_cast<const mod_T*>(a)->name->Get(),
                              static_cast<const mod_T*>(b)->name->Get()) < 0;
}

}  // namespace

// Sorts `mods` by name, the order of the lists: by NamePrefix, and by the
// names where prefixes tie. A batch's few modules go by insertion, more
// through SortKeyed.
void NetlistIndex_T::SortByName(std::vector<mod_T*>* mods) {
  const size_t count = mods->size();
  if (count <= kInsertionModules) {
    mod_T** items = mods->data();
    for (size_t i = 1; i < count; ++i) {
      mod_T* moving = items[i];
      const uint64_t key = states[moving->id].prefix;
      size_t at = i;
      for (; at > 0; --at) {
        const uint64_t other = states[items[at - 1]->id].prefix;
        if (other < key || (other == key && !ModuleNamesBefore(moving, items[at - 1])))
          break;
        items[at] = items[at - 1];
      }
      items[at] = moving;
    }
    return;
  }
  byName.clear();
  byName.reserve(count);
  for (mod_T* mod : *mods)
    byName.push_back(velmo::Keyed_T{states[mod->id].prefix, mod});
  velmo::SortKeyed(&byName, ModuleNamesBefore, &scratch);
  for (size_t i = 0; i < byName.size(); ++i)
    (*mods)[i] = static_cast<mod_T*>(byName[i].element);
}

NetlistIndex_T::NetlistIndex_T(MEM_FP* moduleList)
    : modules(moduleList), openBatch(0), netBytes(0), lastFound(NONE), lastLength(0) {}

mod_T* NetlistIndex_T::FindModule(const char* name) const {
  return static_cast<mod_T*>(names.Find(kModules, name, strlen(name)));
}

void NetlistIndex_T::AddBatch(batch_T* batch) {
  // A net's number is that of the first batch on a net of its name.
  bool first;
  batch_T* named = static_cast<batch_T*>(
      names.FindOrAdd(kNets, batch->net->Get(), batch->netLength,
                      [batch] { return batch; }, &first));
  // Batches are numbered in the order made, so each one is the next.
  batches.push_back(batch);
  netBytes += batch->netLength;
  netOf.push_back(named->number);
  batchesOnNet.push_back(0);
  ++batchesOnNet[named->number];
}

void NetlistIndex_T::Join(mod_T* mod) {
  ModuleState& state = states[mod->id];
  if (state.joinedIn == openBatch)
    return;
  state.joinedIn = openBatch;
  state.firstInOpen = NONE;
  joined.push_back(mod);
}

const std::vector<mod_T*>& NetlistIndex_T::CloseBatch(batch_T* batch) {
  closed.swap(joined);
  joined.clear();
  SortByName(&closed);
  ++openBatch;
  if (batch != NONE) {
    firstPortsAt.push_back(firstPorts.size());
    for (mod_T* mod : closed)
      firstPorts.push_back(states[mod->id].firstInOpen);
  }
  return closed;
}

size_t NetlistIndex_T::MemberCount(size_t most) const {
  size_t count = 0;
  for (size_t batch = 0; batch < firstPortsAt.size(); ++batch) {
    const size_t end = batch + 1 < firstPortsAt.size() ? firstPortsAt[batch + 1] : firstPorts.size();
    const size_t members = end - firstPortsAt[batch];
    count += members < most ? members : most;
  }
  return count;
}

node_T* NetlistIndex_T::ConnectingPort(const batch_T* batch, size_t position, mod_T* member) {
  const uint32_t net = netOf[batch->number];
  if (batchesOnNet[net] == 1)
    return firstPorts[firstPortsAt[batch->number] + position];
  return FirstOnNet(member, net);
}

bool NetlistIndex_T::IsScanned(const mod_T* mod) const {
  return mod->ports->Count() < kScanPorts;
}

node_T* NetlistIndex_T::ScanPorts(mod_T* mod, const char* name, size_t length) const {
  // The name's first word, zero-padded as a port's text is: for a name of
  // under eight bytes, equal first words are equal names.
  const uint64_t first = velmo::LoadUpTo8(name, length < 8 ? length : 8);
  MEM_FP* ports = mod->ports;
  for (ports->First(); ports->Node() != NONE; ports->Next()) {
    node_T* port = static_cast<node_T*>(ports->Data());
    const char* known = port->port->Get();
    if (velmo::Load64(known) == first && (length < 8 || velmo::PaddedEquals(known, name, length)))
      return port;
  }
  return NONE;
}

void NetlistIndex_T::AddPort(mod_T* mod, node_T* port) {
  // Every module of a record joins the open batch before its ports are made.
  node_T*& first = states[mod->id].firstInOpen;
  if (first == NONE || velmo::ComparePadded(port->port->Get(), first->port->Get()) < 0)
    first = port;
  bool wasScanned = IsScanned(mod);
  mod->key->data = port;
  mod->ports->Append();
  if (byNet.Tracks(mod))
    byNet.Add(mod, port, NetOf(port));
  if (!wasScanned || IsScanned(mod))
    return;
  // The module has outgrown the walk: its ports join the table.
  MEM_FP* ports = mod->ports;
  for (ports->First(); ports->Node() != NONE; ports->Next()) {
    node_T* known = static_cast<node_T*>(ports->Data());
    bool added;
    const char* name = known->port->Get();
    names.FindOrAdd(PortScope(mod), name, velmo::PaddedLength(name), [known] { return known; },
                    &added);
  }
}

bool NetlistIndex_T::IsLarge(const mod_T* mod) const {
  return mod->ports->Count() > kWalkPorts;
}

MEM_FP* NetlistIndex_T::PortsInOrder(mod_T* mod) {
  mod->ports->Sort();
  return mod->ports;
}

PortsByNet_T::Run NetlistIndex_T::RunOnNet(mod_T* mod, uint32_t net) {
  if (!byNet.Tracks(mod))
    byNet.Track(mod, netOf);
  return byNet.Find(mod, net);
}

node_T* NetlistIndex_T::FirstOnNet(mod_T* mod, uint32_t net) {
  if (IsLarge(mod)) {
    PortsByNet_T::Run run = RunOnNet(mod, net);
    return run.first == run.last ? NONE : *run.first;
  }
  MEM_FP* ports = PortsInOrder(mod);
  for (ports->First(); ports->Node() != NONE; ports->Next()) {
    node_T* port = static_cast<node_T*>(ports->Data());
    if (NetOf(port) == net)
      return port;
  }
  return NONE;
}

void NetlistIndex_T::UnwrittenOnNet(mod_T* mod, uint32_t net, uint32_t table,
                                    std::vector<node_T*>* unwritten) {
  unwritten->clear();
  if (IsLarge(mod)) {
    // A run is written whole once it is taken, so a run taken in this table
    // has nothing left.
    PortsByNet_T::Run run = RunOnNet(mod, net);
    if (run.first == run.last || *run.takenIn == table)
      return;
    for (node_T* const* at = run.first; at != run.last; ++at) {
      if ((*at)->done != table)
        unwritten->push_back(*at);
    }
    *run.takenIn = table;
    return;
  }
  MEM_FP* ports = PortsInOrder(mod);
  for (ports->First(); ports->Node() != NONE; ports->Next()) {
    node_T* port = static_cast<node_T*>(ports->Data());
    if (port->done != table && NetOf(port) == net)
      unwritten->push_back(port);
  }
}

void NetlistIndex_T::ClearTableMarks() {
  for (mod_T* mod : made) {
    for (mod->ports->First(); mod->ports->Node() != NONE; mod->ports->Next())
      static_cast<node_T*>(mod->ports->Data())->done = 0;
  }
  for (batch_T* batch : batches)
    batch->gathered = 0;
  byNet.ClearTaken();
}

const std::vector<mod_T*>& NetlistIndex_T::ModulesInOrder() {
  if (ordered.size() == made.size())
    return ordered;
  // The module list sorts the modules made since and merges them in; its
  // new order is the one handed out.
  std::vector<void*> order;
  modules->Sort(&order);
  ordered.resize(order.size());
  for (size_t i = 0; i < order.size(); ++i)
    ordered[i] = static_cast<mod_T*>(order[i]);
  return ordered;
}
