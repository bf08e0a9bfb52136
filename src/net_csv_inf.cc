#include "net_csv_inf.h"

#include <cstring>

#include "index/module_walk.h"
#include "velmo/none.h"

using velmo::MEM_FP;
using velmo::NONE;
using velmo::sChar;

namespace {

// Whether the `length` bytes of `word` are `command` (a literal).
template <size_t N>
bool Is(const char* word, size_t length, const char (&command)[N]) {
  return length == N - 1 && memcmp(word, command, N - 1) == 0;
}

}  // namespace

Command CommandOf(const char* word, size_t length) {
  // Told apart by their lengths, then compared whole; "#con" comes first,
  // as most records are.
  if (Is(word, length, "#con"))
    return Command::kCon;
  if (Is(word, length, "#node"))
    return Command::kNode;
  if (Is(word, length, "#list"))
    return Command::kList;
  if (Is(word, length, "#nolist"))
    return Command::kNoList;
  if (Is(word, length, "#all_list"))
    return Command::kAllList;
  return Command::kNone;
}

NetCsvInf_T::NetCsvInf_T()
    : key(new velmo::MemHeader_T(&pool)),
      modules(velmo::New<MEM_FP>(pool, key)),
      netName(new sChar("")),
      netLength(0),
      netPlain(true),
      pending(NONE),
      noList(velmo::New<MEM_FP>(pool, key)),
      listMax(5),
      writer(MakeRequestWriter(Format::kList)),
      readNetlistRecord(false),
      readRequest(false),
      tableCount(0),
      index(modules) {}

NetCsvInf_T::~NetCsvInf_T() {
  if (!velmo::Pool_T::kReleasesInBulk)
    ReleaseRecords();
  delete key;
  delete netName;
}

// Every record, name and list of the model, each released by its owner.
void NetCsvInf_T::ReleaseRecords() {
  ModuleWalk_T walk(index.Modules(), false);
  mod_T* mod;
  node_T* const* ports;
  size_t count;
  while (walk.Next(&mod, &ports, &count)) {
    for (size_t i = 0; i < count; ++i) {
      velmo::Delete(pool, ports[i]->port);
      velmo::Delete(pool, ports[i]);
    }
    velmo::Delete(pool, mod->name);
    velmo::Delete(pool, mod->ports);
    velmo::Delete(pool, mod);
  }
  for (noList->First(); noList->Node() != NONE; noList->Next()) {
    dmy_T* dmy = static_cast<dmy_T*>(noList->Data());
    velmo::Delete(pool, dmy->name);
    velmo::Delete(pool, dmy);
  }
  // The pending batch goes with the others, uncommitted: nothing is
  // committed at the end of a run.
  for (uint32_t number = 0; number < index.BatchCount(); ++number) {
    batch_T* batch = index.Batch(number);
    velmo::Delete(pool, batch->net);
    velmo::Delete(pool, batch->members);
    velmo::Delete(pool, batch);
  }
  velmo::Delete(pool, modules);
  velmo::Delete(pool, noList);
}

void NetCsvInf_T::Put(const char*) {}

void NetCsvInf_T::PutBytes(const char*, size_t) {}

void NetCsvInf_T::ReadRecords(velmo::CsvInf_T* csv) {
  index.ExpectInput(csv->InputBytes());
  while (csv->ReadRecord() != -1)
    Dispatch(csv);
}

void NetCsvInf_T::Dispatch(velmo::CsvInf_T* csv) {
  // An empty record, or one whose first item is empty, is no command.
  const char* word = csv->GetItem(0);
  if (word == NONE)
    return;
  const Command command = CommandOf(word, csv->ItemLength(0));
  if (command != Command::kNone)
    readNetlistRecord = true;
  switch (command) {
    case Command::kNode:
      CloseNet();
      DoNode(csv);
      break;
    case Command::kCon:
      DoCon(csv);
      break;
    case Command::kList:
      readRequest = true;
      CloseNet();
      DoList(csv);
      break;
    case Command::kNoList:
      DoNoList(csv);
      break;
    case Command::kAllList:
      readRequest = true;
      CloseNet();
      DoAllList(csv);
      break;
    case Command::kNone:
      break;
  }
}

