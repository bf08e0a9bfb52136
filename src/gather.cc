#include "gather.h"

#include "velmo/mem_fp.h"
#include "velmo/none.h"

using velmo::MEM_FP;
using velmo::MemNode_T;
using velmo::NONE;

void GatherModules(MEM_FP* modules, std::vector<mod_T*>* mods) {
  mods->clear();
  mods->reserve(static_cast<size_t>(modules->Count()));
  MemNode_T* starts[kGatherModules];
  size_t count = static_cast<size_t>(
      modules->Milestones(starts, static_cast<int32_t>(kGatherModules)));
  // Stretch i runs from starts[i] up to the next start, the last to the
  // tail; each is gathered on its own, then they are joined in order.
  std::vector<mod_T*> stretches[kGatherModules];
  MemNode_T* at[kGatherModules];
  MemNode_T* end[kGatherModules];
  for (size_t i = 0; i < count; ++i) {
    at[i] = starts[i];
    end[i] = i + 1 < count ? starts[i + 1] : NONE;
  }
  size_t unfinished = count;
  while (unfinished > 0) {
    for (size_t i = 0; i < count; ++i) {
      if (at[i] == end[i])
        continue;
      stretches[i].push_back(static_cast<mod_T*>(at[i]->data));
      at[i] = at[i]->next;
      if (at[i] == end[i])
        --unfinished;
    }
  }
  for (size_t i = 0; i < count; ++i)
    mods->insert(mods->end(), stretches[i].begin(), stretches[i].end());
}

void GatherPorts(mod_T* const* mods, size_t count, std::vector<node_T*>* ports,
                 std::vector<size_t>* starts) {
  starts->resize(count + 1);
  size_t total = 0;
  for (size_t j = 0; j < count; ++j) {
    (*starts)[j] = total;
    total += static_cast<size_t>(mods[j]->ports->Count());
  }
  (*starts)[count] = total;
  ports->resize(total);

  // One step of every unfinished list per round; `next` is where each
  // module's following port goes.
  std::vector<size_t> next(starts->begin(), starts->end() - 1);
  size_t unfinished = 0;
  for (size_t j = 0; j < count; ++j) {
    if (mods[j]->ports->First() != NONE)
      ++unfinished;
  }
  while (unfinished > 0) {
    for (size_t j = 0; j < count; ++j) {
      MEM_FP* list = mods[j]->ports;
      if (list->Node() == NONE)
        continue;
      node_T* port = static_cast<node_T*>(list->Data());
      // The port record and its name, made together, are read next.
      __builtin_prefetch(port);
      __builtin_prefetch(reinterpret_cast<const char*>(port) + 64);
      (*ports)[next[j]++] = port;
      if (list->Next() == NONE)
        --unfinished;
    }
  }
}
