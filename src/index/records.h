// The records of the netlist model: modules, their ports, the batches that
// group ports on one net, and excluded net names. The model (NetCsvInf_T)
// makes and owns them, with their names and lists, in its pool (and so
// releases them in bulk, see net_csv_inf.h); the index layer below it
// (NetlistIndex_T) finds, orders and walks them. Fields marked "index:" are
// the index's alone.

#ifndef TAVRIN_INDEX_RECORDS_H_
#define TAVRIN_INDEX_RECORDS_H_

#include <cstddef>
#include <cstdint>

#include "velmo/mem_fp.h"
#include "velmo/pool.h"
#include "velmo/schar.h"

// One module. Owns its name, its port list and the ports in it.
struct mod_T : velmo::PoolObject {
  velmo::sChar* name;         // first field: the lists order by it
  velmo::MemHeader_T* key;    // the model's key, not owned
  velmo::MEM_FP* ports;       // node_T, owned; in port-name order as the
                              // index hands them out
  uint32_t id;                // index: its number, from 0 in the order made
  uint32_t listed;            // index: 1 + its place among the modules whose
                              // ports tables walk (ListedPorts_T); 0: none
};

// One port of one module. Owns its port name. All ports of one batch carry
// the same net name and the same members, so they share the batch's net
// text and member list, which the batch owns.
struct node_T : velmo::PoolObject {
  velmo::sChar* port;         // first field: the port name
  velmo::sChar* net;          // its batch's net text, not owned
  velmo::MEM_FP* members;     // its batch's mod_T, ascending by name; not owned
  velmo::MemHeader_T* key;    // the model's key, not owned
  uint32_t done;              // the "#list" table's own mark: the number of
                              // the last table that wrote the port (0: none)
  uint32_t batch;             // its batch's number
};

// One batch: the ports declared between two commits of the open net. Its
// ports share its net text and its member list (filled at the commit).
// Sharing keeps a net of P ports among M modules at P + M list nodes rather
// than P x M. No walk of a member list runs inside another walk of the same
// list, so the list's one cursor is safe to share.
struct batch_T : velmo::PoolObject {
  velmo::sChar* net;          // first field: the index finds a net's first
                              // batch by it; owned
  velmo::MEM_FP* members;     // mod_T, ascending by name; owned, not them
  uint32_t number;            // from 0, in the order made
  uint32_t netLength;         // the bytes of its net's name
  bool plainNet;              // its net's name is known to hold no comma and
                              // no quote (false: it may hold them)
};

// One net name excluded from "#list" tables.
struct dmy_T : velmo::PoolObject {
  velmo::sChar* name;
};

// A module record stays four words: the index's fields fill its last one.
static_assert(sizeof(mod_T) <= 32, "a module is four words");

// The lists and the name table read a record's name through its first field
// (velmo::NameOf).
static_assert(offsetof(mod_T, name) == 0, "a module's name comes first");
static_assert(offsetof(node_T, port) == 0, "a port's name comes first");
static_assert(offsetof(batch_T, net) == 0, "a batch's net comes first");
static_assert(offsetof(dmy_T, name) == 0, "an excluded net's name comes first");

#endif  // TAVRIN_INDEX_RECORDS_H_
