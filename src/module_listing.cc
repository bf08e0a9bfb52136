// "#all_list": the per-module connection listing.
//
//   #module,U1
//   ,#port,1,N1,R5.2,U2.3
//
// One module line per module in name order, then one line per port with its
// net and the other modules of the port's batch, each with its first port
// on that net. After `listMax` entries the line ends with the cut-off mark
// ",\x81\x60" (a comma and the Shift-JIS wave dash), even when nothing more
// was left out.

#include <cstring>

#include "line_buffer.h"
#include "net_csv_inf.h"
#include "velmo/none.h"

using velmo::MEM_FP;
using velmo::NONE;

namespace {

const char kCutOffMark[] = ",\x81\x60";

// The first port of `mod`, in port order, on the net `net`; NONE when all
// of the module's pairs in that batch were rejected as duplicates.
node_T* ConnectingPort(mod_T* mod, const char* net) {
  MEM_FP* ports = mod->ports;
  for (ports->First(); ports->Node() != NONE; ports->Next()) {
    node_T* port = static_cast<node_T*>(ports->Data());
    if (strcmp(port->net->Get(), net) == 0)
      return port;
  }
  return NONE;
}

}  // namespace

void NetCsvInf_T::DoAllList(velmo::CsvInf_T*) {
  LineBuffer_T line;
  for (modules->First(); modules->Node() != NONE; modules->Next()) {
    mod_T* mod = static_cast<mod_T*>(modules->Data());
    line.Clear();
    line.Add("#module,");
    line.AddField(mod->name->Get());
    line.Add("\n");
    Put(line.Get());

    MEM_FP* ports = mod->ports;
    for (ports->First(); ports->Node() != NONE; ports->Next()) {
      node_T* port = static_cast<node_T*>(ports->Data());
      const char* net = port->net->Get();
      line.Clear();
      line.Add(",#port,");
      line.AddField(port->port->Get());
      line.Add(",");
      line.AddField(net);
      line.Add(",");
      int32_t count = 0;
      MEM_FP* members = port->members;
      for (members->First(); members->Node() != NONE; members->Next()) {
        mod_T* other = static_cast<mod_T*>(members->Data());
        // Names are unique among modules, so the record is the module.
        if (other == mod)
          continue;
        if (count > 0)
          line.Add(",");
        node_T* connecting = ConnectingPort(other, net);
        if (connecting == NONE)
          line.AddField(other->name->Get());
        else
          line.AddField(other->name->Get(), '.', connecting->port->Get());
        if (++count == listMax) {
          line.Add(kCutOffMark);
          break;
        }
      }
      line.Add("\n");
      Put(line.Get());
    }
  }
}
