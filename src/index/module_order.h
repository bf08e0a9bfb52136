// ModuleOrder_T: the modules of the model in the order made and in name
// order.
//
// A module's id is its place in the order made. Name order is built in bulk
// when first asked for and kept until modules are added, never on every
// insert: the model's module list sorts the modules made since and merges
// them in. Sorting by name goes by each module's name prefix, kept by id,
// and by the names only where prefixes tie.

#ifndef TAVRIN_INDEX_MODULE_ORDER_H_
#define TAVRIN_INDEX_MODULE_ORDER_H_

#include <cstdint>
#include <vector>

#include "index/records.h"
#include "velmo/name_sort.h"
#include "velmo/mem_fp.h"

class ModuleOrder_T {
 public:
  // `modules` is the model's module list: every module added joins it.
  explicit ModuleOrder_T(velmo::MEM_FP* moduleList) : modules(moduleList) {}

  ModuleOrder_T(const ModuleOrder_T&) = delete;
  ModuleOrder_T& operator=(const ModuleOrder_T&) = delete;

  // `mod`, just made, gets the next id and joins the module list.
  void Add(mod_T* mod);

  // Every module, by id.
  const std::vector<mod_T*>& Made() const { return made; }

  // Every module in name order; the module list is in name order too.
  const std::vector<mod_T*>& InOrder();

  // Puts `mods` in name order. REQUIRES: each of them was added.
  void SortByName(std::vector<mod_T*>* mods);

 private:
  velmo::MEM_FP* modules;
  std::vector<mod_T*> made;        // by id
  std::vector<uint64_t> prefixes;  // each name's prefix, by id
  std::vector<mod_T*> ordered;     // by name, once asked for
  velmo::NameSort_T byName;       // room of SortByName
};

#endif  // TAVRIN_INDEX_MODULE_ORDER_H_
