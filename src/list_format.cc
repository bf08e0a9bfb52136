/*
 * Builds each table line whole in a reused buffer and hands it to the sink in one Put(); the
 * module listing is left to ModuleListing_T.
 */
#include "list_format.h"

#include "connection_table.h"
#include "module_listing.h"

void ListFormat_T::TableHeader(const Table_T& table, TextSink_T* out) {
  line.Clear();
  line.Add("#netname");
  for (const mod_T* mod : table.columnModules) {
    line.Add(",", 1);
    line.AddField(mod->name->Get());
  }
  line.Add("\n", 1);
  out->Put(line.Get());
}

// The net, every column's cell, the remainder.
void ListFormat_T::TableRow(const Table_T& table, TextSink_T* out) {
  line.Clear();
  line.AddField(table.start->net->Get());
  for (int32_t cell : table.cellOfColumn) {
    line.Add(",", 1);
    // The comma is already added, so a column without a cell stays as an empty field and later
    // columns keep their place.
    if (cell == Table_T::kNoCell)
      continue;
    joined.Clear();
    for (const node_T* port : table.cells[static_cast<size_t>(cell)]) {
      if (!joined.Empty())
        joined.Add("|", 1);
      joined.Add(port->port->Get());
    }
    // Escaped only after joining, so ports 1 and 2,3 give one quoted field, "1|2,3".
    line.AddField(joined.Get());
  }
  // These pairs have no header column, so a row can hold more fields than the header.
  for (const auto& pair : table.remainder) {
    line.Add(",", 1);
    line.AddField(pair.first->name->Get());
    line.Add(",", 1);
    line.AddField(pair.second->port->Get());
  }
  line.Add("\n", 1);
  out->Put(line.Get());
}

void ListFormat_T::Listing(NetlistIndex_T* index, int32_t mostEntries, bool utf8,
                           TextSink_T* out) {
  ModuleListing_T listing(index, mostEntries, utf8);
  listing.Write(out);
}
