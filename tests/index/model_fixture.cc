/*
 * Passes log text through a scratch file to the inherited record handlers, then finds modules
 * through the netlist's lookup and ports by walking the module's list.
 */
#include "index/model_fixture.h"

#include <cstdio>
#include <cstdlib>

#include "gtest/gtest.h"
#include "scratch_file.h"
#include "velmo/csv_inf.h"
#include "velmo/none.h"

ModelFixture::ModelFixture(const std::string& log) {
  Read(log);
}

void ModelFixture::Read(const std::string& log) {
  ScratchFile file(log);
  velmo::ReadOptions quiet;
  quiet.messages = nullptr;
  {
    velmo::CsvInf_T csv(file.path(), quiet);
    ReadRecords(&csv);
  }
  // Commits the net still open when the text ends.
  CloseNet();
}

mod_T* ModelFixture::Module(const std::string& name) {
  mod_T* mod = Netlist().FindModule(name.data(), name.size());
  EXPECT_NE(velmo::NONE, mod) << "no module " << name;
  return mod;
}

node_T* ModelFixture::Port(const std::string& module, const std::string& port) {
  mod_T* mod = Module(module);
  // A failed EXPECT_NE in Module does not stop the test, so NONE can arrive here.
  if (mod == velmo::NONE)
    return velmo::NONE;
  // The cursor belongs to the list, so an early return leaves it on the port found.
  for (mod->ports->First(); mod->ports->Node() != velmo::NONE; mod->ports->Next()) {
    node_T* found = static_cast<node_T*>(mod->ports->Data());
    if (port == found->port->Get())
      return found;
  }
  ADD_FAILURE() << "no port " << module << "." << port;
  return velmo::NONE;
}

std::vector<std::string> ModelFixture::PortNames(mod_T* mod) {
  std::vector<std::string> names;
  // Moves that same cursor, so a caller's own walk of this list would end early.
  for (mod->ports->First(); mod->ports->Node() != velmo::NONE; mod->ports->Next())
    names.push_back(static_cast<node_T*>(mod->ports->Data())->port->Get());
  return names;
}
