// Fuzzes the whole conversion: the bytes are a netlist log, run through the
// engine record by record exactly as a conversion run does, with the output
// gathered in memory.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "asserts_on.h"
#include "fuzz_input.h"
#include "net_csv_inf.h"
#include "velmo/csv_inf.h"
#include "velmo/none.h"

using velmo::NONE;

namespace {

class MemoryNetCsvInf_T : public NetCsvInf_T {
 public:
  void Put(const char* text) override {
    if (text == nullptr || text == NONE)
      abort();
    output += text;
  }
  std::string output;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmo::CsvInf_T csv(InputFile(data, size));
  if (csv.IsOpenError())
    abort();
  MemoryNetCsvInf_T engine;
  engine.ReadRecords(&csv);
  // Every line written ends with a line feed.
  if (!engine.output.empty() && engine.output.back() != '\n')
    abort();
  return 0;
}
