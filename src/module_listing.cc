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

// The entries of each batch's first members, formatted once per listing,
// after the batch's net as a field and its comma. Every port of a batch
// shares its member list and net, so all its port lines list the same
// modules with the same connecting ports; only the port's own module is
// left out, so the first listMax + 1 members are all a line can show.
class BatchEntries {
 public:
  BatchEntries(int32_t batchCount, int32_t listMax, ConnectingPorts* connecting)
      : made(static_cast<size_t>(batchCount), kNotMade), wanted(listMax + 1), ports(connecting) {}

  struct Entry {
    mod_T* mod;
    size_t from;  // the entry's text in Text()
    size_t length;
  };

  // The batch's net field with its comma, from Text() + `*netFrom` on for
  // `*netLength` bytes, and the entries of its first members; in `entries`
  // from `*first` on, for `*count` entries.
  void Of(const node_T* port, size_t* netFrom, size_t* netLength, size_t* first, size_t* count) {
    size_t& at = made[static_cast<size_t>(port->batch)];
    if (at == kNotMade) {
      at = batches.size();
      Make(port->members, port->net);
    }
    const Batch& batch = batches[at];
    *netFrom = batch.netFrom;
    *netLength = batch.netLength;
    *first = batch.firstEntry;
    *count = batch.entryCount;
  }

  const char* Text() const { return text.Get(); }
  const Entry* Entries() const { return entries.data(); }

 private:
  static constexpr size_t kNotMade = static_cast<size_t>(-1);

  struct Batch {
    size_t netFrom;
    size_t netLength;
    size_t firstEntry;
    size_t entryCount;
  };

  void Make(MEM_FP* members, const velmo::sChar* net) {
    Batch batch;
    batch.netFrom = text.Length();
    text.AddField(net->Get());
    text.Add(",", 1);
    batch.netLength = text.Length() - batch.netFrom;
    batch.firstEntry = entries.size();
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
    batch.entryCount = static_cast<size_t>(count);
    batches.push_back(batch);
  }

  std::vector<size_t> made;  // by batch number: its place in `batches`
  std::vector<Batch> batches;
  std::vector<Entry> entries;
  int32_t wanted;
  ConnectingPorts* ports;
  LineBuffer_T text;
};

// Lines are gathered into pieces of about this size before they go to Put.
const size_t kPieceBytes = 64 * 1024;

}  // namespace

void NetCsvInf_T::DoAllList(velmo::CsvInf_T*) {
  LineBuffer_T out;
  ConnectingPorts connecting;
  BatchEntries batchEntries(batchCount, listMax, &connecting);
  for (modules->First(); modules->Node() != NONE; modules->Next()) {
    mod_T* mod = static_cast<mod_T*>(modules->Data());
    out.Add("#module,", 8);
    out.AddField(mod->name->Get());
    out.Add("\n", 1);

    MEM_FP* ports = mod->ports;
    for (ports->First(); ports->Node() != NONE; ports->Next()) {
      node_T* port = static_cast<node_T*>(ports->Data());
      out.Add(",#port,", 7);
      out.AddField(port->port->Get());
      out.Add(",", 1);
      // Making the batch's entries may walk this module's own ports (it is
      // one of the batch's members): keep our place in them.
      velmo::MemNode_T* place = ports->Node();
      size_t netFrom, netLength, first, count;
      batchEntries.Of(port, &netFrom, &netLength, &first, &count);
      ports->SetCursor(place);
      const char* text = batchEntries.Text();
      out.Add(text + netFrom, netLength);
      const BatchEntries::Entry* entry = batchEntries.Entries() + first;
      int32_t written = 0;
      for (const BatchEntries::Entry* end = entry + count; entry != end; ++entry) {
        // Names are unique among modules, so the record is the module.
        if (entry->mod == mod)
          continue;
        if (written > 0)
          out.Add(",", 1);
        out.Add(text + entry->from, entry->length);
        if (++written == listMax) {
          out.Add(kCutOffMark, sizeof kCutOffMark - 1);
          break;
        }
      }
      out.Add("\n", 1);
      if (out.Length() >= kPieceBytes) {
        Put(out.Get());
        out.Clear();
      }
    }
  }
  if (!out.Empty())
    Put(out.Get());
}
