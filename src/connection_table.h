// Table_T: one "#list" table while it is made.
//
//   #netname,U1,U2
//   N1,1,3,R5,2
//
// One column per named module. Each port of a column module that is not yet
// written starts a row on its net: its own cell holds it, the cells of the
// other column modules gather their unwritten ports on that net, and members
// without a column follow as module, port pairs. Nets named by "#nolist" get
// no row. The engine (DoList) makes the columns and each row in turn; the
// run's writer (RequestWriter_T) writes them in its format.
//
// A table costs its rows and the columns it names. Its marks are its own: a
// port written carries the table's number (node_T::done), so no mark is
// cleared across the model but when the numbers start again; what the rows
// have gathered is kept by the table alone (TableGathering_T).

#ifndef TAVRIN_CONNECTION_TABLE_H_
#define TAVRIN_CONNECTION_TABLE_H_

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "index/records.h"
#include "index/table_gathering.h"
#include "velmo/mem_fp.h"

struct Table_T {
  Table_T(velmo::MemHeader_T* key, NetlistIndex_T* index);
  ~Table_T();
  Table_T(const Table_T&) = delete;
  Table_T& operator=(const Table_T&) = delete;

  // A column's cell when it has none: a module's later columns (a module
  // named twice) stay empty in every row, its ports all go into the cell of
  // its first column.
  static constexpr int32_t kNoCell = -1;

  uint32_t number = 0;         // marks the ports the table has written
  velmo::MEM_FP* columns;      // col_T, in the order made; owned, with them
  // The columns' modules, and the cell each column shows, by column.
  std::vector<const mod_T*> columnModules;
  std::vector<int32_t> cellOfColumn;   // a cell, or kNoCell
  std::unordered_map<const mod_T*, int32_t> cellOfModule;
  // The row being made: the port that starts it (its net is the row's),
  // the ports of each cell (one per column module) in order, the cells the
  // row has filled (in the order filled), and the pairs of the members
  // without a column.
  const node_T* start = nullptr;
  std::vector<const mod_T*> cellModules;  // by cell
  std::vector<std::vector<const node_T*>> cells;
  std::vector<int32_t> filled;
  std::vector<std::pair<const mod_T*, const node_T*>> remainder;
  TableGathering_T gathering;
};

#endif  // TAVRIN_CONNECTION_TABLE_H_
