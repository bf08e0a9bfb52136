// NetCsvInf_T: the netlist engine. It routes each record of a netlist log to
// its command handler, builds the netlist model from "#node", "#con" and
// "#nolist" records, and writes the "#list" and "#all_list" listings
// through Put(). It knows no files: Inf_T joins it to the input and output.
//
// The model is built around an open net: "#node" names it and each "#con"
// adds modules and ports to a pending batch, which CloseNet() commits by
// giving every port of the batch all the modules of the batch as members.
//
// Every list of the model shares the one search key `key`; lists never own
// their elements, the model does (see the record types below).

#ifndef TAVRIN_NET_CSV_INF_H_
#define TAVRIN_NET_CSV_INF_H_

#include <cstdint>
#include <vector>

#include "name_index.h"
#include "velmo/csv_inf.h"
#include "velmo/mem_fp.h"
#include "velmo/pool.h"
#include "velmo/schar.h"

// One module. Owns its name, its port list and the ports in it.
struct mod_T : velmo::PoolObject {
  velmo::sChar* name;         // first field: the lists order by it
  velmo::MemHeader_T* key;    // the model's key, not owned
  velmo::MEM_FP* ports;       // node_T, ascending by port name, owned
  uint64_t joined;            // the last open net it joined (see openNet)
};

// One port of one module. Owns its port name. All ports of one batch carry
// the same net name and the same members, so they share the batch's net
// text and member list, which the model owns (see batch_T).
struct node_T : velmo::PoolObject {
  velmo::sChar* port;         // first field: the port name
  velmo::sChar* net;          // the net name when the port was made
  velmo::MEM_FP* members;     // mod_T of the port's batch, ascending by name
  velmo::MemHeader_T* key;    // the model's key, not owned
  uint8_t done;               // the number of the last "#list" table that
                              // wrote the port (0: none)
  int32_t batch;              // its batch's number, from 0 in the order made
};

// One batch: the ports declared between two commits of the open net. Its
// ports share its net text and its member list (empty until the commit).
// Sharing keeps a net of P ports among M modules at P + M list nodes rather
// than P x M. No walk of a member list runs inside another walk of the same
// list, so the list's one cursor is safe to share.
struct batch_T : velmo::PoolObject {
  velmo::sChar* net;          // owned
  velmo::MEM_FP* members;     // mod_T, ascending by name; owned, not them
  int32_t number;             // from 0, in the order made
};

// The command words of a netlist log.
enum class Command { kNode, kCon, kList, kNoList, kAllList, kNone };

// The command `word` names, compared byte for byte with the five words
// (case-sensitive, whole words only); kNone for any other text.
Command CommandOf(const char* word);

// One net name excluded from "#list" tables.
struct dmy_T : velmo::PoolObject {
  velmo::sChar* name;
};

class NetCsvInf_T {
 public:
  NetCsvInf_T();
  virtual ~NetCsvInf_T();

  NetCsvInf_T(const NetCsvInf_T&) = delete;
  NetCsvInf_T& operator=(const NetCsvInf_T&) = delete;

  // Writes `text` to the output. The engine's own version writes nothing.
  virtual void Put(const char* text);

  // The most connected-module entries on one "#all_list" port line, after
  // which the cut-off mark is written; 0: no limit and no mark. 5 unless
  // set. REQUIRES: entries >= 0.
  void SetListMax(int32_t entries) { listMax = entries; }

  // Routes the reader's current record by its first item, compared byte for
  // byte with the command words; a record of any other word is ignored.
  // "#node", "#list" and "#all_list" first commit the open net.
  void Dispatch(velmo::CsvInf_T* csv);

 protected:
  // Commits the pending batch: every port made since the last commit gets
  // every module of the batch, in name order, as its members.
  void CloseNet();
  // "#node": the first non-empty item names the open net.
  void DoNode(velmo::CsvInf_T* csv);
  // "#con": module and port pairs on the open net.
  void DoCon(velmo::CsvInf_T* csv);
  // "#nolist": net names to leave out of "#list" tables.
  void DoNoList(velmo::CsvInf_T* csv);
  // "#list": the grouped connection table of the named modules.
  void DoList(velmo::CsvInf_T* csv);
  // "#all_list": every module, its ports, their nets and the other modules
  // of each port's batch with their connecting ports. The cut-off mark is
  // in the encoding `csv` reads.
  void DoAllList(velmo::CsvInf_T* csv);

 private:
  mod_T* FindOrAddModule(const char* name);
  void AddNewModules();
  void AddPort(mod_T* mod, const char* port);
  void SortNetModules();

  velmo::MemHeader_T* key;
  velmo::MEM_FP* modules;     // mod_T, ascending by name, owned
  velmo::sChar* netName;      // the open net's name
  // The modules of the pending batch, each once, in the order they joined;
  // sorted by name when the batch is committed. A module is in it when its
  // `joined` equals `openNet`, which counts the commits.
  std::vector<mod_T*> netModules;
  uint64_t openNet;
  batch_T* pending;           // the pending batch, NONE until a port is made
  velmo::MEM_FP* noList;      // dmy_T, ascending by name, owned
  int32_t listMax;            // entries on one "#all_list" port line
  velmo::MEM_FP* batches;     // batch_T in order made (pending too), owned
  int32_t batchCount;
  uint8_t listNumber;         // the number of the last "#list" table, mod 255
  NameIndex_T moduleNames;    // every module by exact name, for lookups
  // Modules made since `modules` was last brought up to date. They join it
  // in name order, all at once, before anything walks it: inserted in order,
  // each lands next to the one before, where a list finds its place at once.
  std::vector<mod_T*> newModules;

  // The pairs of the "#con" record being handled: its modules, found or
  // made in the first pass, and the index of each one's port item.
  struct Pair {
    mod_T* mod;
    int32_t portIndex;
  };
  std::vector<Pair> pairs;
};

#endif  // TAVRIN_NET_CSV_INF_H_
