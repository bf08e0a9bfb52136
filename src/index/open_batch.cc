/*
 * Stamps each module with the number of the batch it joined, so raising that number in Close
 * unjoins them all.
 */
#include "index/open_batch.h"

#include "velmo/none.h"
#include "velmo/schar.h"

using velmo::NONE;

void OpenBatch_T::AddModule(uint32_t id) {
  assert(id == states.size());
  static_cast<void>(id);
  // Batch numbers start at 0, so a stamp of 0 would already count as joined.
  states.push_back(ModuleState{NONE, UINT32_MAX});
}

void OpenBatch_T::Join(mod_T* mod) {
  assert(mod->id < states.size());
  ModuleState& state = states[mod->id];
  if (state.joinedIn == batch)
    return;
  state.joinedIn = batch;
  // Drops the port kept from an earlier batch, which NotePort would otherwise compare with.
  state.firstPort = NONE;
  joined.push_back(mod);
}

void OpenBatch_T::NotePort(const mod_T* mod, node_T* port) {
  assert(HasJoined(mod));
  node_T*& first = states[mod->id].firstPort;
  if (first == NONE || velmo::CompareNames(port->port->Get(), first->port->Get()) < 0)
    first = port;
}

void OpenBatch_T::Close() {
  joined.clear();
  ++batch;
}
