// NetlistIndex_T: the index layer under the netlist model. It answers what
// the record handlers and the listings ask of the model, at a cost that
// follows what they ask and not the size of the model:
// - find a module by name, a port of a module by name (a keyed hash table);
// - join the open batch, and hand out its modules in name order;
// - the modules in name order, each with its ports in port order: the order
//   is built in bulk when first asked for and kept until records are added,
//   never on every insert, so no caller ever completes it;
// - a module's ports on one net (the one same-net test), those not yet
//   written by a table skipped;
// - a walk of every module with its ports, whose memory loads overlap.
//
// The model owns every record; the index only refers to them, and puts new
// modules and ports into the model's lists (see records.h).

#ifndef TAVRIN_INDEX_NETLIST_INDEX_H_
#define TAVRIN_INDEX_NETLIST_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "index/name_table.h"
#include "index/ports_by_net.h"
#include "index/records.h"
#include "velmo/keyed_sort.h"
#include "velmo/mem_fp.h"
#include "velmo/mem_index.h"

class NetlistIndex_T {
 public:
  // `modules` is the model's module list: new modules join it, and it is in
  // name order whenever the index hands out modules in order.
  explicit NetlistIndex_T(velmo::MEM_FP* modules);

  NetlistIndex_T(const NetlistIndex_T&) = delete;
  NetlistIndex_T& operator=(const NetlistIndex_T&) = delete;

  // The module named `name` (byte for byte), or NONE.
  mod_T* FindModule(const char* name) const;

  // The module named `name` (of `length` bytes). When there is none, make()
  // makes it (named so, its lists made), it joins the module list, and
  // `made` is set.
  template <typename Make>
  mod_T* FindOrAddModule(const char* name, size_t length, Make make, bool* made);

  // The port of `mod` named `name` (of `length` bytes). When there is none,
  // make() makes it, it joins mod's port list, and `made` is set.
  template <typename Make>
  node_T* FindOrAddPort(mod_T* mod, const char* name, size_t length, Make make, bool* made);

  // A new batch; its net is learnt, so that its ports can be found by net.
  // REQUIRES: batches are numbered from 0 in the order added, and each
  // one's netLength is set.
  void AddBatch(batch_T* batch);

  // The batch of `port`.
  batch_T* BatchOf(const node_T* port) const { return batches[port->batch]; }

  // Every batch, by number.
  const std::vector<batch_T*>& Batches() const { return batches; }

  // The lengths of the batches' nets, summed.
  size_t NetBytes() const { return netBytes; }

  // The members of the closed batches, each batch counted up to `most`.
  size_t MemberCount(size_t most) const;

  // `mod` joins the open batch (once, however often it is joined).
  void Join(mod_T* mod);

  // The modules that joined since the last call, in name order, each once;
  // `batch` is the batch they form, or NONE when they made no port. The
  // next batch opens. Valid until the next call.
  const std::vector<mod_T*>& CloseBatch(batch_T* batch);

  // The number of `port`'s net. Ports on nets of one name share it, in
  // whichever batch they were made.
  uint32_t NetOf(const node_T* port) const { return netOf[port->batch]; }

  // The first port of `mod`, in port order, on net `net`; NONE when it has
  // none (every pair of it in the batches on that net was a duplicate).
  node_T* FirstOnNet(mod_T* mod, uint32_t net);

  // The first port, in port order, on `batch`'s net of `member`, the
  // `position`th member of the (closed) batch, counted from 0; NONE when it
  // has none. On a net of one batch this is the member's first port in
  // that batch, noted when the batch was closed.
  node_T* ConnectingPort(const batch_T* batch, size_t position, mod_T* member);

  // Fills `unwritten` with the ports of `mod` on net `net` that table
  // `table` has not written (done != table), in port order. REQUIRES: the
  // caller writes all of them before the next call for this module, net
  // and table, so that a later call can pass over them at once.
  void UnwrittenOnNet(mod_T* mod, uint32_t net, uint32_t table, std::vector<node_T*>* unwritten);