void NetCsvInf_T::CloseNet() {
  // The batch's ports already refer to its member list: fill it once.
  const std::vector<mod_T*>& joined = index.CloseBatch(pending);
  if (pending == NONE)
    return;
  for (mod_T* mod : joined) {
    key->data = mod;
    pending->members->Append();
  }
  pending = NONE;
}

void NetCsvInf_T::DoNode(velmo::CsvInf_T* csv) {
  for (int32_t i = 1; i < csv->ItemCount(); ++i) {
    const char* name = csv->GetItem(i);
    if (name != NONE) {
      netName->Set(name);
      netLength = csv->ItemLength(i);
      netPlain = !csv->HadQuote();
      return;
    }
  }
  csv->Error("parameter error.(#node)", 0);
}

void NetCsvInf_T::DoNoList(velmo::CsvInf_T* csv) {
  for (int32_t i = 1; i < csv->ItemCount(); ++i) {
    const char* name = csv->GetItem(i);
    if (name == NONE)
      continue;
    key->name = name;
    if (noList->Find() == 0)
      continue;
    dmy_T* dmy = velmo::New<dmy_T>(pool);
    dmy->name = velmo::New<sChar>(pool, &pool, name, csv->ItemLength(i));
    key->data = dmy;
    noList->Insert();
  }
}

mod_T* NetCsvInf_T::NewModule(const char* name, size_t length) {
  mod_T* mod = velmo::New<mod_T>(pool);
  mod->name = velmo::New<sChar>(pool, &pool, name, length);
  mod->key = key;
  mod->ports = velmo::New<MEM_FP>(pool, key);
  return mod;
}

void NetCsvInf_T::OpenBatch() {
  pending = velmo::New<batch_T>(pool);
  pending->net = velmo::New<sChar>(pool, &pool, netName->Get(), netLength);
  pending->members = velmo::New<MEM_FP>(pool, key);
  pending->number = index.BatchCount();
  pending->netLength = static_cast<uint32_t>(netLength);
  pending->plainNet = netPlain;
  index.AddBatch(pending);
}

// Inline: a port is made for nearly every pair, and the call cost about a
// sixth of the making.
inline node_T* NetCsvInf_T::NewPort(const char* port, size_t length) {
  if (pending == NONE)
    OpenBatch();
  node_T* node = velmo::New<node_T>(pool);
  node->port = velmo::New<sChar>(pool, &pool, port, length);
  node->net = pending->net;
  node->members = pending->members;
  node->key = key;
  node->done = 0;
  node->batch = pending->number;
  return node;
}

void NetCsvInf_T::DoCon(velmo::CsvInf_T* csv) {
  // The non-empty items from index 1 pair up as module, port; a last item
  // without a partner is ignored. Every module of a pair joins the batch,
  // whether or not its port is a duplicate: the batch's members are the
  // modules joined, so a module whose ports are all duplicates still
  // belongs to it, and each pair's module and port are handled in one
  // step.
  //
  // Pairs of one module often follow each other (a part's pins listed one
  // after another): a pair whose module is the last pair's, which has
  // joined already, needs no lookup.
  const char* const* items = csv->Items();
  const uint32_t* lengths = csv->ItemLengths();
  const int32_t count = csv->ItemCount();
  int32_t moduleIndex = -1;
  mod_T* mod = NONE;
  for (int32_t i = 1; i < count; ++i) {
    if (items[i] == NONE)
      continue;
    if (moduleIndex < 0) {
      moduleIndex = i;
      continue;
    }
    const char* name = items[moduleIndex];
    const size_t nameLength = lengths[moduleIndex];
    bool made;
    if (mod == NONE || !mod->name->Padded().Equals(name, nameLength)) {
      mod = index.FindOrAddModule(
          name, nameLength, [this, name, nameLength] { return NewModule(name, nameLength); },
          &made);
      index.Join(mod);
    }
    const char* port = items[i];
    const size_t portLength = lengths[i];
    index.FindOrAddPort(mod, port, portLength,
                        [this, port, portLength] { return NewPort(port, portLength); }, &made);
    if (!made)
      csv->Error("port duplicate error.(#con)", i);
    moduleIndex = -1;
  }
}

void NetCsvInf_T::DoAllList(velmo::CsvInf_T* csv) {
  writer->BeginRequest(Request_T{Request_T::kAllList, csv->LineNo(), csv->ReadsUtf8()}, this);
  writer->Listing(&index, listMax, csv->ReadsUtf8(), this);
}
