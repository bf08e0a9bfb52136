// "#list": the grouped connection table.
//
//   #netname,U1,U2
//   N1,1,3,R5,2
//
// One column per named module. Each port of a column module that is not yet
// written starts a row on its net: its own cell holds it, the cells of the
// other column modules gather their unwritten ports on that net (joined with
// "|"), and members without a column follow as module, port pairs. Nets
// named by "#nolist" get no row.
//
// As a pin table (--format pins) the same rows are written a pin a line:
//
//   part,pin,net
//   U1,1,N1
//   U2,3,N1
//   R5,2,N1
//
// in each row the columns' cells left to right, a cell's ports in order,
// then the pairs.
//
// A table costs its rows and the columns it names. Its marks are its own:
// a port written carries the table's number (node_T::done), so no mark is
// cleared across the model but when the numbers start again; the batches a
// table has gathered and the modules whose ports on a net it has taken are
// kept by the table alone.

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "line_buffer.h"
#include "net_csv_inf.h"
#include "velmo/none.h"

using velmo::MEM_FP;
using velmo::NONE;

namespace {

// One column of the table; owns nothing.
struct col_T : velmo::PoolObject {
  mod_T* mod;   // the module shown in the column
  int32_t col;  // its number, from 0 in the order made
};

const int32_t kNoCell = -1;

// One table while it is written.
struct Table_T {
  explicit Table_T(velmo::MemHeader_T* key) : columns(new MEM_FP(key)) {}
  ~Table_T() {
    for (columns->First(); columns->Node() != NONE; columns->Next())
      delete static_cast<col_T*>(columns->Data());
    delete columns;
  }
  Table_T(const Table_T&) = delete;
  Table_T& operator=(const Table_T&) = delete;

  uint32_t number = 0;      // marks the ports the table has written
  MEM_FP* columns;          // col_T, in the order made; owned, with them
  int32_t columnCount = 0;
  // A module's ports all go into the cell of its first column; its later
  // columns (a module named twice) stay empty in every row.
  std::unordered_map<const mod_T*, int32_t> cellOfModule;
  std::vector<int32_t> cellOfColumn;  // by column number, or kNoCell
  // The row being made: the ports of each cell (one per column module) in
  // order, and the pairs of the members without a column.
  std::vector<const mod_T*> cellModules;
  std::vector<std::vector<const node_T*>> cells;
  std::vector<int32_t> filled;        // the cells the row has filled
  std::vector<std::pair<const mod_T*, const node_T*>> remainder;
  LineBuffer_T line;
  LineBuffer_T joined;                // scratch: a cell's ports with "|"
  // The batches whose first row has gathered their members' ports, and the
  // (module id, net) of the large modules whose ports a row has taken:
  // every one of them, at once, so that nothing is left to take again.
  std::unordered_set<uint32_t> gathered;
  std::unordered_set<uint64_t> taken;
  std::vector<node_T*> onNet;         // scratch of the gathering
};

// Clears the mark of every port, for when table numbers start again.
void ClearPortMarks(const NetlistIndex_T& index) {
  for (mod_T* mod : index.Modules()) {
    for (mod->ports->First(); mod->ports->Node() != NONE; mod->ports->Next())
      static_cast<node_T*>(mod->ports->Data())->done = 0;
  }
}

}  // namespace

// The columns: one for each item that names a module, in order; an item
// that names none is reported.
static void MakeColumns(velmo::CsvInf_T* csv, const NetlistIndex_T& index,
                        velmo::MemHeader_T* key, Table_T* table) {
  for (int32_t j = 1; j < csv->ItemCount(); ++j) {
    const char* name = csv->GetItem(j);
    if (name == NONE)
      continue;
    mod_T* mod = index.FindModule(name, csv->ItemLength(j));
    if (mod == NONE) {
      csv->Error("module undefine.(#list)", j);
      continue;
    }
    col_T* column = new col_T;
    column->mod = mod;
    column->col = table->columnCount++;
    key->data = column;
    table->columns->Append();
    auto first = table->cellOfModule.emplace(mod, static_cast<int32_t>(table->cells.size()));
    if (first.second) {
      table->cells.emplace_back();
      table->cellModules.push_back(mod);
      table->cellOfColumn.push_back(first.first->second);
    } else {
      table->cellOfColumn.push_back(kNoCell);
    }
  }
}

static void WriteHeader(bool pins, Table_T* table) {
  LineBuffer_T& line = table->line;
  line.Clear();
  if (pins) {
    line.Add(kPinTableHeader);
    return;
  }
  line.Add("#netname");
  for (table->columns->First(); table->columns->Node() != NONE; table->columns->Next()) {
    line.Add(",");
    line.AddField(static_cast<col_T*>(table->columns->Data())->mod->name->Get());
  }
  line.Add("\n");
}

