// "#list": the grouped connection table, made row by row (see
// connection_table.h) and written by the run's writer.

#include "connection_table.h"

#include <cassert>
#include <cstdint>

#include "net_csv_inf.h"
#include "request_writer.h"
#include "velmo/none.h"

using velmo::MEM_FP;
using velmo::NONE;

namespace {

// One column of the table; owns nothing.
struct col_T : velmo::PoolObject {
  mod_T* mod;   // the module shown in the column
  int32_t col;  // its number, from 0 in the order made
};

// Clears the mark of every port, for when table numbers start again.
void ClearPortMarks(const NetlistIndex_T& index) {
  for (mod_T* mod : index.Modules()) {
    for (mod->ports->First(); mod->ports->Node() != NONE; mod->ports->Next())
      static_cast<node_T*>(mod->ports->Data())->done = 0;
  }
}

// The columns: one for each item that names a module, in order; an item
// that names none is reported.
void MakeColumns(velmo::CsvInf_T* csv, const NetlistIndex_T& index, velmo::MemHeader_T* key,
                 Table_T* table) {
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
    column->col = static_cast<int32_t>(table->columnModules.size());
    key->data = column;
    table->columns->Append();
    table->columnModules.push_back(mod);
    auto first = table->cellOfModule.emplace(mod, static_cast<int32_t>(table->cells.size()));
    if (first.second) {
      table->cells.emplace_back();
      table->cellModules.push_back(mod);
      table->cellOfColumn.push_back(first.first->second);
    } else {
      table->cellOfColumn.push_back(Table_T::kNoCell);
    }
  }
}

// Puts one gathered port of `member` into the member's cell, or into the
// remainder as a module, port pair when the member has no column.
void Take(const mod_T* member, node_T* port, Table_T* table) {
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
// unwritten ports on its net, when the row is the batch's first.
void MakeRow(node_T* start, int32_t startColumn, const mod_T* own, Table_T* table) {
  table->remainder.clear();
  for (int32_t cell : table->filled)
    table->cells[static_cast<size_t>(cell)].clear();
  table->filled.clear();
  table->start = start;
  start->done = table->number;
  // A module's later columns start no row: its ports are all written in
  // the pass of its first column.
  const int32_t ownCell = table->cellOfColumn[static_cast<size_t>(startColumn)];
  assert(ownCell != Table_T::kNoCell);
  table->cells[static_cast<size_t>(ownCell)].push_back(start);
  table->filled.push_back(ownCell);
  if (!table->gathering.FirstRowOfBatch(start))
    return;
  MEM_FP* members = start->members;
  for (members->First(); members->Node() != NONE; members->Next()) {
    mod_T* member = static_cast<mod_T*>(members->Data());
    if (member == own)
      continue;
    for (node_T* port : table->gathering.PortsToTake(member, start)) {
      if (port->done != table->number)
        Take(member, port, table);
    }
  }
}

}  // namespace

Table_T::Table_T(velmo::MemHeader_T* key, NetlistIndex_T* index)
    : columns(new MEM_FP(key)), gathering(index) {}

Table_T::~Table_T() {
  for (columns->First(); columns->Node() != NONE; columns->Next())
    delete static_cast<col_T*>(columns->Data());
  delete columns;
}

void NetCsvInf_T::DoList(velmo::CsvInf_T* csv) {
  writer->BeginRequest(Request_T{Request_T::kList, csv->LineNo(), csv->ReadsUtf8()}, this);
  Table_T table(key, &index);
  table.number = ++tableCount;
  if (table.number == 0) {
    // After 2^32 - 1 tables the numbers start again: only then are the
    // marks of the model cleared.
    ClearPortMarks(index);
    table.number = tableCount = 1;
  }
  MakeColumns(csv, index, key, &table);
  writer->TableHeader(table, this);
  // A port on an excluded net starts no row; it drops out of the walk for
  // good.
  auto excluded = [this](const node_T* port) {
    key->name = port->net->Get();
    return noList->Find() == 0;
  };
  for (table.columns->First(); table.columns->Node() != NONE; table.columns->Next()) {
    col_T* column = static_cast<col_T*>(table.columns->Data());
    // A module's later column: its first one has written all its ports.
    if (table.cellOfColumn[static_cast<size_t>(column->col)] == Table_T::kNoCell)
      continue;
    index.WalkRowStarts(column->mod, excluded, [&](node_T* start) {
      if (start->done == table.number)
        return;
      MakeRow(start, column->col, column->mod, &table);
      writer->TableRow(table, this);
    });
  }
}
