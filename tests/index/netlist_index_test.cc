// The index layer on models made by the model's own handlers: modules and
// ports handed out in order, ports found by net, the open batch.

#include "index/netlist_index.h"

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "index/model_fixture.h"
#include "index/module_walk.h"
#include "velmo/none.h"

using velmo::NONE;

namespace {

// Modules of up to 300 ports in scrambled order on random nets, some nets
// named twice.
std::string RandomLog(uint32_t seed, int modules) {
  std::mt19937 random(seed);
  std::string log;
  for (int net = 0; net < modules * 2; ++net) {
    log += "#node,N" + std::to_string(random() % (modules * 2)) + "\n#con";
    for (int pair = 0; pair < 3; ++pair) {
      int mod = static_cast<int>(random() % modules);
      int ports = mod % 17 == 0 ? 300 : 4;
      log += ",M" + std::to_string(mod * 7919 % 1000) + "_" + std::to_string(mod) + ",P" +
             std::to_string(random() % ports);
    }
    log += "\n";
  }
  return log;
}

std::vector<std::string> Names(node_T* const* ports, size_t count) {
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i)
    names.push_back(ports[i]->port->Get());
  return names;
}

// In name order, the walk hands out every module with its ports sorted and
// its list put in that order; without it, the lists stay in arrival order.
TEST(NetlistIndex, WalksModulesAndPortsInOrder) {
  for (int modules : {1, 5, 40, 700}) {
    SCOPED_TRACE(modules);
    ModelFixture model(RandomLog(static_cast<uint32_t>(modules), modules));
    NetlistIndex_T& index = model.Netlist();
    std::vector<std::vector<std::string>> arrival;
    for (mod_T* mod : index.Modules())
      arrival.push_back(ModelFixture::PortNames(mod));

    ModuleWalk_T asMade(index.Modules(), false);
    mod_T* mod;
    node_T* const* ports;
    size_t count;
    for (size_t i = 0; asMade.Next(&mod, &ports, &count); ++i) {
      ASSERT_EQ(index.Modules()[i], mod);
      EXPECT_EQ(arrival[i], Names(ports, count));
    }

    const std::vector<mod_T*>& ordered = index.ModulesInOrder();
    ASSERT_EQ(index.Modules().size(), ordered.size());
    ModuleWalk_T inOrder(ordered, true);
    for (size_t i = 0; inOrder.Next(&mod, &ports, &count); ++i) {
      ASSERT_EQ(ordered[i], mod);
      if (i > 0) {
        EXPECT_LT(std::string(ordered[i - 1]->name->Get()), mod->name->Get());
      }
      std::vector<std::string> names = Names(ports, count);
      std::vector<std::string> sorted = arrival[mod->id];
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, names) << mod->name->Get();
      EXPECT_EQ(names, ModelFixture::PortNames(mod));
    }
  }
}

// A small module's port list is in port order as it is built, whatever
// order its ports come in: names alike in their first eight bytes, one the
// start of another, high bytes. Each name given again is a duplicate, found
// on the same walk. A module that outgrows the walk takes its later ports
// at the end, and its list is put in order when asked for.
TEST(NetlistIndex, PortListsInOrderAsBuilt) {
  const std::vector<std::string> names = {
      "2", "10", "1", "A1", "a1", "B", "PAD_0001", "PAD_0001X", "PAD_0002", "PAD_000",
      "PAD_0001_", "PAD_00011", "\x82\xA0", "\x82\x9F", "PAD_0001\x82\xA0", "PAD_00"};
  std::mt19937 random(5);
  for (size_t count : {size_t{1}, size_t{7}, size_t{16}, size_t{19}}) {
    SCOPED_TRACE(count);
    std::vector<std::string> ports(names.begin(), names.begin() + std::min(count, names.size()));
    for (const char* more : {"Z", "Y", "X"}) {
      if (ports.size() < count)
        ports.push_back(more);
    }
    std::shuffle(ports.begin(), ports.end(), random);
    std::string log = "#node,N\n";
    for (int round = 0; round < 2; ++round) {
      for (const std::string& port : ports)
        log += "#con,U," + port + "\n";
    }
    ModelFixture model(log);
    mod_T* u = model.Module("U");
    std::vector<std::string> sorted = ports;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(count <= 16, u->ports->IsOrdered());
    model.Netlist().PortsInOrder(u);
    EXPECT_EQ(sorted, ModelFixture::PortNames(u));
  }
}

