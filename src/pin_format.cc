#include "pin_format.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "connection_table.h"
#include "index/module_walk.h"

namespace {

const char kHeader[] = "request,part,pin,net\n";

// Lines are gathered into pieces of about this size before they go out.
const size_t kPieceBytes = size_t{64} * 1024;

}  // namespace

void PinFormat_T::BeginRequest(const Request_T& request, TextSink_T* out) {
  if (!begun)
    out->Put(kHeader);
  begun = true;
  requestLength = static_cast<size_t>(snprintf(requestField, sizeof requestField, "%d,", request.line));
}

void PinFormat_T::AddLine(const mod_T* part, const node_T* pin, const Net_T& net,
                          LineBuffer_T* out) {
  out->Add(requestField, requestLength);
  if (part != lastPart) {
    partField.Clear();
    partField.AddField(part->name->Get());
    lastPart = part;
  }
  out->Add(partField.Data(), partField.Length());
  out->Add(",", 1);
  out->AddField(pin->port->Get());
  out->Add(",", 1);
  if (net.plain)
    out->Add(net.text, net.length);
  else
    out->AddField(net.text);
  out->Add("\n", 1);
}

// The run's one header is written as its first request is reached.
void PinFormat_T::TableHeader(const Table_T&, TextSink_T*) {}

// Only the filled cells: a row of the pin table costs its pins, not the
// table's columns. Cells are numbered in the order of their modules' first
// columns, so in number order they come column by column.
void PinFormat_T::TableRow(const Table_T& table, TextSink_T* out) {
  const char* text = table.start->net->Get();
  const size_t length = PlainLength(text);
  const Net_T net{text, length, length != SIZE_MAX};
  cellsInOrder.assign(table.filled.begin(), table.filled.end());
  std::sort(cellsInOrder.begin(), cellsInOrder.end());
  lines.Clear();
  for (int32_t cell : cellsInOrder) {
    const mod_T* part = table.cellModules[static_cast<size_t>(cell)];
    for (const node_T* port : table.cells[static_cast<size_t>(cell)])
      AddLine(part, port, net, &lines);
  }
  for (const auto& pair : table.remainder)
    AddLine(pair.first, pair.second, net, &lines);
  out->Put(lines.Get());
}

void PinFormat_T::Listing(NetlistIndex_T* index, int32_t, bool, TextSink_T* out) {
  lines.Clear();
  ModuleWalk_T walk(index->ModulesInOrder(), true);
  mod_T* mod;
  node_T* const* ports;
  size_t count;
  while (walk.Next(&mod, &ports, &count)) {
    for (size_t i = 0; i < count; ++i) {
      const batch_T* batch = index->BatchOf(ports[i]);
      AddLine(mod, ports[i], Net_T{batch->net->Get(), batch->netLength, batch->plainNet}, &lines);
    }
    if (lines.Length() >= kPieceBytes) {
      out->Put(lines.Get());
      lines.Clear();
    }
  }
  if (!lines.Empty())
    out->Put(lines.Get());
}
