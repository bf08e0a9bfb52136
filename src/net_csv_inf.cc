#include "net_csv_inf.h"

#include <cstring>

#include "velmo/none.h"

using velmo::MEM_FP;
using velmo::NONE;
using velmo::sChar;

NetCsvInf_T::NetCsvInf_T()
    : key(nullptr),
      modules(nullptr),
      netName(new sChar("")),
      netModules(nullptr),
      netPorts(nullptr),
      noList(nullptr),
      listMax(5),
      batches(nullptr),
      noMembers(nullptr) {
  key = new velmo::MemHeader_T();
  modules = new MEM_FP(key);
  netModules = new MEM_FP(key);
  netPorts = new MEM_FP(key);
  noList = new MEM_FP(key);
  batches = new MEM_FP(key);
  noMembers = new MEM_FP(key);
}

NetCsvInf_T::~NetCsvInf_T() {
  for (modules->First(); modules->Node() != NONE; modules->Next()) {
    mod_T* mod = static_cast<mod_T*>(modules->Data());
    delete mod->name;
    MEM_FP* ports = mod->ports;
    for (ports->First(); ports->Node() != NONE; ports->Next()) {
      node_T* node = static_cast<node_T*>(ports->Data());
      delete node->port;
      delete node->net;
      delete node;
    }
    delete ports;
    delete mod;
  }
  for (noList->First(); noList->Node() != NONE; noList->Next()) {
    dmy_T* dmy = static_cast<dmy_T*>(noList->Data());
    delete dmy->name;
    delete dmy;
  }
  for (batches->First(); batches->Node() != NONE; batches->Next())
    delete static_cast<MEM_FP*>(batches->Data());
  // Entries still pending are dropped with their lists: nothing is
  // committed at the end of a run.
  delete batches;
  delete noMembers;
  delete modules;
  delete netModules;
  delete netPorts;
  delete noList;
  delete key;
  delete netName;
}

void NetCsvInf_T::Put(const char*) {}

void NetCsvInf_T::Dispatch(velmo::CsvInf_T* csv) {
  const char* word = csv->GetItem(0);
  if (word == NONE)
    return;
  if (strcmp(word, "#node") == 0) {
    CloseNet();
    DoNode(csv);
  } else if (strcmp(word, "#con") == 0) {
    DoCon(csv);
  } else if (strcmp(word, "#list") == 0) {
    CloseNet();
    DoList(csv);
  } else if (strcmp(word, "#nolist") == 0) {
    DoNoList(csv);
  } else if (strcmp(word, "#all_list") == 0) {
    CloseNet();
    DoAllList(csv);
  }
}

void NetCsvInf_T::CloseNet() {
  if (netPorts->First() != NONE) {
    MEM_FP* members = new MEM_FP(key);
    for (netModules->First(); netModules->Node() != NONE; netModules->Next()) {
      key->data = netModules->Data();
      members->Append();
    }
    for (netPorts->First(); netPorts->Node() != NONE; netPorts->Next())
      static_cast<node_T*>(netPorts->Data())->members = members;
    key->data = members;
    batches->Append();
  }
  netModules->Clear();
  netPorts->Clear();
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
  key->name = name;
  if (modules->Find() == 0)
    return static_cast<mod_T*>(modules->Data());
  mod_T* mod = new mod_T;
  mod->key = key;
  mod->ports = new MEM_FP(key);
  mod->name = new sChar(name);
  key->data = mod;
  modules->Insert();
  return mod;
}

void NetCsvInf_T::AddPort(mod_T* mod, const char* port) {
  node_T* node = new node_T;
  node->key = key;
  node->members = noMembers;
  node->port = new sChar(port);
  node->net = new sChar(netName->Get());
  node->done = 0;
  key->name = port;
  key->data = node;
  mod->ports->Insert();
  key->data = node;
  netPorts->Append();
}

void NetCsvInf_T::DoCon(velmo::CsvInf_T* csv) {
  // The non-empty items from index 1 pair up as module, port; a last item
  // without a partner is ignored. Every module of the record joins the
  // batch (pass 0) before any port is made (pass 1), so a module whose
  // ports are all duplicates still belongs to the batch.
  for (int pass = 0; pass < 2; ++pass) {
    const char* module = NONE;
    for (int32_t i = 1; i < csv->ItemCount(); ++i) {
      const char* item = csv->GetItem(i);
      if (item == NONE)
        continue;
      if (module == NONE) {
        module = item;
        continue;
      }
      const char* port = item;
      if (pass == 0) {
        mod_T* mod = FindOrAddModule(module);
        key->name = module;
        key->data = mod;
        if (netModules->Find() != 0)
          netModules->Insert();
      } else {
        key->name = module;
        modules->Find();
        mod_T* mod = static_cast<mod_T*>(modules->Data());
        key->name = port;
        if (mod->ports->Find() == 0)
          csv->Error("port duplicate error.(#con)", i);
        else
          AddPort(mod, port);
      }
      module = NONE;
    }
  }
}
