// NetlistIndex_T: the index layer under the netlist model. It answers what
// the record handlers and the listings ask of the model, at a cost that
// follows what they ask and not the size of the model, through parts with
// one job each:
// - NameTable_T: a module by name, a port of a large module by name, a
//   net's first batch by name (a keyed hash table);
// - BatchLog_T: the batches by number, their nets and the first ports of
//   each batch's members; OpenBatch_T: the batch being declared;
// - ModuleOrder_T: the modules in the order made and in name order, built
//   in bulk when first asked for, never on every insert;
// - PortsByNet_T: a large module's ports on one net;
// - ListedPorts_T: the ports of a table's column modules that may still
//   start a row.
// The front joins them: a new module or port goes into each part that keeps
// it, and a module's ports on a net come from a walk of a small module or
// from the table of a large one.
//
// The model owns every record; the index only refers to them, and puts new
// modules and ports into the model's lists (see records.h).

#ifndef TAVRIN_INDEX_NETLIST_INDEX_H_
#define TAVRIN_INDEX_NETLIST_INDEX_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "index/batch_log.h"
#include "index/listed_ports.h"
#include "index/module_order.h"
#include "index/name_table.h"
#include "index/open_batch.h"
#include "index/ports_by_net.h"
#include "index/records.h"
#include "velmo/mem_fp.h"
#include "velmo/none.h"

class NetlistIndex_T {
 public:
  // `modules` is the model's module list: new modules join it, and it is in
  // name order whenever the index hands out modules in order.
  explicit NetlistIndex_T(velmo::MEM_FP* modules) : order(modules) {}

  NetlistIndex_T(const NetlistIndex_T&) = delete;
  NetlistIndex_T& operator=(const NetlistIndex_T&) = delete;

  // An input of about `bytes` bytes is about to be read (0: its size is not
  // known): the name table makes room at once for the names such an input
  // commonly holds, rather than growing step by step while it is read.
  void ExpectInput(uint64_t bytes);

  // The module named by the `length` bytes of `name`, or NONE.
  mod_T* FindModule(const char* name, size_t length) const {
    return static_cast<mod_T*>(names.Find(kModules, name, length));
  }

  // The module named `name` (of `length` bytes). When there is none, make()
  // makes it (named so, its lists made), it joins the module list, and
  // `made` is set.
  template <typename Make>
  mod_T* FindOrAddModule(const char* name, size_t length, Make make, bool* made);

  // The port of `mod` named `name` (of `length` bytes). When there is none,
  // make() makes it (in the open batch), it joins mod's port list, and
  // `made` is set: a small module's in its place in port order (found by
  // the walk that looks for the name), a large one's at the end, put in
  // order when next asked for. REQUIRES: `mod` has joined the open batch
  // (Join).
  template <typename Make>
  node_T* FindOrAddPort(mod_T* mod, const char* name, size_t length, Make make, bool* made);

  // A new batch; its net is learnt, so that its ports can be found by net.
  // REQUIRES: batches are numbered from 0 in the order added, and each
  // one's netLength is set.
  void AddBatch(batch_T* batch);

  // `mod` joins the open batch (once, however often it is joined).
  void Join(mod_T* mod) { open.Join(mod); }

  // The modules that joined since the last call, in name order, each once;
  // `batch` is the batch they form, or NONE when they made no port. The
  // next batch opens. Valid until the next call.
  const std::vector<mod_T*>& CloseBatch(batch_T* batch);

  // The batches made (the open one included), numbered from 0 in the order
  // made.
  uint32_t BatchCount() const { return static_cast<uint32_t>(log.Count()); }
  // The batch numbered `number`. REQUIRES: number < BatchCount().
  batch_T* Batch(uint32_t number) const { return log.Of(number); }
  // The batch of `port`.
  batch_T* BatchOf(const node_T* port) const { return log.Of(port->batch); }
  // The number of `port`'s net: ports on nets of one name share it.
  uint32_t NetOf(const node_T* port) const { return log.NetOf(port->batch); }
  // Whether a port is on a net named by the `length` bytes of `name`: a
  // batch is made with its first port, so a net learnt is a net with one.
  bool HasNet(const char* name, size_t length) const {
    return names.Find(kNets, name, length) != velmo::NONE;
  }
  // The lengths of the batches' nets, summed.
  size_t NetBytes() const { return log.NetBytes(); }
  // The members of the closed batches, each batch counted up to `most`.
  size_t MemberCount(size_t most) const { return log.MemberCount(most); }

  // The first port of `mod`, in port order, on net `net`; NONE when it has
  // none (every pair of it in the batches on that net was a duplicate).
  node_T* FirstOnNet(mod_T* mod, uint32_t net);

