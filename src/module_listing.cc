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

// What one batch shows on its port lines, formatted once per listing: its
// net as a field and a comma, then the entries of its first members joined
// by commas. Every port of a batch shares its member list and net, so all
// its lines list the same modules with the same connecting ports; only the
// line's own module is left out, so the first listMax + 1 members are all a
// line can show, and a line is at most two pieces of this text.
struct FormattedBatch_T {
  size_t text;         // where its text begins in the listing's texts
  uint32_t netLength;  // its net field and comma
  uint32_t entryCount;
  size_t firstEntry;   // where its entries begin in the listing's entries
};

// One member's entry: "MODULE.PORT", or the module alone when it has no
// port on the net (all its pairs in the batch were duplicates).
struct FormattedEntry_T {
  const mod_T* member;
  size_t start;        // where its text begins in the listing's texts
  size_t length;
};

// The state of one listing.
class Listing_T {
 public:
  Listing_T(NetlistIndex_T* netlist, uint32_t batchCount, int32_t listMax, const char* mark)
      : index(netlist),
        formattedAt(batchCount, kNotFormatted),
        shown(listMax == 0 ? SIZE_MAX : static_cast<size_t>(listMax) + 1),
        mostEntries(listMax == 0 ? SIZE_MAX : static_cast<size_t>(listMax)),
        cutOffMark(mark),
        cutOffLength(strlen(mark)) {
    batches.reserve(batchCount);
    entries.reserve(netlist->MemberCount(shown));
  }

  // The line of `port`, a port of `mod`, appended to `out`.
  void WritePortLine(const mod_T* mod, const node_T* port, LineBuffer_T* out);

 private:
  static constexpr size_t kNotFormatted = SIZE_MAX;

  const FormattedBatch_T& Formatted(const node_T* port);
  void Format(const node_T* port);
  // Where entry `i` of `batch` ends in the texts.
  size_t EntryEnd(const FormattedBatch_T& batch, size_t i) const {
    const FormattedEntry_T& entry = entries[batch.firstEntry + i];
    return entry.start + entry.length;
  }

  NetlistIndex_T* index;
  std::vector<size_t> formattedAt;  // by batch number: its place in `batches`
  std::vector<FormattedBatch_T> batches;
  std::vector<FormattedEntry_T> entries;
  LineBuffer_T texts;
  size_t shown;                     // members formatted per batch
  size_t mostEntries;               // on one line (SIZE_MAX: no limit)
  const char* cutOffMark;
  size_t cutOffLength;
};

const FormattedBatch_T& Listing_T::Formatted(const node_T* port) {
  if (formattedAt[port->batch] == kNotFormatted) {
    formattedAt[port->batch] = batches.size();
    Format(port);
  }
  return batches[formattedAt[port->batch]];
}

void Listing_T::Format(const node_T* port) {
  FormattedBatch_T batch{texts.Length(), 0, 0, entries.size()};
  texts.AddField(port->net->Get());
  texts.Add(",", 1);
  batch.netLength = static_cast<uint32_t>(texts.Length() - batch.text);
  MEM_FP* members = port->members;
  for (members->First(); members->Node() != NONE && batch.entryCount < shown;
       members->Next()) {
    mod_T* member = static_cast<mod_T*>(members->Data());
    node_T* connecting = index->ConnectingPort(port, batch.entryCount, member);
    if (batch.entryCount > 0)
      texts.Add(",", 1);
    size_t start = texts.Length();
    if (connecting == NONE)
      texts.AddField(member->name->Get());
    else
      texts.AddField(member->name->Get(), '.', connecting->port->Get());
    entries.push_back(FormattedEntry_T{member, start, texts.Length() - start});
    ++batch.entryCount;
  }
  batches.push_back(batch);
}

void Listing_T::WritePortLine(const mod_T* mod, const node_T* port, LineBuffer_T* out) {
  const char* name = port->port->Get();
  const size_t nameLength = PlainLength(name);
  if (nameLength == SIZE_MAX) {
    out->Add(",#port,", 7);
    out->AddField(name);
  }
  const FormattedBatch_T& batch = Formatted(port);
  const char* text = texts.Get();
  // The line's own module, among the entries or past them (names are
  // unique among modules, so the record is the module).
  size_t own = 0;
  while (own < batch.entryCount && entries[batch.firstEntry + own].member != mod)
    ++own;
  // The net and the entries before the own one, in one piece; then the
  // entries after it, up to the most a line shows.
  size_t written = own < mostEntries ? own : mostEntries;
  const size_t end = written == 0 ? batch.text + batch.netLength : EntryEnd(batch, written - 1);
  size_t after = 0;
  size_t afterStart = 0;
  if (written < mostEntries && own + 1 < batch.entryCount) {
    after = batch.entryCount - own - 1;
    if (after > mostEntries - written)
      after = mostEntries - written;
    afterStart = entries[batch.firstEntry + own + 1].start;
  }
  const size_t afterEnd = after == 0 ? afterStart : EntryEnd(batch, own + after);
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

void NetCsvInf_T::DoAllList(velmo::CsvInf_T* csv) {
  Listing_T listing(&index, batchCount, listMax,
                  csv->ReadsUtf8() ? kUtf8CutOffMark : kShiftJisCutOffMark);
  LineBuffer_T out;
  ModuleWalk_T walk(index.ModulesInOrder(), true);
  mod_T* mod;
  node_T* const* ports;
  size_t count;
  while (walk.Next(&mod, &ports, &count)) {
    out.Add("#module,", 8);
    out.AddField(mod->name->Get());
    out.Add("\n", 1);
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