// U has many ports, V few; both are on net N in two batches of that name,
// and on M through duplicates only. Their first ports on a net are the
// first in port order, from whichever batch of the name.
const char kNets[] =
    "#node,N\n#con,U,p30,V,b,X,1\n"
    "#node,S\n#con,U,p10,U,p11,U,p13,U,p14,U,p15,U,p16,U,p17,U,p18,U,p19,U,p20,U,p21\n"
    "#node,S\n#con,U,p22,U,p23,U,p24,U,p25,U,p26\n"
    "#node,N\n#con,U,p12x,U,p05,V,a,Y,1\n"
    "#node,M\n#con,Z,1,U,p30,V,a\n";

TEST(NetlistIndex, FirstPortOnANet) {
  ModelFixture model(kNets);
  NetlistIndex_T& index = model.Netlist();
  mod_T* u = model.Module("U");
  mod_T* v = model.Module("V");
  node_T* x = model.Port("X", "1");
  node_T* z = model.Port("Z", "1");
  const uint32_t n = index.NetOf(x);
  const uint32_t m = index.NetOf(z);
  EXPECT_EQ(n, index.NetOf(model.Port("Y", "1")));
  EXPECT_STREQ("p05", index.FirstOnNet(u, n)->port->Get());
  EXPECT_STREQ("a", index.FirstOnNet(v, n)->port->Get());
  EXPECT_EQ(NONE, index.FirstOnNet(u, m));
  EXPECT_EQ(NONE, index.FirstOnNet(v, m));
  // M has one batch, whose members are U, V, Z: the two without a port
  // there have none to connect through; N's two batches go by the net.
  EXPECT_EQ(NONE, index.ConnectingPort(index.BatchOf(z), 0, u));
  EXPECT_EQ(NONE, index.ConnectingPort(index.BatchOf(z), 1, v));
  EXPECT_EQ(z, index.ConnectingPort(index.BatchOf(z), 2, model.Module("Z")));
  EXPECT_STREQ("p05", index.ConnectingPort(index.BatchOf(x), 0, u)->port->Get());
}

// The ports of a module on a net, in port order, from every batch on a net
// of that name: a large module's through its table, a small one's by a
// walk.
TEST(NetlistIndex, PortsOnANet) {
  ModelFixture model(kNets);
  NetlistIndex_T& index = model.Netlist();
  const uint32_t n = index.NetOf(model.Port("X", "1"));
  const uint32_t m = index.NetOf(model.Port("Z", "1"));
  for (const char* name : {"U", "V"}) {
    SCOPED_TRACE(name);
    mod_T* mod = model.Module(name);
    const std::vector<std::string> expected =
        std::string(name) == "U" ? std::vector<std::string>{"p05", "p12x", "p30"}
                                 : std::vector<std::string>{"a", "b"};
    std::vector<node_T*> ports;
    index.PortsOnNet(mod, n, &ports);
    EXPECT_EQ(expected, Names(ports.data(), ports.size()));
    index.PortsOnNet(mod, m, &ports);
    EXPECT_TRUE(ports.empty());
  }
}

// A module that grows from a walk to a table: exactly at the edge (16
// ports, then 17), every port is found by name and by net.
TEST(NetlistIndex, ModuleGrowingPastTheWalk) {
  for (int ports : {15, 16, 17, 18}) {
    SCOPED_TRACE(ports);
    std::string log = "#node,N\n#con";
    for (int i = 0; i < ports; ++i)
      log += ",U,p" + std::to_string(i);
    // Each port again: all duplicates.
    log += "\n#node,N\n#con";
    for (int i = 0; i < ports; ++i)
      log += ",U,p" + std::to_string(i);
    log += "\n";
    ModelFixture model(log);
    mod_T* u = model.Module("U");
    EXPECT_EQ(ports, u->ports->Count());
    std::vector<node_T*> onNet;
    model.Netlist().PortsOnNet(u, 0, &onNet);
    EXPECT_EQ(static_cast<size_t>(ports), onNet.size());
  }
}

