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

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "line_buffer.h"
#include "net_csv_inf.h"
#include "velmo/none.h"

using velmo::MEM_FP;
using velmo::NONE;

namespace {

const char kCutOffMark[] = ",\x81\x60";

// Modules with at most this many ports are searched by a walk.
const int32_t kWalkPorts = 16;

// Finds a module's connecting port on a net: its first port, in port order,
// on that net; NONE when all of the module's pairs in that batch were
// rejected as duplicates. Large modules (ICs with hundreds of pins, met on
// every one of their nets) get, on first use, their ports sorted by net, so
// that each search is a binary search rather than a walk of all the ports.
class ConnectingPorts {
 public:
  node_T* Find(mod_T* mod, const velmo::sChar* net) {
    MEM_FP* ports = mod->ports;
    if (ports->Count() <= kWalkPorts) {
      for (ports->First(); ports->Node() != NONE; ports->Next()) {
        node_T* port = static_cast<node_T*>(ports->Data());
        // Ports of one batch share their net text.
        if (port->net == net || strcmp(port->net->Get(), net->Get()) == 0)
          return port;
      }
      return NONE;
    }
    std::vector<Entry>& byNet = sorted[mod];
    if (byNet.empty()) {
      int32_t order = 0;
      for (ports->First(); ports->Node() != NONE; ports->Next()) {
        node_T* port = static_cast<node_T*>(ports->Data());
        byNet.push_back(Entry{port->net->Get(), order++, port});
      }
      std::sort(byNet.begin(), byNet.end(), [](const Entry& a, const Entry& b) {
        int r = strcmp(a.net, b.net);
        return r != 0 ? r < 0 : a.order < b.order;
      });
    }
    const char* text = net->Get();
    auto first = std::lower_bound(
        byNet.begin(), byNet.end(), text,
        [](const Entry& entry, const char* wanted) { return strcmp(entry.net, wanted) < 0; });
    if (first == byNet.end() || strcmp(first->net, text) != 0)
      return NONE;
    return first->port;
  }

 private:
  struct Entry {
    const char* net;
    int32_t order;
    node_T* port;
  };
  std::unordered_map<const mod_T*, std::vector<Entry>> sorted;
};

// The entries of each batch's first members, formatted once per listing.
// Every port of a batch shares its member list and net, so all its port
// lines list the same modules with the same connecting ports; only the
// port's own module is left out, so the first listMax + 1 members are all
// a line can show.
class BatchEntries {
 public:
  BatchEntries(int32_t listMax, ConnectingPorts* connecting)
      : wanted(listMax + 1), ports(connecting) {}

  struct Entry {
    mod_T* mod;
    size_t from;  // the entry's text in Text()
    size_t length;
  };

  // The entries of the batch whose ports have `members` and `net`.
  const std::vector<Entry>& Of(MEM_FP* members, const velmo::sChar* net) {
    auto found = cache.find(members);
    if (found != cache.end())
      return found->second;
    std::vector<Entry>& entries = cache[members];
    int32_t count = 0;
    for (members->First(); members->Node() != NONE && count < wanted; members->Next()) {
      mod_T* other = static_cast<mod_T*>(members->Data());
      size_t from = text.Length();
      node_T* port = ports->Find(other, net);
      if (port == NONE)
        text.AddField(other->name->Get());
      else
        text.AddField(other->name->Get(), '.', port->port->Get());
      entries.push_back(Entry{other, from, text.Length() - from});
      ++count;
    }
    return entries;
  }

  const char* Text() const { return text.Get(); }

 private:
  int32_t wanted;
  ConnectingPorts* ports;
  std::unordered_map<const MEM_FP*, std::vector<Entry>> cache;
  LineBuffer_T text;
};

}  // namespace

void NetCsvInf_T::DoAllList(velmo::CsvInf_T*) {
  LineBuffer_T line;
  ConnectingPorts connecting;
  BatchEntries batchEntries(listMax, &connecting);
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
      line.Clear();
      line.Add(",#port,");
      line.AddField(port->port->Get());
      line.Add(",");
      line.AddField(port->net->Get());
      line.Add(",");
      // Making the batch's entries may walk this module's own ports (it is
      // one of the batch's members): keep our place in them.
      velmo::MemNode_T* place = ports->Node();
      const std::vector<BatchEntries::Entry>& entries = batchEntries.Of(port->members, port->net);
      ports->SetCursor(place);
      int32_t count = 0;
      for (const BatchEntries::Entry& entry : entries) {
        // Names are unique among modules, so the record is the module.
        if (entry.mod == mod)
          continue;
        if (count > 0)
          line.Add(",");
        line.Add(batchEntries.Text() + entry.from, entry.length);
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
