#include "net_csv_inf.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gather.h"
#include "velmo/none.h"

using velmo::MEM_FP;
using velmo::NONE;
using velmo::sChar;

NetCsvInf_T::NetCsvInf_T()
    : key(nullptr),
      modules(nullptr),
      netName(new sChar("")),
      openNet(0),
      pending(NONE),
      noList(nullptr),
      listMax(5),
      batches(nullptr),
      batchCount(0),
      listNumber(0) {
  key = new velmo::MemHeader_T();
  modules = new MEM_FP(key);
  noList = new MEM_FP(key);
  batches = new MEM_FP(key);
}

NetCsvInf_T::~NetCsvInf_T() {
  // Modules go a group at a time, their port lists read side by side.
  std::vector<mod_T*> mods;
  GatherModules(modules, &mods);
  mods.insert(mods.end(), newModules.begin(), newModules.end());
  std::vector<node_T*> ports;
  std::vector<size_t> starts;
  for (size_t group = 0; group < mods.size(); group += kGatherModules) {
    size_t count = std::min(kGatherModules, mods.size() - group);
    GatherPorts(&mods[group], count, &ports, &starts);
    for (node_T* node : ports) {
      delete node->port;
      delete node;
    }
    for (size_t j = group; j < group + count; ++j) {
      delete mods[j]->name;
      delete mods[j]->ports;
      delete mods[j];
    }
  }
  for (noList->First(); noList->Node() != NONE; noList->Next()) {
    dmy_T* dmy = static_cast<dmy_T*>(noList->Data());
    delete dmy->name;
    delete dmy;
  }
  // The pending batch goes with the others, uncommitted: nothing is
  // committed at the end of a run.
  for (batches->First(); batches->Node() != NONE; batches->Next()) {
    batch_T* batch = static_cast<batch_T*>(batches->Data());
    delete batch->net;
    delete batch->members;
    delete batch;
  }
  delete batches;
  delete modules;
  delete noList;
  delete key;
  delete netName;
}

void NetCsvInf_T::Put(const char*) {}

Command CommandOf(const char* word) {
  static const struct {
    const char* word;
    Command command;
  } kWords[] = {
      {"#node", Command::kNode},   {"#con", Command::kCon},
      {"#list", Command::kList},   {"#nolist", Command::kNoList},
      {"#all_list", Command::kAllList},
  };
  for (const auto& entry : kWords) {
    if (strcmp(word, entry.word) == 0)
      return entry.command;
  }
  return Command::kNone;
}

void NetCsvInf_T::Dispatch(velmo::CsvInf_T* csv) {
  const char* word = csv->GetItem(0);
  if (word == NONE)
    return;
  switch (CommandOf(word)) {
    case Command::kNode:
      CloseNet();
      DoNode(csv);
      break;
    case Command::kCon:
      DoCon(csv);
      break;
    case Command::kList:
      CloseNet();
      DoList(csv);
      break;
    case Command::kNoList:
      DoNoList(csv);
      break;
    case Command::kAllList:
      CloseNet();
      DoAllList(csv);
      break;
    case Command::kNone:
      break;
  }
}

void NetCsvInf_T::CloseNet() {
  // The batch's ports already refer to its member list: fill it once.
  if (pending != NONE) {
    SortNetModules();
    for (mod_T* mod : netModules) {
      key->data = mod;
      pending->members->Append();
    }
    pending = NONE;
  }
  netModules.clear();
  ++openNet;
}

