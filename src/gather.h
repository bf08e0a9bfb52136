// Gathering the model's records in walk order, several lists at a time.
//
// Walking the model module by module, port by port, follows one pointer
// after another, and in a large model each of them is a wait on memory:
// modules and ports were made in input order, net by net, so neighbours in
// a list lie far apart. Reading several lists (or stretches of one list)
// side by side, one step of each in turn, keeps that many loads in flight
// at once.

#ifndef TAVRIN_GATHER_H_
#define TAVRIN_GATHER_H_

#include <cstddef>
#include <vector>

#include "net_csv_inf.h"

// Lists read side by side: enough to hide most of a memory wait.
const size_t kGatherModules = 16;

// Fills `mods` with the modules of `modules`, in list order. The list's
// cursor does not move.
void GatherModules(velmo::MEM_FP* modules, std::vector<mod_T*>* mods);

// Fills `ports` with the ports of mods[0] to mods[count - 1], module by
// module, each module's in the order of its port list; the ports of mods[j]
// are ports[starts[j]] up to ports[starts[j + 1]], `starts` having count + 1
// entries. Each port list's cursor ends past its tail.
void GatherPorts(mod_T* const* mods, size_t count, std::vector<node_T*>* ports,
                 std::vector<size_t>* starts);

#endif  // TAVRIN_GATHER_H_
