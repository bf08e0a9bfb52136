#include "module_listing.h"

#include <cassert>
#include <cstdint>
#include <cstring>

#include "index/module_walk.h"
#include "velmo/none.h"

using velmo::MEM_FP;
using velmo::NONE;

namespace {

const char kShiftJisCutOffMark[] = ",\x81\x60";
const char kUtf8CutOffMark[] = ",\xE3\x80\x9C";

// Lines are gathered into pieces of about this size before they go out.
const size_t kPieceBytes = size_t{64} * 1024;

// About the size of a batch entry ("MODULE.PORT" and a comma), to make room
// for the listing's texts at once.
const size_t kEntryBytes = 16;

}  // namespace

ModuleListing_T::ModuleListing_T(NetlistIndex_T* netlist, int32_t listMax, bool utf8)
    : index(netlist),
      shown(listMax == 0 ? SIZE_MAX : static_cast<size_t>(listMax) + 1),
      mostEntries(listMax == 0 ? SIZE_MAX : static_cast<size_t>(listMax)),
      cutOffMark(utf8 ? kUtf8CutOffMark : kShiftJisCutOffMark),
      cutOffLength(strlen(cutOffMark)),
      nameLengths(netlist->Modules().size(), kUnmeasured) {
  assert(listMax >= 0);
  const size_t entries = netlist->MemberCount(shown);
  const uint32_t count = netlist->BatchCount();
  texts.Reserve(netlist->NetBytes() + count + entries * kEntryBytes);
  batches.reserve(count);
  entryMembers.resize(entries);
  entryEnds.resize(entries);
  for (uint32_t number = 0; number < count; ++number)
    Format(netlist->Batch(number));
  assert(nextEntry == entries);
}

void ModuleListing_T::Format(const batch_T* source) {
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
void ModuleListing_T::AddEntry(const mod_T* member, const node_T* connecting, bool first) {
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

void ModuleListing_T::WriteModuleLine(const mod_T* mod, LineBuffer_T* out) {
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

void ModuleListing_T::WritePortLine(const mod_T* mod, const node_T* port, LineBuffer_T* out) {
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

void ModuleListing_T::Write(TextSink_T* sink) {
  LineBuffer_T out;
  ModuleWalk_T walk(index->ModulesInOrder(), true);
  mod_T* mod;
  node_T* const* ports;
  size_t count;
  while (walk.Next(&mod, &ports, &count)) {
    WriteModuleLine(mod, &out);
    for (size_t i = 0; i < count; ++i)
      WritePortLine(mod, ports[i], &out);
    if (out.Length() >= kPieceBytes) {
      sink->Put(out.Get());
      out.Clear();
    }
  }
  if (!out.Empty())
    sink->Put(out.Get());
}
