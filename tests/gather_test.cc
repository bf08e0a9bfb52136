#include "gather.h"

#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "velmo/mem_fp.h"
#include "velmo/none.h"
#include "velmo/schar.h"

using velmo::MEM_FP;
using velmo::NONE;

namespace {

// Modules with ports, built the way the model builds them: a sorted module
// list and each module's sorted port list, all on one key.
class Modules {
 public:
  Modules() : list(&key) {}
  ~Modules() {
    for (mod_T* mod : made) {
      for (mod->ports->First(); mod->ports->Node() != NONE; mod->ports->Next()) {
        node_T* port = static_cast<node_T*>(mod->ports->Data());
        delete port->port;
        delete port;
      }
      delete mod->ports;
      delete mod->name;
      delete mod;
    }
  }

  mod_T* Add(const std::string& name, int ports) {
    mod_T* mod = new mod_T;
    mod->name = new velmo::sChar(name.c_str());
    mod->key = &key;
    mod->ports = new MEM_FP(&key);
    mod->joined = 0;
    made.push_back(mod);
    key.name = mod->name->Get();
    key.data = mod;
    list.Insert();
    // Ports in scrambled order, as nets bring them.
    std::mt19937 random(static_cast<uint32_t>(ports));
    for (int p = 0; p < ports; ++p) {
      node_T* port = new node_T{};
      std::string portName = std::to_string(random() % 100000) + "_" + std::to_string(p);
      port->port = new velmo::sChar(portName.c_str());
      key.name = port->port->Get();
      key.data = port;
      mod->ports->Insert();
    }
    return mod;
  }

  // What walking the list, then each module's ports, gives.
  std::vector<mod_T*> WalkModules() {
    std::vector<mod_T*> mods;
    for (list.First(); list.Node() != NONE; list.Next())
      mods.push_back(static_cast<mod_T*>(list.Data()));
    return mods;
  }
  static std::vector<node_T*> WalkPorts(mod_T* mod) {
    std::vector<node_T*> ports;
    for (mod->ports->First(); mod->ports->Node() != NONE; mod->ports->Next())
      ports.push_back(static_cast<node_T*>(mod->ports->Data()));
    return ports;
  }

  velmo::MemHeader_T key;
  MEM_FP list;

 private:
  std::vector<mod_T*> made;
};

// Gathering gives exactly what the walks give, in the same order, for
// lists short and long, indexed or not, and for modules without ports.
TEST(Gather, GivesTheWalkOrder) {
  for (int moduleCount : {0, 1, 7, 40, 3000}) {
    SCOPED_TRACE(moduleCount);
    Modules model;
    std::mt19937 random(static_cast<uint32_t>(moduleCount));
    for (int m = 0; m < moduleCount; ++m) {
      int ports = m % 11 == 0 ? 0 : (m % 13 == 0 ? 300 : static_cast<int>(random() % 5));
      model.Add("M" + std::to_string(random()) + "_" + std::to_string(m), ports);
    }
    std::vector<mod_T*> walked = model.WalkModules();
    std::vector<mod_T*> gathered;
    GatherModules(&model.list, &gathered);
    ASSERT_EQ(walked, gathered);

    std::vector<node_T*> ports;
    std::vector<size_t> starts;
    for (size_t group = 0; group < walked.size(); group += kGatherModules) {
      size_t count = std::min(kGatherModules, walked.size() - group);
      GatherPorts(&walked[group], count, &ports, &starts);
      ASSERT_EQ(count + 1, starts.size());
      for (size_t j = 0; j < count; ++j) {
        std::vector<node_T*> expected = Modules::WalkPorts(walked[group + j]);
        std::vector<node_T*> got(ports.begin() + static_cast<long>(starts[j]),
                                 ports.begin() + static_cast<long>(starts[j + 1]));
        ASSERT_EQ(expected, got) << "module " << group + j;
      }
    }
  }
}

}  // namespace
