#include "index/module_order.h"

#include <cassert>

#include "velmo/schar.h"

void ModuleOrder_T::Add(mod_T* mod) {
  mod->id = static_cast<uint32_t>(made.size());
  made.push_back(mod);
  prefixes.push_back(mod->name->Padded().Prefix());
  mod->key->data = mod;
  modules->Append();
}

const std::vector<mod_T*>& ModuleOrder_T::InOrder() {
  // `made` only grows, so equal sizes mean nothing was added since the last sort.
  if (ordered.size() == made.size())
    return ordered;
  std::vector<void*> order;
  modules->Sort(&order);
  ordered.resize(order.size());
  for (size_t i = 0; i < order.size(); ++i)
    ordered[i] = static_cast<mod_T*>(order[i]);
  return ordered;
}

// The prefixes are kept by id: a batch's modules are sorted without a read
// of their names but where prefixes tie.
void ModuleOrder_T::SortByName(std::vector<mod_T*>* mods) {
  const size_t count = mods->size();
  velmo::Keyed_T* keyed = byName.Items(count);
  for (size_t i = 0; i < count; ++i) {
    mod_T* mod = (*mods)[i];
    assert(mod->id < made.size() && made[mod->id] == mod);
    keyed[i] = velmo::Keyed_T{prefixes[mod->id], mod};
  }
  const velmo::Keyed_T* sorted = byName.Sort(count);
  for (size_t i = 0; i < count; ++i)
    (*mods)[i] = static_cast<mod_T*>(sorted[i].element);
}
