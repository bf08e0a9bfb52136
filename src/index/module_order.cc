/*
 * Numbers modules as they arrive and yields them by name, either all of them through the module
 * list or a given few through their stored prefixes. The id given by Add() indexes both `made` and
 * `prefixes`, so these two must grow together.
 */
#include "index/module_order.h"

#include <cassert>

#include "velmo/schar.h"

namespace {

bool ModuleNamesBefore(const void* a, const void* b) {
  return velmo::CompareNames(static_cast<const mod_T*>(a)->name->Get(),
                             static_cast<const mod_T*>(b)->name->Get()) < 0;
}

}  // namespace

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

// A batch's few modules are sorted on the stack, more in `byName`.
void ModuleOrder_T::SortByName(std::vector<mod_T*>* mods) {
  const size_t count = mods->size();
  velmo::Keyed_T few[velmo::kFewKeyed];
  velmo::Keyed_T* keyed = few;
  if (count > velmo::kFewKeyed) {
    byName.resize(count);
    keyed = byName.data();
  }
  for (size_t i = 0; i < count; ++i) {
    mod_T* mod = (*mods)[i];
    assert(mod->id < made.size() && made[mod->id] == mod);
    keyed[i] = velmo::Keyed_T{prefixes[mod->id], mod};
  }
  // `keyed` still points at the stack array exactly when `count` is at most kFewKeyed.
  if (keyed == few) {
    velmo::SortFewKeyed(few, count, ModuleNamesBefore);
  } else {
    velmo::SortKeyed(&byName, ModuleNamesBefore, &scratch);
    // Fetched again, since the sort is handed the vector itself and may change its storage.
    keyed = byName.data();
  }
  for (size_t i = 0; i < count; ++i)
    (*mods)[i] = static_cast<mod_T*>(keyed[i].element);
}
