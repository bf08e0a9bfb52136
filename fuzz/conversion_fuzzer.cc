// Fuzzes the whole conversion: the bytes after the first are a netlist log,
// run through the engine record by record exactly as a conversion run does,
// with the output gathered in memory. The first byte chooses how:
//
//   bit 0      the requests write the pin table (else the connection list)
//   bit 1      the reader reads UTF-8 (a log that begins with FF FE or
//              FE FF is read as UTF-16 either way)
//   bits 2-4   the entry limit: 0 as set by nobody (5), 1 none (0), 2 one,
//              3 two, 4 the largest, 5 three, 6-7 as 0
//
// Every request writes its part of the output while its record is
// dispatched, and nothing else writes: each part is checked on its own
// (see output_check.h), a pin table's beginning with its header line, a
// table's with "#netname", a listing's with "#module". The requests are
// found by reading the log a second time.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "asserts_on.h"
#include "format.h"
#include "fuzz_input.h"
#include "net_csv_inf.h"
#include "output_check.h"
#include "velmo/csv_inf.h"
#include "velmo/none.h"

using velmo::NONE;

namespace {

// The output format of the requests: the one place that tells the engine.
void ChooseFormat(NetCsvInf_T* engine, bool pins) {
  engine->SetFormat(pins ? Format::kPins : Format::kList);
}

// The entry limit the first byte draws; -1: left as the engine has it.
int32_t EntryLimit(uint8_t flags) {
  const int32_t limits[] = {-1, 0, 1, 2, INT32_MAX, 3, -1, -1};
  return limits[(flags >> 2) & 7];
}

// One request's part of the output: the line of its record, what it is,
// and where its text begins.
struct Part_T {
  int32_t line;
  Command command;
  size_t start;
};

class MemoryNetCsvInf_T : public NetCsvInf_T {
 public:
  explicit MemoryNetCsvInf_T(const velmo::CsvInf_T* reader) : csv(reader) {}

  // Output comes only from a request; a new record line begins a new part.
  void Put(const char* text) override {
    if (text == nullptr || text == NONE || csv->GetItem(0) == NONE)
      abort();
    const Command command = CommandOf(csv->GetItem(0), csv->ItemLength(0));
    if (command != Command::kList && command != Command::kAllList)
      abort();
    if (parts.empty() || parts.back().line != csv->LineNo())
      parts.push_back(Part_T{csv->LineNo(), command, output.size()});
    output += text;
  }

  const velmo::CsvInf_T* csv;
  std::string output;
  std::vector<Part_T> parts;
};

// The lines of the request records of the log at `path`, read as the
// engine read it.
std::vector<int32_t> RequestLines(const char* path, const velmo::ReadOptions& options) {
  velmo::CsvInf_T csv(path, options);
  std::vector<int32_t> lines;
  while (csv.ReadRecord() != -1) {
    if (csv.ItemCount() <= 0 || csv.GetItem(0) == NONE)
      continue;
    const Command command = CommandOf(csv.GetItem(0), csv.ItemLength(0));
    if (command == Command::kList || command == Command::kAllList)
      lines.push_back(csv.LineNo());
  }
  return lines;
}

// The text of part `i`.
std::string TextOf(const MemoryNetCsvInf_T& engine, size_t i) {
  const size_t end =
      i + 1 < engine.parts.size() ? engine.parts[i + 1].start : engine.output.size();
  return engine.output.substr(engine.parts[i].start, end - engine.parts[i].start);
}

// Part `first` is the run's first: a pin table's header comes with it.
bool CheckPart(const Part_T& part, const std::string& text, bool first, bool pins,
               int32_t listMax, const char* mark) {
  if (pins) {
    const size_t header = first ? sizeof fuzz_check::kPinHeader - 1 : 0;
    if (first && !fuzz_check::StartsWithPinHeader(text.data(), text.size()))
      return false;
    return fuzz_check::PinTableLines(text.data() + header, text.size() - header, part.line);
  }
  if (part.command == Command::kList)
    return text.compare(0, 9, "#netname,") == 0 || text.compare(0, 9, "#netname\n") == 0
               ? fuzz_check::ConnectionListLines(text.data(), text.size())
               : false;
  return fuzz_check::ListingLines(text.data(), text.size(), listMax, mark);
}

// Every part as its request writes it. A pin table has a part for its
// first request, its header at least, and for each later one that shows a
// pin; a connection list for every "#list", and for an "#all_list" when
// there is a module to list.
void CheckParts(const MemoryNetCsvInf_T& engine, const std::vector<int32_t>& requests,
                bool pins, int32_t listMax) {
  const char* mark = engine.csv->ReadsUtf8() ? "\xE3\x80\x9C" : "\x81\x60";
  size_t next = 0;
  for (size_t i = 0; i < engine.parts.size(); ++i) {
    const Part_T& part = engine.parts[i];
    while (next < requests.size() && requests[next] < part.line) {
      if (pins && next == 0)
        abort();  // the first request without the header
      ++next;
    }
    if (next == requests.size() || requests[next] != part.line)
      abort();  // a part from no request
    ++next;
    if (!CheckPart(part, TextOf(engine, i), i == 0, pins, listMax, mark))
      abort();
  }
  if (pins && !requests.empty() && engine.parts.empty())
    abort();  // requests, and no header
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  const uint8_t flags = data[0];
  velmo::ReadOptions options;
  options.utf8 = (flags & 2) != 0;
  const char* path = InputFile(data + 1, size - 1);
  velmo::CsvInf_T csv(path, options);
  if (csv.IsOpenError())
    abort();
  MemoryNetCsvInf_T engine(&csv);
  const bool pins = (flags & 1) != 0;
  ChooseFormat(&engine, pins);
  int32_t listMax = 5;
  if (EntryLimit(flags) >= 0) {
    listMax = EntryLimit(flags);
    engine.SetListMax(listMax);
  }
  engine.ReadRecords(&csv);
  // Every line written ends with a line feed, whatever wrote it.
  if (!fuzz_check::EachLine(engine.output.data(), engine.output.size(),
                            [](const char*, size_t) { return true; }))
    abort();
  CheckParts(engine, RequestLines(path, options), pins, listMax);
  return 0;
}