// A large module's ports found by net once: ports it gains later, on that
// net under a new batch and on another net, are found as well, in port
// order.
TEST(NetlistIndex, PortsGainedAfterAQuestion) {
  std::string log = "#node,N\n#con,U,m1,U,m3\n";
  for (int i = 0; i < 20; ++i)
    log += "#node,S" + std::to_string(i) + "\n#con,U,s" + std::to_string(i) + "\n";
  ModelFixture model(log);
  NetlistIndex_T& index = model.Netlist();
  mod_T* u = model.Module("U");
  const uint32_t n = index.NetOf(model.Port("U", "m1"));
  EXPECT_STREQ("m1", index.FirstOnNet(u, n)->port->Get());

  model.Read("#node,N\n#con,U,m2,U,a0\n#node,K\n#con,U,b\n");
  EXPECT_STREQ("a0", index.FirstOnNet(u, n)->port->Get());
  std::vector<node_T*> ports;
  index.PortsOnNet(u, n, &ports);
  EXPECT_EQ((std::vector<std::string>{"a0", "m1", "m2", "m3"}), Names(ports.data(), ports.size()));
}

// A large module's ports by net agree with a walk of its ports, also as
// its runs grow after the first question, each by a port at a time and
// among many others (so that they move within the table's storage).
TEST(NetlistIndex, PortsByNetAgreeWithAWalk) {
  std::mt19937 random(11);
  auto someNets = [&random](int from, int count) {
    std::string log;
    for (int i = from; i < from + count; ++i) {
      log += "#node,N" + std::to_string(random() % 30) + "\n#con,U,p" + std::to_string(i) +
             ",R" + std::to_string(i) + ",1\n";
    }
    return log;
  };
  ModelFixture model(someNets(0, 40));
  NetlistIndex_T& index = model.Netlist();
  mod_T* u = model.Module("U");
  index.FirstOnNet(u, 0);  // tracks U from here on
  for (int round = 0; round < 6; ++round) {
    model.Read(someNets(40 + round * 50, 50));
    for (uint32_t net = 0; net < index.BatchCount(); ++net) {
      std::vector<node_T*> expected;
      velmo::MEM_FP* ports = index.PortsInOrder(u);
      for (ports->First(); ports->Node() != NONE; ports->Next()) {
        node_T* port = static_cast<node_T*>(ports->Data());
        if (index.NetOf(port) == net)
          expected.push_back(port);
      }
      std::vector<node_T*> found;
      index.PortsOnNet(u, net, &found);
      ASSERT_EQ(expected, found) << "round " << round << ", net " << net;
      EXPECT_EQ(expected.empty() ? NONE : expected[0], index.FirstOnNet(u, net));
    }
  }
}

#ifndef NDEBUG
// A port is made only for a module of the open batch.
TEST(NetlistIndexDeathTest, PortOfAModuleOutsideTheOpenBatch) {
  ModelFixture model("#node,N\n#con,U,1\n");
  mod_T* u = model.Module("U");
  bool made;
  EXPECT_DEATH(model.Netlist().FindOrAddPort(u, "2", 1, [] { return static_cast<node_T*>(NONE); },
                                             &made),
               "HasJoined");
}
#endif

// A batch's modules come out in name order, each once, however often and
// in whatever order they joined; names alike in their first eight bytes
// too.
TEST(NetlistIndex, OpenBatchInNameOrder) {
  ModelFixture model(
      "#node,N\n#con,b,1,a,1,c,1,a,2\n#con,B,1,b,2,CONNECTOR_B,1,CONNECTOR_A,1\n");
  NetlistIndex_T& index = model.Netlist();
  for (const char* name : {"c", "CONNECTOR_B", "a", "b", "B", "a", "CONNECTOR_A", "c"})
    index.Join(model.Module(name));
  std::vector<std::string> names;
  for (mod_T* mod : index.CloseBatch(NONE))
    names.push_back(mod->name->Get());
  EXPECT_EQ((std::vector<std::string>{"B", "CONNECTOR_A", "CONNECTOR_B", "a", "b", "c"}), names);
  EXPECT_TRUE(index.CloseBatch(NONE).empty());
}

}  // namespace
