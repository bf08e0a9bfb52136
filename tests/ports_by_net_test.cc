#include "ports_by_net.h"

#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "velmo/mem_fp.h"
#include "velmo/none.h"
#include "velmo/schar.h"

namespace {

// A module of many ports on a few nets, the same net text held by several
// texts (ports of different batches), as the model makes them.
class BigModule {
 public:
  BigModule() {
    mod.name = new velmo::sChar("U1");
    mod.key = &key;
    mod.ports = new velmo::MEM_FP(&key);
    mod.joined = 0;
  }
  ~BigModule() {
    for (mod.ports->First(); mod.ports->Node() != velmo::NONE; mod.ports->Next()) {
      node_T* port = static_cast<node_T*>(mod.ports->Data());
      delete port->port;
      delete port;
    }
    delete mod.ports;
    delete mod.name;
  }

  // A port named `name` on a net text of its own, or on `net` when given.
  void Add(const std::string& name, velmo::sChar* net) {
    node_T* port = new node_T{};
    port->port = new velmo::sChar(name.c_str());
    port->net = net;
    key.name = port->port->Get();
    key.data = port;
    mod.ports->Insert();
  }

  velmo::sChar* Net(const char* text) {
    nets.push_back(std::make_unique<velmo::sChar>(text));
    return nets.back().get();
  }

  // The names of the ports of `net` that Find gives, joined with spaces.
  std::string Run(PortsByNet_T& byNet, velmo::sChar* net) {
    node_T* const* first;
    node_T* const* last;
    byNet.Find(&mod, net, &first, &last);
    if (first == velmo::NONE)
      return "none";
    std::string names;
    for (node_T* const* at = first; at != last; ++at)
      names += std::string((*at)->port->Get()) + " ";
    return names;
  }

  velmo::MemHeader_T key;
  mod_T mod;

 private:
  std::vector<std::unique_ptr<velmo::sChar>> nets;
};

// The run of a net holds exactly its ports, in port order, whichever text
// object holds the net's name; other nets, a prefix of a net's name and an
// absent net give nothing of it.
TEST(PortsByNet, RunsHoldOneNetInPortOrder) {
  BigModule big;
  velmo::sChar* gnd1 = big.Net("GND");
  velmo::sChar* gnd2 = big.Net("GND");  // a second batch on GND
  velmo::sChar* vcc = big.Net("VCC");
  velmo::sChar* gn = big.Net("GN");
  const char* names[] = {"A1", "A2", "B1", "B7", "C3", "C4", "D9", "E1", "E2", "F5",
                         "G1", "G2", "H3", "J4", "K5", "L6", "M7", "N8", "P9", "R1"};
  int i = 0;
  for (const char* name : names) {
    velmo::sChar* nets[] = {gnd1, vcc, gnd2, gn};
    big.Add(name, nets[i++ % 4]);
  }
  PortsByNet_T byNet;
  EXPECT_EQ("A1 B1 C3 D9 E2 G1 H3 K5 M7 P9 ", big.Run(byNet, gnd1));
  EXPECT_EQ("A1 B1 C3 D9 E2 G1 H3 K5 M7 P9 ", big.Run(byNet, big.Net("GND")));
  EXPECT_EQ("A2 C4 F5 J4 N8 ", big.Run(byNet, vcc));
  EXPECT_EQ("B7 E1 G2 L6 R1 ", big.Run(byNet, gn));
  EXPECT_EQ("none", big.Run(byNet, big.Net("G")));
  EXPECT_EQ("none", big.Run(byNet, big.Net("VCC2")));
}

}  // namespace
