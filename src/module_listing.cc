// "#all_list": the per-module connection listing.
//
//   #module,U1
//   ,#port,1,N1,R5.2,U2.3
//
// One module line per module in name order, then one line per port with its
// net and the other modules of the port's batch, each with its first port
// on that net. After `listMax` entries (0: no limit) the line ends with the
// cut-off mark, even when nothing more was left out: a comma and the wave
// dash, in Shift-JIS (81 60) or, when the input is read as UTF-8, in UTF-8
// (E3 80 9C, U+301C).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gather.h"
#include "line_buffer.h"
#include "net_csv_inf.h"
#include "ports_by_net.h"
#include "velmo/none.h"

using velmo::MEM_FP;
using velmo::NONE;

namespace {

const char kShiftJisCutOffMark[] = ",\x81\x60";
const char kUtf8CutOffMark[] = ",\xE3\x80\x9C";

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
  BatchEntries(int32_t batchCount, int32_t mostEntries, const char* cutOffMark,
               ConnectingPorts* connecting)
      : made(static_cast<size_t>(batchCount), kNotMade),
        wanted(mostEntries == 0 ? SIZE_MAX : static_cast<size_t>(mostEntries) + 1),
        listMax(mostEntries),
        mark(cutOffMark),
        ports(connecting) {}

  // One batch's listing, in one piece of memory, so that a port line reads
  // it with few cache misses: the length of its net field (with its comma),
  // the number of entries, then for each entry its member's address and the
  // length of its text, then the texts, the net field first.
  class Batch {
   public:
    explicit Batch(const uint64_t* record) : words(record) {}
    size_t NetLength() const { return static_cast<size_t>(words[0]); }
    size_t EntryCount() const { return static_cast<size_t>(words[1]); }
    bool IsOf(size_t i, const mod_T* mod) const {
      return words[2 + 2 * i] == reinterpret_cast<uintptr_t>(mod);
    }
    size_t EntryLength(size_t i) const { return static_cast<size_t>(words[3 + 2 * i]); }
    const char* Text() const { return reinterpret_cast<const char*>(words + 2 + 2 * EntryCount()); }

   private:
    const uint64_t* words;
  };

  // The batch of `port`, made on first use. Valid until the next call.
  Batch Of(const node_T* port) {
    size_t& at = made[static_cast<size_t>(port->batch)];
    if (at == kNotMade) {
      at = records.size();
      Make(port->members, port->net);
    }
    return Batch(records.data() + at);
  }

  // The most entries on a line (0: no limit), and the mark after them.
  int32_t ListMax() const { return listMax; }
  const char* CutOffMark() const { return mark; }

 private:
  static constexpr size_t kNotMade = SIZE_MAX;

  void Make(MEM_FP* members, const velmo::sChar* net) {
    text.Clear();
    text.AddField(net->Get());
    text.Add(",", 1);
    size_t netLength = text.Length();
    shown.clear();
    for (members->First(); members->Node() != NONE && shown.size() < wanted; members->Next())
      shown.push_back(static_cast<mod_T*>(members->Data()));
    found.resize(shown.size());
    lengths.resize(shown.size());
    ports->Find(shown.data(), shown.size(), net, found.data());
    for (size_t j = 0; j < shown.size(); ++j) {
      size_t from = text.Length();
      if (found[j] == NONE)
        text.AddField(shown[j]->name->Get());
      else
        text.AddField(shown[j]->name->Get(), '.', found[j]->port->Get());
      lengths[j] = text.Length() - from;
    }
    records.push_back(netLength);
    records.push_back(shown.size());
    for (size_t j = 0; j < shown.size(); ++j) {
      records.push_back(reinterpret_cast<uintptr_t>(shown[j]));
      records.push_back(lengths[j]);
    }
    size_t at = records.size();
    records.resize(at + (text.Length() + 7) / 8);
    memcpy(records.data() + at, text.Get(), text.Length());
  }

  std::vector<size_t> made;  // by batch number: its record's place in `records`
  std::vector<uint64_t> records;
  size_t wanted;
  int32_t listMax;
  const char* mark;
  ConnectingPorts* ports;
  // Scratch of Make: the texts, the members shown, their connecting ports
  // and the lengths of their entries.
  LineBuffer_T text;
  std::vector<mod_T*> shown;
  std::vector<node_T*> found;
  std::vector<size_t> lengths;
};

// One port line: the port, its net and the other modules of its batch.
void WritePortLine(const mod_T* mod, const node_T* port, BatchEntries* batchEntries,
                   LineBuffer_T* out) {
  out->Add(",#port,", 7);
  out->AddField(port->port->Get());
  out->Add(",", 1);
  BatchEntries::Batch batch = batchEntries->Of(port);
  const char* text = batch.Text();
  out->Add(text, batch.NetLength());
  text += batch.NetLength();
  int32_t written = 0;
  for (size_t i = 0; i < batch.EntryCount(); ++i) {
    const char* entryText = text;
    size_t length = batch.EntryLength(i);
    text += length;
    // Names are unique among modules, so the record is the module.
    if (batch.IsOf(i, mod))
      continue;
    if (written > 0)
      out->Add(",", 1);
    out->Add(entryText, length);
    if (++written == batchEntries->ListMax()) {
      out->Add(batchEntries->CutOffMark());
      break;
    }
  }
  out->Add("\n", 1);
}

// Lines are gathered into pieces of about this size before they go to Put.
const size_t kPieceBytes = size_t{64} * 1024;

}  // namespace

void NetCsvInf_T::DoAllList(velmo::CsvInf_T* csv) {
  AddNewModules();
  std::vector<mod_T*> inOrder;
  GatherModules(modules, &inOrder);

  LineBuffer_T out;
  ConnectingPorts connecting;
  BatchEntries batchEntries(batchCount, listMax,
                            csv->ReadsUtf8() ? kUtf8CutOffMark : kShiftJisCutOffMark,
                            &connecting);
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
