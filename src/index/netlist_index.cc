#include "index/netlist_index.h"

#include <cstring>

#include "velmo/none.h"
#include "velmo/schar.h"
#include "velmo/words.h"

using velmo::MEM_FP;
using velmo::NONE;

// Board logs hold a name (a module, a net, a port of a large module) in
// every 14 to 21 bytes, denser logs one in 12: room for one in 16 bytes
// spares most of the growing, and the room a large table would reach
// anyway. The room is capped, so that a large input of few names (a log of
// comments) does not cost a large table: 2^20 slots (16 MiB) at most, past
// which the table grows as it fills, as it would without the hint.
void NetlistIndex_T::ExpectInput(uint64_t bytes) {
  const uint64_t kBytesPerName = 16;
  const uint64_t kMostNames = (uint64_t{1} << 20) / 4 * 3;
  const uint64_t expected = bytes / kBytesPerName;
  names.Reserve(static_cast<size_t>(expected < kMostNames ? expected : kMostNames));
}

void NetlistIndex_T::AddBatch(batch_T* batch) {
  // A net's number is that of the first batch on a net of its name.
  bool first;
  batch_T* named = static_cast<batch_T*>(names.FindOrAdd(
      kNets, batch->net->Get(), batch->netLength, [batch] { return batch; }, &first));
  log.Add(batch, named->number);
}

const std::vector<mod_T*>& NetlistIndex_T::CloseBatch(batch_T* batch) {
  closed.swap(*open.Joined());
  order.SortByName(&closed);
  log.Close(batch, closed, open);
  open.Close();
  return closed;
}

node_T* NetlistIndex_T::ConnectingPort(const batch_T* batch, size_t position, mod_T* member) {
  // With several batches on the net, another one may hold an earlier port: if this batch made "p7"
  // and another "p2", the answer is "p2", which only the search over the whole net finds.
  if (log.AloneOnNet(batch->number))
    return log.FirstPort(batch->number, position);
  return FirstOnNet(member, log.NetOf(batch->number));
}

namespace {

// Whether the name `text` (of `length` bytes), whose first eight bytes are
// those of `known`, comes before `known`: in the rest of the two, as
// CompareNames orders them. REQUIRES: length >= 8.
bool RestBefore(const char* text, size_t length, const velmo::PaddedText_T& known) {
  const size_t knownLength = known.Length();
  const size_t shorter = length < knownLength ? length : knownLength;
  const int order = memcmp(text + 8, known.Text() + 8, shorter - 8);
  return order != 0 ? order < 0 : length < knownLength;
}

}  // namespace

// The list is in port order, so the walk that looks for the name also finds
// where it belongs: before the first port that comes after it.
node_T* NetlistIndex_T::ScanPorts(mod_T* mod, const char* name, size_t length,
                                  velmo::MemNode_T** place) const {
  // The name's prefix, as a port's is: for a name of under eight bytes,
  // equal prefixes are equal names.
  const uint64_t prefix = velmo::BigEndian(velmo::LoadUpTo8(name, length < 8 ? length : 8));
  velmo::MemNode_T* at = mod->ports->First();
  for (; at != NONE; at = at->next) {
    node_T* port = static_cast<node_T*>(at->data);
    const velmo::PaddedText_T known = port->port->Padded();
    const uint64_t knownPrefix = known.Prefix();
    if (knownPrefix < prefix)
      continue;
    if (knownPrefix > prefix)
      break;
    if (length < 8 || known.Equals(name, length))
      return port;
    if (RestBefore(name, length, known))
      break;
  }
  *place = at;
  return NONE;
}

// A large module's list takes the port at its end: it is put in port order
// when it is next asked for in order.
void NetlistIndex_T::AddLargePort(mod_T* mod, node_T* port) {
  open.NotePort(mod, port);
  if (listed.Tracks(mod))
    listed.Add(mod, port);
  mod->key->data = port;
  mod->ports->Append();
  if (byNet.Tracks(mod))
    byNet.Add(mod, port, log.NetOf(port->batch));
}

// The module has outgrown the walk: its ports join the table.
void NetlistIndex_T::Outgrown(mod_T* mod) {
  MEM_FP* ports = mod->ports;
  for (ports->First(); ports->Node() != NONE; ports->Next()) {
    node_T* known = static_cast<node_T*>(ports->Data());
    bool added;
    const velmo::PaddedText_T name = known->port->Padded();
    names.FindOrAdd(PortScope(mod), name.Text(), name.Length(), [known] { return known; },
                    &added);
  }
}

PortsByNet_T::Ports NetlistIndex_T::RunOnNet(mod_T* mod, uint32_t net) {
  if (!byNet.Tracks(mod))
    byNet.Track(mod, log.Nets());
  return byNet.Find(mod, net);
}

node_T* NetlistIndex_T::FirstOnNet(mod_T* mod, uint32_t net) {
  if (!IsSmall(mod)) {
    const PortsByNet_T::Ports run = RunOnNet(mod, net);
    return run.count == 0 ? NONE : run.first[0];
  }
  // Port order makes the first match the answer, so the walk can stop there.
  MEM_FP* ports = PortsInOrder(mod);
  for (ports->First(); ports->Node() != NONE; ports->Next()) {
    node_T* port = static_cast<node_T*>(ports->Data());
    if (log.NetOf(port->batch) == net)
      return port;
  }
  return NONE;
}

// Both branches replace the old contents of `ports`, leaving it empty when nothing matches.
void NetlistIndex_T::PortsOnNet(mod_T* mod, uint32_t net, std::vector<node_T*>* ports) {
  if (!IsSmall(mod)) {
    const PortsByNet_T::Ports run = RunOnNet(mod, net);
    ports->assign(run.first, run.first + run.count);
    return;
  }
  ports->clear();
  MEM_FP* list = PortsInOrder(mod);
  for (list->First(); list->Node() != NONE; list->Next()) {
    node_T* port = static_cast<node_T*>(list->Data());
    if (log.NetOf(port->batch) == net)
      ports->push_back(port);
  }
}