  // Clears every mark a "#list" table leaves (the ports' `done`, the
  // batches' `gathered`, the runs taken), for when table numbers start
  // again.
  void ClearTableMarks();

  // `mod`'s port list, in port order.
  velmo::MEM_FP* PortsInOrder(mod_T* mod);

  // Every module made, in the order made.
  const std::vector<mod_T*>& Modules() const { return made; }

  // Every module in name order; the module list is in name order too.
  const std::vector<mod_T*>& ModulesInOrder();

 private:
  bool IsLarge(const mod_T* mod) const;
  // A module with few ports is searched by a walk of its ports, which
  // costs less than a hash; a larger one has its ports in `names`.
  bool IsScanned(const mod_T* mod) const;
  node_T* ScanPorts(mod_T* mod, const char* name, size_t length) const;
  void AddPort(mod_T* mod, node_T* port);
  PortsByNet_T::Run RunOnNet(mod_T* mod, uint32_t net);
  static uint32_t PortScope(const mod_T* mod) { return kPortsOfModule0 + mod->id; }
  void SortByName(std::vector<mod_T*>* mods);

  enum Scope : uint32_t { kModules, kNets, kPortsOfModule0 };

  velmo::MEM_FP* modules;
  NameTable_T names;               // modules, nets, ports
  std::vector<mod_T*> made;        // by id
  std::vector<mod_T*> ordered;     // by name: made[0, orderedCount)
  std::vector<batch_T*> batches;   // by number
  std::vector<uint32_t> netOf;     // by batch number
  // What the index keeps of one module, by module id: read together when a
  // module joins a batch, gets a port and is put in order.
  struct ModuleState {
    uint64_t prefix;          // its name's NamePrefix
    node_T* firstInOpen;      // its first port made in the open batch
                              // (when joined)
    uint32_t joinedIn;        // the batch it last joined
  };
  std::vector<ModuleState> states;
  std::vector<mod_T*> joined;      // the open batch's modules
  std::vector<mod_T*> closed;      // the last closed batch's, by name
  std::vector<node_T*> firstPorts;    // each batch's members' first ports,
  std::vector<size_t> firstPortsAt;   // in member order; by batch number
  std::vector<uint32_t> batchesOnNet;  // by net number
  std::vector<velmo::Keyed_T> byName;   // scratch of SortByName
  std::vector<velmo::Keyed_T> scratch;
  uint32_t openBatch;
  size_t netBytes;                 // see NetBytes()
  PortsByNet_T byNet;              // large modules' ports by net
  mod_T* lastFound;                // by FindOrAddModule, or NONE
  size_t lastLength;               // the length of its name
};

template <typename Make>
mod_T* NetlistIndex_T::FindOrAddModule(const char* name, size_t length, Make make, bool* made_) {
  // A module's pins often follow one another: the last module found is
  // tried before the table.
  if (lastFound != velmo::NONE && length == lastLength &&
      velmo::PaddedEquals(lastFound->name->Get(), name, length)) {
    *made_ = false;
    return lastFound;
  }
  mod_T* mod = static_cast<mod_T*>(names.FindOrAdd(kModules, name, length, make, made_));
  lastFound = mod;
  lastLength = length;
  if (*made_) {
    mod->id = static_cast<uint32_t>(made.size());
    made.push_back(mod);
    states.push_back(ModuleState{velmo::PaddedPrefix(mod->name->Get()), velmo::NONE, UINT32_MAX});
    mod->key->data = mod;
    modules->Append();
  }
  return mod;
}

template <typename Make>
node_T* NetlistIndex_T::FindOrAddPort(mod_T* mod, const char* name, size_t length, Make make,
                                      bool* made_) {
  node_T* port;
  if (IsScanned(mod)) {
    port = ScanPorts(mod, name, length);
    *made_ = port == velmo::NONE;
    if (*made_)
      port = make();
  } else {
    port = static_cast<node_T*>(names.FindOrAdd(PortScope(mod), name, length, make, made_));
  }
  if (*made_)
    AddPort(mod, port);
  return port;
}

#endif  // TAVRIN_INDEX_NETLIST_INDEX_H_
