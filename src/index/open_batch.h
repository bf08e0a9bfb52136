// OpenBatch_T: the batch being declared, until the open net is committed.
//
// It keeps which modules have joined the open batch, in the order they
// joined, and the first port (in port order) each of them has made in it:
// what the batch's log keeps of each member once the batch is closed.
// Joining is checked by the batch a module last joined, so closing costs
// nothing per module of the model.

#ifndef TAVRIN_INDEX_OPEN_BATCH_H_
#define TAVRIN_INDEX_OPEN_BATCH_H_

#include <cassert>
#include <cstdint>
#include <vector>

#include "index/records.h"

class OpenBatch_T {
 public:
  OpenBatch_T() = default;
  OpenBatch_T(const OpenBatch_T&) = delete;
  OpenBatch_T& operator=(const OpenBatch_T&) = delete;

  // A new module, with the id `id`. REQUIRES: ids are given from 0 in the
  // order made.
  void AddModule(uint32_t id);

  // `mod` joins the open batch, once however often it is joined.
  // REQUIRES: `mod` was added.
  void Join(mod_T* mod);
  bool HasJoined(const mod_T* mod) const {
    assert(mod->id < states.size());
    return states[mod->id].joinedIn == batch;
  }

  // `port`, made in the open batch, is a port of `mod`. REQUIRES:
  // HasJoined(mod).
  void NotePort(const mod_T* mod, node_T* port);

  // The first port (in port order) of `mod` made in the open batch; NONE
  // when it made none. REQUIRES: HasJoined(mod).
  node_T* FirstPort(const mod_T* mod) const {
    assert(HasJoined(mod));
    return states[mod->id].firstPort;
  }

  // The modules that joined the open batch, in the order they joined; the
  // caller may take them (swap) and put them in another order.
  std::vector<mod_T*>* Joined() { return &joined; }

  // Ends the open batch: the next one opens, with no module joined.
  void Close();

 private:
  // What the batch keeps of one module, by module id.
  struct ModuleState {
    node_T* firstPort;  // its first port made in the open batch
    uint32_t joinedIn;  // the batch it last joined
  };

  std::vector<ModuleState> states;  // by module id
  std::vector<mod_T*> joined;       // the open batch's modules
  uint32_t batch = 0;               // the open batch's count of closes
};

#endif  // TAVRIN_INDEX_OPEN_BATCH_H_
