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
//
// As a pin table (--format pins) it is every port in the same order, a line
// each with its module and net, and no entries:
//
//   part,pin,net
//   U1,1,N1

#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

#include "index/module_walk.h"
#include "line_buffer.h"
#include "net_csv_inf.h"
#include "velmo/none.h"

using velmo::MEM_FP;
using velmo::NONE;

namespace {

const char kShiftJisCutOffMark[] = ",\x81\x60";
const char kUtf8CutOffMark[] = ",\xE3\x80\x9C";

// Lines are gathered into pieces of about this size before they go to Put.
const size_t kPieceBytes = size_t{64} * 1024;

// About the size of a batch entry ("MODULE.PORT" and a comma), to make room
// for the listing's texts at once.
const size_t kEntryBytes = 16;

// What one batch shows on its port lines, formatted once per listing: its
// net as a field and a comma, then the entries of its first members joined
// by commas. Every port of a batch shares its member list and net, so all
// its lines list the same modules with the same connecting ports; only the
// line's own module is left out, so the first listMax + 1 members are all a
// line can show, and a line is at most two pieces of this text.
//
// An entry is "MODULE.PORT", or the module alone when it has no port on the
// net (all its pairs in the batch were duplicates). A batch's entries are
// numbered from `firstEntry` in the listing's arrays of entry members and
// entry ends; each entry after the first begins just after the comma that
// ends the one before.
struct FormattedBatch_T {
  size_t text;         // where its text begins in the listing's texts
  uint32_t netLength;  // its net field and comma
  uint32_t entryCount;
  size_t firstEntry;
};

// The state of one listing. Every batch is formatted up front, in batch
// order, so that a port line finds its batch by number, and the members a
// line looks through lie side by side.
class Listing_T {
 public:
  Listing_T(NetlistIndex_T* netlist, int32_t listMax, const char* mark)
      : index(netlist),
        shown(listMax == 0 ? SIZE_MAX : static_cast<size_t>(listMax) + 1),
        mostEntries(listMax == 0 ? SIZE_MAX : static_cast<size_t>(listMax)),
        cutOffMark(mark),
        cutOffLength(strlen(mark)),
        nameLengths(netlist->Modules().size(), kUnmeasured) {
    const BatchLog_T& log = netlist->Batches();
    const size_t entries = log.MemberCount(shown);
    texts.Reserve(log.NetBytes() + log.Count() + entries * kEntryBytes);
    batches.reserve(log.Count());
    entryMembers.resize(entries);
    entryEnds.resize(entries);
    for (const batch_T* batch : log.All())
      Format(batch);
    assert(nextEntry == entries);
  }

  // The line of `mod` itself, appended to `out`.
  void WriteModuleLine(const mod_T* mod, LineBuffer_T* out);

  // The line of `port`, a port of `mod`, appended to `out`.
  void WritePortLine(const mod_T* mod, const node_T* port, LineBuffer_T* out);

 private:
  static constexpr size_t kUnmeasured = SIZE_MAX - 1;

  // The length of `mod`'s name written as it stands, or SIZE_MAX when it
  // is written quoted; measured once per listing, as a module is among the
  // entries of many batches.
  size_t NameLength(const mod_T* mod) {
    size_t& length = nameLengths[mod->id];
    if (length == kUnmeasured)
      length = PlainLength(mod->name->Get());
    return length;
  }

  void Format(const batch_T* batch);
  void AddEntry(const mod_T* member, const node_T* connecting, bool first);

