// GatherPorts: the ports of a run of modules, read several lists at a time.
//
// Walking the model module by module, port by port, follows one pointer
// after another, and in a large model each of them is a wait on memory:
// ports were made net by net, so a module's ports lie far apart. Reading
// the port lists of a group of modules side by side, one step of each in
// turn, keeps that many loads in flight at once. Each list's cursor ends
// past its tail.

#ifndef TAVRIN_PORT_GATHER_H_
#define TAVRIN_PORT_GATHER_H_

#include <cstddef>
#include <vector>

#include "net_csv_inf.h"

// Lists modules at a time: enough to hide most of a memory wait.
const size_t kGatherModules = 16;

// Fills `ports` with the ports of mods[0] to mods[count - 1], module by
// module, each module's in the order of its port list; the ports of mods[j]
// are ports[starts[j]] up to ports[starts[j + 1]], `starts` having count + 1
// entries.
void GatherPorts(mod_T* const* mods, size_t count, std::vector<node_T*>* ports,
                 std::vector<size_t>* starts);

#endif  // TAVRIN_PORT_GATHER_H_
