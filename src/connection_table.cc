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

#include <cstring>
#include <unordered_map>
#include <vector>

#include "line_buffer.h"
#include "net_csv_inf.h"
#include "ports_by_net.h"
#include "velmo/none.h"

using velmo::MEM_FP;
using velmo::NONE;

namespace {

// One column of the table; owns nothing.
struct col_T : velmo::PoolObject {
  mod_T* mod;   // the module shown in the column
  int32_t col;  // its number, from 0 in the order made
};

}  // namespace

void NetCsvInf_T::DoList(velmo::CsvInf_T* csv) {
  // Every table starts with no port written. Rather than clearing the mark
  // of every port of the model for each table, a port counts as written
  // when its mark holds this table's number; only when the numbers wrap
  // are the marks cleared.
  AddNewModules();
  if (++listNumber == 0) {
    for (modules->First(); modules->Node() != NONE; modules->Next()) {
      MEM_FP* ports = static_cast<mod_T*>(modules->Data())->ports;
      for (ports->First(); ports->Node() != NONE; ports->Next())
        static_cast<node_T*>(ports->Data())->done = 0;
    }
    listNumber = 1;
  }
  const uint8_t written = listNumber;

  MEM_FP* columns = new MEM_FP(key);
  int32_t columnCount = 0;
  for (int32_t j = 1; j < csv->ItemCount(); ++j) {
    const char* name = csv->GetItem(j);
    if (name == NONE)
      continue;
    key->name = name;
    if (modules->Find() != 0) {
      csv->Error("module undefine.(#list)", j);
      continue;
    }
    col_T* column = new col_T;
    column->mod = static_cast<mod_T*>(modules->Data());
    column->col = columnCount++;
    key->data = column;
    columns->Append();
  }

  LineBuffer_T line;
  line.Add("#netname");
  for (columns->First(); columns->Node() != NONE; columns->Next()) {
    line.Add(",");
    line.AddField(static_cast<col_T*>(columns->Data())->mod->name->Get());
  }
  line.Add("\n");
  Put(line.Get());

  // Cells and remainder grow by doubling, so a row that gathers thousands
  // of ports is built in time linear in its length.
  LineBuffer_T* cells = new LineBuffer_T[columnCount];
  LineBuffer_T* remainder = new LineBuffer_T();

  // The first column of each module: a module named twice has all its
  // ports written in its first column.
  std::unordered_map<const mod_T*, int32_t> firstColumn;
  for (columns->First(); columns->Node() != NONE; columns->Next()) {
    col_T* column = static_cast<col_T*>(columns->Data());
    firstColumn.emplace(column->mod, column->col);
  }
  // Large modules' ports by net, and for each run of them on one net,
  // where its unwritten ports begin: ports are written from the front of a
  // run on, so a run already written is passed over at once.
  PortsByNet_T byNet;
  std::unordered_map<node_T* const*, node_T* const*> unwrittenFrom;
  // The batches whose members' ports have been gathered. The first row of
  // a batch gathers every unwritten port on its net of every member but
  // the row's own module; a later row of the same batch can only start at
  // another port of that module (every other port of the batch is written
  // by then), so it has nothing left to gather.
  std::vector<uint8_t> gathered(static_cast<size_t>(batchCount), 0);

  for (columns->First(); columns->Node() != NONE; columns->Next()) {
    col_T* column = static_cast<col_T*>(columns->Data());
    MEM_FP* ports = column->mod->ports;
    for (ports->First(); ports->Node() != NONE; ports->Next()) {
      node_T* start = static_cast<node_T*>(ports->Data());
      if (start->done == written)
        continue;
      const char* net = start->net->Get();
      key->name = net;
      if (noList->Find() == 0)
        continue;

      remainder->Clear();
      for (int32_t i = 0; i < columnCount; ++i)
        cells[i].Clear();
      start->done = written;
      cells[column->col].Add(start->port->Get());

      // Gather the other members' unwritten ports on this net, each into
      // its module's column, or after the cells as a module, port pair.
      auto take = [&](mod_T* member, node_T* port) {
        port->done = written;
        auto found = firstColumn.find(member);
        if (found != firstColumn.end()) {
          LineBuffer_T& cell = cells[found->second];
          if (!cell.Empty())
            cell.Add("|");
          cell.Add(port->port->Get());
        } else {
          remainder->Add(",");
          remainder->AddField(member->name->Get());
          remainder->Add(",");
          remainder->AddField(port->port->Get());
        }
      };
      uint8_t& batchGathered = gathered[static_cast<size_t>(start->batch)];
      MEM_FP* members = start->members;
      for (members->First(); !batchGathered && members->Node() != NONE; members->Next()) {
        mod_T* member = static_cast<mod_T*>(members->Data());
        if (member == column->mod)
          continue;
        MEM_FP* memberPorts = member->ports;
        if (memberPorts->Count() > kWalkPorts) {
          node_T* const* first;
          node_T* const* last;
          byNet.Find(member, start->net, &first, &last);
          if (first == NONE)
            continue;
          node_T* const*& from = unwrittenFrom.emplace(first, first).first->second;
          for (node_T* const* at = from; at != last; ++at) {
            if ((*at)->done != written)
              take(member, *at);
          }
          from = last;
          continue;
        }
        for (memberPorts->First(); memberPorts->Node() != NONE; memberPorts->Next()) {
          node_T* port = static_cast<node_T*>(memberPorts->Data());
          // Ports of one batch share their net text.
          if (port->done == written ||
              (port->net != start->net && strcmp(port->net->Get(), net) != 0))
            continue;
          take(member, port);
        }
      }
      batchGathered = 1;

      line.Clear();
      line.AddField(net);
      for (int32_t i = 0; i < columnCount; ++i) {
        line.Add(",");
        line.AddField(cells[i].Get());
      }
      line.Add(remainder->Get());
      line.Add("\n");
      Put(line.Get());
    }
  }

  delete[] cells;
  delete remainder;
  for (columns->First(); columns->Node() != NONE; columns->Next())
    delete static_cast<col_T*>(columns->Data());
  delete columns;
}
