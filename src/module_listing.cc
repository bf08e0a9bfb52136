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
#include <cstdint>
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
      byNet.reserve(static_cast<size_t>(ports->Count()));
      for (ports->First(); ports->Node() != NONE; ports->Next()) {
        node_T* port = static_cast<node_T*>(ports->Data());
        byNet.push_back(Entry{port->net->Get(), port});
      }
      // Stable: ports on one net stay in port order.
      std::stable_sort(byNet.begin(), byNet.end(), [](const Entry& a, const Entry& b) {
        return strcmp(a.net, b.net) < 0;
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

  // One entry: a member and the length of its text. A batch's texts follow
  // one another in Text(), after its net field.
  struct Entry {
    mod_T* mod;
    size_t length;
  };

  struct Batch {
    size_t textFrom;    // the net field with its comma, then the entries
    size_t netLength;
    size_t firstEntry;  // in Entries()
    size_t entryCount;
  };

  // The batch of `port`, its texts made on first use.
  const Batch& Of(const node_T* port) {
    uint32_t& at = made[static_cast<size_t>(port->batch)];
    if (at == kNotMade) {
      at = static_cast<uint32_t>(batches.size());
      Make(port->members, port->net);
    }
    return batches[at];
  }

  const char* Text() const { return text.Get(); }
  const Entry* Entries() const { return entries.data(); }

 private:
  static constexpr uint32_t kNotMade = UINT32_MAX;

  void Make(MEM_FP* members, const velmo::sChar* net) {
    Batch batch;
    batch.textFrom = text.Length();
    text.AddField(net->Get());
    text.Add(",", 1);
    batch.netLength = text.Length() - batch.textFrom;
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
      entries.push_back(Entry{other, text.Length() - from});
      ++count;
    }
    batch.entryCount = static_cast<size_t>(count);
    batches.push_back(batch);
  }

  std::vector<uint32_t> made;  // by batch number: its place in `batches`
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
      const BatchEntries::Batch& batch = batchEntries.Of(port);
      ports->SetCursor(place);
      const char* text = batchEntries.Text() + batch.textFrom;
      out.Add(text, batch.netLength);
      text += batch.netLength;
      const BatchEntries::Entry* entry = batchEntries.Entries() + batch.firstEntry;
      int32_t written = 0;
      for (const BatchEntries::Entry* end = entry + batch.entryCount; entry != end; ++entry) {
        const char* entryText = text;
        text += entry->length;
        // Names are unique among modules, so the record is the module.
        if (entry->mod == mod)
          continue;
        if (written > 0)
          out.Add(",", 1);
        out.Add(entryText, entry->length);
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
