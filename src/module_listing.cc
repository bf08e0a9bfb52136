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
#include <vector>

#include "line_buffer.h"
#include "net_csv_inf.h"
#include "gather.h"
#include "ports_by_net.h"
#include "velmo/none.h"

using velmo::MEM_FP;
using velmo::NONE;

namespace {

const char kCutOffMark[] = ",\x81\x60";

// Finds modules' connecting ports on a net: for each module its first port,
// in port order, on that net; NONE when all of the module's pairs in that
// batch were rejected as duplicates. The port lists of small modules are
// read side by side and scanned; large modules are looked up by net.
class ConnectingPorts {
 public:
  // The connecting ports of mods[0] to mods[count - 1] on `net`, into
  // found[0] to found[count - 1].
  void Find(mod_T* const* mods, size_t count, const velmo::sChar* net, node_T** found) {
    small.clear();
    smallAt.clear();
    for (size_t j = 0; j < count; ++j) {
      if (mods[j]->ports->Count() <= kWalkPorts) {
        small.push_back(mods[j]);
        smallAt.push_back(j);
      } else {
        node_T* const* first;
        node_T* const* last;
        byNet.Find(mods[j], net, &first, &last);
        found[j] = first == NONE ? NONE : *first;
      }
    }
    GatherPorts(small.data(), small.size(), &ports, &starts);
    // Most nets met are the batch's own text; the others are read as text.
    for (node_T* port : ports)
      __builtin_prefetch(port->net);
    for (size_t k = 0; k < small.size(); ++k) {
      node_T* first = NONE;
      for (size_t at = starts[k]; at < starts[k + 1]; ++at) {
        node_T* port = ports[at];
        // Ports of one batch share their net text.
        if (port->net == net || strcmp(port->net->Get(), net->Get()) == 0) {
          first = port;
          break;
        }
      }
      found[smallAt[k]] = first;
    }
  }

 private:
  PortsByNet_T byNet;
  // Scratch of Find, kept between calls.
  std::vector<mod_T*> small;
  std::vector<size_t> smallAt;
  std::vector<node_T*> ports;
  std::vector<size_t> starts;
};

// The entries of each batch's first members, formatted once per listing,
// after the batch's net as a field and its comma. Every port of a batch
// shares its member list and net, so all its port lines list the same
// modules with the same connecting ports; only the port's own module is
// left out, so the first listMax + 1 members are all a line can show.
class BatchEntries {
 public:
  BatchEntries(int32_t batchCount, int32_t listMax, ConnectingPorts* connecting)
      : made(static_cast<size_t>(batchCount), kNotMade),
        wanted(static_cast<size_t>(listMax) + 1),
        ports(connecting) {
    // Every batch with a port is listed: room for all of them at once
    // rather than regrowing (only what is used is ever touched).
    batches.reserve(static_cast<size_t>(batchCount));
    entries.reserve(static_cast<size_t>(batchCount) * wanted);
  }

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
  int32_t ListMax() const { return static_cast<int32_t>(wanted - 1); }

 private:
  static constexpr uint32_t kNotMade = UINT32_MAX;

  void Make(MEM_FP* members, const velmo::sChar* net) {
    Batch batch;
    batch.textFrom = text.Length();
    text.AddField(net->Get());
    text.Add(",", 1);
    batch.netLength = text.Length() - batch.textFrom;
    batch.firstEntry = entries.size();
    shown.clear();
    for (members->First(); members->Node() != NONE && shown.size() < wanted; members->Next())
      shown.push_back(static_cast<mod_T*>(members->Data()));
    found.resize(shown.size());
    ports->Find(shown.data(), shown.size(), net, found.data());
    for (size_t j = 0; j < shown.size(); ++j) {
      size_t from = text.Length();
      if (found[j] == NONE)
        text.AddField(shown[j]->name->Get());
      else
        text.AddField(shown[j]->name->Get(), '.', found[j]->port->Get());
      entries.push_back(Entry{shown[j], text.Length() - from});
    }
    batch.entryCount = shown.size();
    batches.push_back(batch);
  }

  std::vector<uint32_t> made;  // by batch number: its place in `batches`
  std::vector<Batch> batches;
  std::vector<Entry> entries;
  size_t wanted;
  ConnectingPorts* ports;
  LineBuffer_T text;
  // Scratch of Make: the members shown and their connecting ports.
  std::vector<mod_T*> shown;
  std::vector<node_T*> found;
};

// One port line: the port, its net and the other modules of its batch.
void WritePortLine(const mod_T* mod, const node_T* port, BatchEntries* batchEntries,
                   LineBuffer_T* out) {
  out->Add(",#port,", 7);
  out->AddField(port->port->Get());
  out->Add(",", 1);
  const BatchEntries::Batch& batch = batchEntries->Of(port);
  const char* text = batchEntries->Text() + batch.textFrom;
  out->Add(text, batch.netLength);
  text += batch.netLength;
  const BatchEntries::Entry* entry = batchEntries->Entries() + batch.firstEntry;
  int32_t written = 0;
  for (const BatchEntries::Entry* end = entry + batch.entryCount; entry != end; ++entry) {
    const char* entryText = text;
    text += entry->length;
    // Names are unique among modules, so the record is the module.
    if (entry->mod == mod)
      continue;
    if (written > 0)
      out->Add(",", 1);
    out->Add(entryText, entry->length);
    if (++written == batchEntries->ListMax()) {
      out->Add(kCutOffMark, sizeof kCutOffMark - 1);
      break;
    }
  }
  out->Add("\n", 1);
}

// Lines are gathered into pieces of about this size before they go to Put.
const size_t kPieceBytes = 64 * 1024;

}  // namespace

void NetCsvInf_T::DoAllList(velmo::CsvInf_T*) {
  AddNewModules();
  std::vector<mod_T*> inOrder;
  GatherModules(modules, &inOrder);

  LineBuffer_T out;
  ConnectingPorts connecting;
  BatchEntries batchEntries(batchCount, listMax, &connecting);
  std::vector<node_T*> ports;
  std::vector<size_t> starts;
  for (size_t group = 0; group < inOrder.size(); group += kGatherModules) {
    size_t count = std::min(kGatherModules, inOrder.size() - group);
    GatherPorts(&inOrder[group], count, &ports, &starts);
    for (size_t j = 0; j < count; ++j) {
      mod_T* mod = inOrder[group + j];
      out.Add("#module,", 8);
      out.AddField(mod->name->Get());
      out.Add("\n", 1);
      for (size_t at = starts[j]; at < starts[j + 1]; ++at)
        WritePortLine(mod, ports[at], &batchEntries, &out);
      if (out.Length() >= kPieceBytes) {
        Put(out.Get());
        out.Clear();
      }
    }
  }
  if (!out.Empty())
    Put(out.Get());
}