  // The first port, in port order, on `batch`'s net of `member`, the
  // `position`th member of the (closed) batch, counted from 0; NONE when it
  // has none. On a net of one batch this is the member's first port in
  // that batch, noted when the batch was closed.
  node_T* ConnectingPort(const batch_T* batch, size_t position, mod_T* member);

  // Fills `ports` with the ports of `mod` on net `net`, in port order.
  void PortsOnNet(mod_T* mod, uint32_t net, std::vector<node_T*>* ports);

  // Walks the ports of `mod` that may start a row of a "#list" table, in
  // port order: each is given to visit(port), but for those on an excluded
  // net, which excluded(port) tells, and which drop out for good. So a
  // table walks its columns' ports on excluded nets once, not once per
  // table. REQUIRES: excluded(port) is true from its first true on (nets
  // are excluded for the rest of a run); visit() adds no port to `mod`.
  template <typename Excluded, typename Visit>
  void WalkRowStarts(mod_T* mod, Excluded excluded, Visit visit) {
    listed.Walk(mod, [this, mod] { return PortsInOrder(mod); }, excluded, visit);
  }

  // A module of up to kSmallPorts ports (most of them) is searched and
  // asked by net by a walk of its ports, which costs less than a hash; a
  // larger one has its ports in the name table and by net. The index
  // layer's parts that walk a module's ports on a net more than once use
  // it to choose too; nothing above the layer asks.
  static const int32_t kSmallPorts = 16;
  static bool IsSmall(const mod_T* mod) { return mod->ports->Count() <= kSmallPorts; }

  // `mod`'s port list, in port order.
  velmo::MEM_FP* PortsInOrder(mod_T* mod) {
    mod->ports->Sort();
    return mod->ports;
  }

  // Every module made, in the order made.
  const std::vector<mod_T*>& Modules() const { return order.Made(); }

  // Every module in name order; the module list is in name order too.
  const std::vector<mod_T*>& ModulesInOrder() { return order.InOrder(); }

 private:
  node_T* ScanPorts(mod_T* mod, const char* name, size_t length, velmo::MemNode_T** place) const;
  void AddSmallPort(mod_T* mod, node_T* port, velmo::MemNode_T* place);
  void AddLargePort(mod_T* mod, node_T* port);
  void Outgrown(mod_T* mod);
  PortsByNet_T::Ports RunOnNet(mod_T* mod, uint32_t net);
  static uint32_t PortScope(const mod_T* mod) { return kPortsOfModule0 + mod->id; }

  enum Scope : uint32_t { kModules, kNets, kPortsOfModule0 };

  NameTable_T names;       // modules, nets, ports of large modules
  ModuleOrder_T order;
  BatchLog_T log;
  OpenBatch_T open;
  PortsByNet_T byNet;      // large modules' ports by net
  ListedPorts_T listed;    // column modules' ports that may start a row
  std::vector<mod_T*> closed;  // the last closed batch's modules, by name
};

template <typename Make>
mod_T* NetlistIndex_T::FindOrAddModule(const char* name, size_t length, Make make, bool* made) {
  mod_T* mod = static_cast<mod_T*>(names.FindOrAdd(kModules, name, length, make, made));
  if (*made) {
    mod->listed = 0;
    order.Add(mod);
    open.AddModule(mod->id);
  }
  return mod;
}

template <typename Make>
node_T* NetlistIndex_T::FindOrAddPort(mod_T* mod, const char* name, size_t length, Make make,
                                      bool* made) {
  assert(open.HasJoined(mod));
  if (IsSmall(mod)) {
    velmo::MemNode_T* place;
    node_T* port = ScanPorts(mod, name, length, &place);
    *made = port == velmo::NONE;
    if (*made) {
      port = make();
      AddSmallPort(mod, port, place);
    }
    return port;
  }
  node_T* port = static_cast<node_T*>(names.FindOrAdd(PortScope(mod), name, length, make, made));
  if (*made)
    AddLargePort(mod, port);
  return port;
}

// A small module's port goes in its place in the list, which stays in port
// order; the module is not tracked by net (only large ones are).
inline void NetlistIndex_T::AddSmallPort(mod_T* mod, node_T* port, velmo::MemNode_T* place) {
  assert(IsSmall(mod) && !byNet.Tracks(mod));
  open.NotePort(mod, port);
  if (listed.Tracks(mod))
    listed.Add(mod, port);
  mod->key->data = port;
  mod->ports->InsertBefore(place);
  if (!IsSmall(mod))
    Outgrown(mod);
}

#endif  // TAVRIN_INDEX_NETLIST_INDEX_H_
