// ModuleWalk_T: every module with its ports, handed out one module at a
// time.
//
// Modules are read a group at a time, the port lists of the group side by
// side, one step of each in turn, so that a group's loads are in flight
// together instead of one waiting for the other (see prefetch.h). Both
// listings and the model's teardown walk the model this way.

#ifndef TAVRIN_INDEX_MODULE_WALK_H_
#define TAVRIN_INDEX_MODULE_WALK_H_

#include <cstddef>
#include <vector>

#include "index/records.h"

class ModuleWalk_T {
 public:
  // A walk of `mods`, in that order. With `inPortOrder` each module's port
  // list is put in port order first; without, the lists are left as they
  // are and the ports come in list order.
  ModuleWalk_T(const std::vector<mod_T*>& mods, bool inPortOrder);

  ModuleWalk_T(const ModuleWalk_T&) = delete;
  ModuleWalk_T& operator=(const ModuleWalk_T&) = delete;

  // The next module, and its ports[0] to ports[count - 1]; false when every
  // module has been handed out. The ports stay valid until the next call.
  bool Next(mod_T** mod, node_T* const** ports, size_t* count);

 private:
  void GatherGroup();

  const std::vector<mod_T*>& mods;
  const bool inPortOrder;
  size_t groupStart;               // the group's first module in `mods`
  size_t groupEnd;
  size_t nextModule;               // the next one to hand out
  std::vector<node_T*> ports;      // the group's ports, module by module
  std::vector<size_t> starts;      // where each module's ports begin
};

#endif  // TAVRIN_INDEX_MODULE_WALK_H_