// Writes the row's line: the net, every column's cell, the remainder.
static void WriteRow(const char* net, Table_T* table) {
  LineBuffer_T& line = table->line;
  line.Clear();
  line.AddField(net);
  for (int32_t cell : table->cellOfColumn) {
    line.Add(",", 1);
    if (cell == kNoCell)
      continue;
    LineBuffer_T& joined = table->joined;
    joined.Clear();
    for (const node_T* port : table->cells[static_cast<size_t>(cell)]) {
      if (!joined.Empty())
        joined.Add("|", 1);
      joined.Add(port->port->Get());
    }
    line.AddField(joined.Get());
  }
  for (const auto& pair : table->remainder) {
    line.Add(",", 1);
    line.AddField(pair.first->name->Get());
    line.Add(",", 1);
    line.AddField(pair.second->port->Get());
  }
  line.Add("\n", 1);
}

// Writes the row as lines of the pin table: the cells' ports, column by
// column, then the pairs, each with the row's net.
static void WritePinRow(const char* net, Table_T* table) {
  LineBuffer_T& line = table->line;
  line.Clear();
  // Only the filled cells: a row of the pin table costs its pins, not the
  // table's columns. Cells are numbered in the order of their modules'
  // first columns, so in number order they come column by column.
  std::sort(table->filled.begin(), table->filled.end());
  for (int32_t cell : table->filled) {
    const char* part = table->cellModules[static_cast<size_t>(cell)]->name->Get();
    for (const node_T* port : table->cells[static_cast<size_t>(cell)])
      AddPinLine(&line, part, port->port->Get(), net);
  }
  for (const auto& pair : table->remainder)
    AddPinLine(&line, pair.first->name->Get(), pair.second->port->Get(), net);
}

// Puts one gathered port of `member` into the member's cell, or into the
// remainder as a module, port pair when the member has no column.
static void Take(const mod_T* member, node_T* port, Table_T* table) {
  port->done = table->number;
  auto found = table->cellOfModule.find(member);
  if (found == table->cellOfModule.end()) {
    table->remainder.emplace_back(member, port);
    return;
  }
  std::vector<const node_T*>& cell = table->cells[static_cast<size_t>(found->second)];
  if (cell.empty())
    table->filled.push_back(found->second);
  cell.push_back(port);
}

// The row that `start`, a port of column `startColumn`'s module `own`,
// begins: its own cell holds it; the other members of its batch give their
// unwritten ports on its net. Only a batch's first row gathers: it takes
// every unwritten port on the net of every member but `own`, so a later row
// of the batch, which can only start at another port of `own`, has nothing
// left to gather.
static void MakeRow(node_T* start, int32_t startColumn, const mod_T* own,
                    NetlistIndex_T& index, Table_T* table) {
  table->remainder.clear();
  for (int32_t cell : table->filled)
    table->cells[static_cast<size_t>(cell)].clear();
  table->filled.clear();
  start->done = table->number;
  // A module's later columns start no row: its ports are all written in
  // the pass of its first column.
  const int32_t ownCell = table->cellOfColumn[static_cast<size_t>(startColumn)];
  assert(ownCell != kNoCell);
  table->cells[static_cast<size_t>(ownCell)].push_back(start);
  table->filled.push_back(ownCell);
  if (table->gathered.insert(start->batch).second) {
    const uint32_t net = index.Batches().NetOf(start->batch);
    MEM_FP* members = start->members;
    for (members->First(); members->Node() != NONE; members->Next()) {
      mod_T* member = static_cast<mod_T*>(members->Data());
      if (member == own)
        continue;
      // A module of few ports is walked again for each batch on the net
      // it is in, as cheaply as a hash is asked; a large one is walked once.
      if (!NetlistIndex_T::IsSmall(member) &&
          !table->taken.insert(uint64_t{member->id} << 32 | net).second)
        continue;
      index.PortsOnNet(member, net, &table->onNet);
      for (node_T* port : table->onNet) {
        if (port->done != table->number)
          Take(member, port, table);
      }
    }
  }
}

void NetCsvInf_T::DoList(velmo::CsvInf_T* csv) {
  Table_T table(key);
  table.number = ++tableCount;
  if (table.number == 0) {
    // After 2^32 - 1 tables the numbers start again: only then are the
    // marks of the model cleared.
    ClearPortMarks(index);
    table.number = tableCount = 1;
  }
  MakeColumns(csv, index, key, &table);
  WriteHeader(pinTable, &table);
  Put(table.line.Get());

  for (table.columns->First(); table.columns->Node() != NONE; table.columns->Next()) {
    col_T* column = static_cast<col_T*>(table.columns->Data());
    // A module's later column: its first one has written all its ports.
    if (table.cellOfColumn[static_cast<size_t>(column->col)] == kNoCell)
      continue;
    MEM_FP* ports = index.PortsInOrder(column->mod);
    for (ports->First(); ports->Node() != NONE; ports->Next()) {
      node_T* start = static_cast<node_T*>(ports->Data());
      if (start->done == table.number)
        continue;
      key->name = start->net->Get();
      if (noList->Find() == 0)
        continue;
      MakeRow(start, column->col, column->mod, index, &table);
      if (pinTable)
        WritePinRow(start->net->Get(), &table);
      else
        WriteRow(start->net->Get(), &table);
      Put(table.line.Get());
    }
  }
}