// Puts the pending batch's modules in name order. A batch that holds a
// good part of all modules (a ground net) is picked from the sorted module
// list in one walk; a smaller one is sorted.
void NetCsvInf_T::SortNetModules() {
  double joined = static_cast<double>(netModules.size());
  double known = static_cast<double>(modules->Count()) + static_cast<double>(newModules.size());
  if (joined * std::log2(joined + 1) * 2 > known) {
    AddNewModules();
    std::vector<mod_T*> all;
    GatherModules(modules, &all);
    netModules.clear();
    for (mod_T* mod : all) {
      if (mod->joined == openNet)
        netModules.push_back(mod);
    }
    return;
  }
  // strcmp orders as unsigned bytes, as the lists do.
  std::sort(netModules.begin(), netModules.end(), [](const mod_T* a, const mod_T* b) {
    return strcmp(a->name->Get(), b->name->Get()) < 0;
  });
}

void NetCsvInf_T::DoNode(velmo::CsvInf_T* csv) {
  for (int32_t i = 1; i < csv->ItemCount(); ++i) {
    const char* name = csv->GetItem(i);
    if (name != NONE) {
      netName->Set(name);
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
    dmy_T* dmy = new dmy_T;
    dmy->name = new sChar(name);
    key->data = dmy;
    noList->Insert();
  }
}

mod_T* NetCsvInf_T::FindOrAddModule(const char* name) {
  mod_T* mod = static_cast<mod_T*>(moduleNames.Find(name));
  if (mod != NONE)
    return mod;
  mod = new mod_T;
  mod->key = key;
  mod->ports = new MEM_FP(key);
  mod->name = new sChar(name);
  mod->joined = openNet - 1;
  moduleNames.Add(mod);
  newModules.push_back(mod);
  return mod;
}

void NetCsvInf_T::AddNewModules() {
  if (newModules.empty())
    return;
  // Ordered by their first eight bytes as integers, then, where those are
  // equal, as texts: the order of the list.
  struct Named {
    uint64_t prefix;
    mod_T* mod;
  };
  std::vector<Named> named;
  named.reserve(newModules.size());
  for (mod_T* mod : newModules)
    named.push_back(Named{velmo::NamePrefix(mod->name->Get()), mod});
  std::sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
    if (a.prefix != b.prefix)
      return a.prefix < b.prefix;
    return strcmp(a.mod->name->Get(), b.mod->name->Get()) < 0;
  });
  for (const Named& entry : named) {
    key->name = entry.mod->name->Get();
    key->data = entry.mod;
    modules->Insert();
  }
  newModules.clear();
}

void NetCsvInf_T::AddPort(mod_T* mod, const char* port) {
  if (pending == NONE) {
    pending = new batch_T;
    pending->net = new sChar(netName->Get());
    pending->members = new MEM_FP(key);
    pending->number = batchCount++;
    key->data = pending;
    batches->Append();
  }
  node_T* node = new node_T;
  node->key = key;
  node->members = pending->members;
  node->port = new sChar(port);
  node->net = pending->net;
  node->done = 0;
  node->batch = pending->number;
  key->name = port;
  key->data = node;
  mod->ports->Insert();
}

void NetCsvInf_T::DoCon(velmo::CsvInf_T* csv) {
  // The non-empty items from index 1 pair up as module, port; a last item
  // without a partner is ignored. Every module of the record joins the
  // batch before any port is made, so a module whose ports are all
  // duplicates still belongs to the batch.
  pairs.clear();
  int32_t moduleIndex = -1;
  for (int32_t i = 1; i < csv->ItemCount(); ++i) {
    if (csv->GetItem(i) == NONE)
      continue;
    if (moduleIndex < 0) {
      moduleIndex = i;
      continue;
    }
    const char* module = csv->GetItem(moduleIndex);
    mod_T* mod = FindOrAddModule(module);
    if (mod->joined != openNet) {
      mod->joined = openNet;
      netModules.push_back(mod);
    }
    pairs.push_back(Pair{mod, i});
    moduleIndex = -1;
  }

  for (const Pair& pair : pairs) {
    const char* port = csv->GetItem(pair.portIndex);
    key->name = port;
    if (pair.mod->ports->Find() == 0)
      csv->Error("port duplicate error.(#con)", pair.portIndex);
    else
      AddPort(pair.mod, port);
  }
}
