#include "port_gather.h"

#include "velmo/mem_fp.h"
#include "velmo/none.h"

using velmo::MEM_FP;
using velmo::NONE;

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