  NetlistIndex_T* index;
  std::vector<FormattedBatch_T> batches;     // by batch number
  std::vector<const mod_T*> entryMembers;    // by entry
  std::vector<size_t> entryEnds;             // by entry: where its text ends
  size_t nextEntry = 0;                      // the first entry not yet formatted
  LineBuffer_T texts;
  size_t shown;                     // members formatted per batch
  size_t mostEntries;               // on one line (SIZE_MAX: no limit)
  const char* cutOffMark;
  size_t cutOffLength;
  std::vector<size_t> nameLengths;  // by module id
};

void Listing_T::Format(const batch_T* source) {
  FormattedBatch_T batch{texts.Length(), 0, 0, nextEntry};
  if (source->plainNet)
    texts.Add(source->net->Get(), source->netLength);
  else
    texts.AddField(source->net->Get());
  texts.Add(",", 1);
  batch.netLength = static_cast<uint32_t>(texts.Length() - batch.text);
  MEM_FP* members = source->members;
  for (members->First(); members->Node() != NONE && batch.entryCount < shown;
       members->Next()) {
    mod_T* member = static_cast<mod_T*>(members->Data());
    AddEntry(member, index->ConnectingPort(source, batch.entryCount, member), batch.entryCount == 0);
    // Sized once up front: the entries are counted before formatting.
    assert(nextEntry < entryMembers.size());
    entryMembers[nextEntry] = member;
    entryEnds[nextEntry] = texts.Length();
    ++nextEntry;
    ++batch.entryCount;
  }
  batches.push_back(batch);
}

// The entry of `member`, through `connecting` (NONE: the module alone),
// after a comma unless it is the `first`.
void Listing_T::AddEntry(const mod_T* member, const node_T* connecting, bool first) {
  const char* name = member->name->Get();
  const char* port = connecting == NONE ? nullptr : connecting->port->Get();
  const size_t nameLength = NameLength(member);
  // Port names are a byte or two: a byte loop measures them the fastest.
  const size_t portLength = port == nullptr ? 0 : PlainLength(port);
  if (nameLength == SIZE_MAX || portLength == SIZE_MAX) {
    if (!first)
      texts.Add(",", 1);
    if (port == nullptr)
      texts.AddField(name);
    else
      texts.AddField(name, '.', port);
    return;
  }
  LineBuffer_T::Writer_T entry(&texts, 2 + nameLength + portLength);
  if (!first)
    entry.Add(',');
  entry.Add(name, nameLength);
  if (port != nullptr) {
    entry.Add('.');
    entry.Add(port, portLength);
  }
}

void Listing_T::WriteModuleLine(const mod_T* mod, LineBuffer_T* out) {
  const char* name = mod->name->Get();
  const size_t nameLength = NameLength(mod);
  if (nameLength == SIZE_MAX) {
    out->Add("#module,", 8);
    out->AddField(name);
    out->Add("\n", 1);
    return;
  }
  LineBuffer_T::Writer_T line(out, 8 + nameLength + 1);
  line.Add("#module,", 8);
  line.Add(name, nameLength);
  line.Add('\n');
}

void Listing_T::WritePortLine(const mod_T* mod, const node_T* port, LineBuffer_T* out) {
  const char* name = port->port->Get();
  const size_t nameLength = PlainLength(name);
  if (nameLength == SIZE_MAX) {
    out->Add(",#port,", 7);
    out->AddField(name);
  }
  const FormattedBatch_T& batch = batches[port->batch];
  const mod_T* const* members = entryMembers.data() + batch.firstEntry;
  const size_t* ends = entryEnds.data() + batch.firstEntry;
  // The line's own module, among the entries or past them (names are
  // unique among modules, so the record is the module).
  size_t own = 0;
  while (own < batch.entryCount && members[own] != mod)
    ++own;
  // The net and the entries before the own one, in one piece; then the
  // entries after it, up to the most a line shows.
  size_t written = own < mostEntries ? own : mostEntries;
  const size_t end = written == 0 ? batch.text + batch.netLength : ends[written - 1];
  size_t after = 0;
  size_t afterStart = 0;
  size_t afterEnd = 0;
  if (written < mostEntries && own + 1 < batch.entryCount) {
    after = batch.entryCount - own - 1;
    if (after > mostEntries - written)
      after = mostEntries - written;
    afterStart = ends[own] + 1;
    afterEnd = ends[own + after];
  }
  const char* text = texts.Data();
  const bool plain = nameLength != SIZE_MAX;
  LineBuffer_T::Writer_T line(out, (plain ? 7 + nameLength : 0) + 2 + (end - batch.text) +
                                       (afterEnd - afterStart) + cutOffLength + 1);
  if (plain) {
    line.Add(",#port,", 7);
    line.Add(name, nameLength);
  }
  line.Add(',');
  line.Add(text + batch.text, end - batch.text);
  if (after > 0) {
    if (written > 0)
      line.Add(',');
    line.Add(text + afterStart, afterEnd - afterStart);
    written += after;
  }
  if (written == mostEntries)
    line.Add(cutOffMark, cutOffLength);
  line.Add('\n');
}

}  // namespace

namespace {

// The listing as a pin table, into `out`, handed to `put` a piece at a time.
template <typename Put>
void WritePinTable(NetlistIndex_T* index, LineBuffer_T* out, Put put) {
  out->Add(kPinTableHeader);
  ModuleWalk_T walk(index->ModulesInOrder(), true);
  mod_T* mod;
  node_T* const* ports;
  size_t count;
  LineBuffer_T part;
  while (walk.Next(&mod, &ports, &count)) {
    part.Clear();
    part.AddField(mod->name->Get());
    for (size_t i = 0; i < count; ++i) {
      out->Add(part.Data(), part.Length());
      out->Add(",", 1);
      out->AddField(ports[i]->port->Get());
      out->Add(",", 1);
      const batch_T* batch = index->Batches().Of(ports[i]->batch);
      if (batch->plainNet)
        out->Add(batch->net->Get(), batch->netLength);
      else
        out->AddField(batch->net->Get());
      out->Add("\n", 1);
    }
    if (out->Length() >= kPieceBytes) {
      put(out->Get());
      out->Clear();
    }
  }
  if (!out->Empty())
    put(out->Get());
}

}  // namespace

void NetCsvInf_T::DoAllList(velmo::CsvInf_T* csv) {
  if (pinTable) {
    LineBuffer_T out;
    WritePinTable(&index, &out, [this](const char* text) { Put(text); });
    return;
  }
  Listing_T listing(&index, listMax, csv->ReadsUtf8() ? kUtf8CutOffMark : kShiftJisCutOffMark);
  LineBuffer_T out;
  ModuleWalk_T walk(index.ModulesInOrder(), true);
  mod_T* mod;
  node_T* const* ports;
  size_t count;
  while (walk.Next(&mod, &ports, &count)) {
    listing.WriteModuleLine(mod, &out);
    for (size_t i = 0; i < count; ++i)
      listing.WritePortLine(mod, ports[i], &out);
    if (out.Length() >= kPieceBytes) {
      Put(out.Get());
      out.Clear();
    }
  }
  if (!out.Empty())
    Put(out.Get());
}
