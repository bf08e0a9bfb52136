// A netlist model built from netlist-log text through the model's own
// record handlers, for the tests of the index layer: its records, their
// lists and the index over them are exactly those a conversion makes.

#ifndef TAVRIN_TESTS_INDEX_MODEL_FIXTURE_H_
#define TAVRIN_TESTS_INDEX_MODEL_FIXTURE_H_

#include <string>
#include <vector>

#include "index/netlist_index.h"
#include "index/records.h"
#include "net_csv_inf.h"

class ModelFixture : public NetCsvInf_T {
 public:
  // Reads `log` (its listings commit the open net but write nowhere; its
  // reports are not printed) and commits the open net.
  explicit ModelFixture(const std::string& log);

  // Reads more records the same way, into the same model.
  void Read(const std::string& log);

  using NetCsvInf_T::Netlist;

  // The module named `name`; fails the test when there is none.
  mod_T* Module(const std::string& name);

  // The port `port` of the module `module`; fails the test when there is
  // none.
  node_T* Port(const std::string& module, const std::string& port);

  // The names of `mod`'s ports, in the order of its port list.
  static std::vector<std::string> PortNames(mod_T* mod);
};

#endif  // TAVRIN_TESTS_INDEX_MODEL_FIXTURE_H_
