// Inf_T: one conversion run. It joins the netlist engine to its two files:
// the input, read record by record through a CsvInf_T, and the output, to
// which Put() writes and which only a finished run puts in place.

#ifndef TAVRIN_INF_H_
#define TAVRIN_INF_H_

#include <cstdint>
#include <cstdio>

#include "net_csv_inf.h"
#include "velmo/csv_inf.h"
#include "velmo/output_file.h"
#include "velmo/printf.h"
#include "velmo/system.h"

// How one run reads, writes and reports.
struct RunSettings_T {
  const char* inPath;   // "-": standard input
  const char* outPath;  // "-": standard output
  FILE* messages;       // where every console message goes
  bool utf8;            // read the input as UTF-8
  int32_t listMax;      // entries on an "#all_list" port line (0: all)
  bool pins;            // the requests write the pin table
  bool quiet;           // no progress line
  bool bom;             // the output begins with a UTF-8 byte-order mark
};

class Inf_T : public NetCsvInf_T {
 public:
  // Builds the empty model, opens the output (see velmo::sys::OutputFile_T),
  // then the input, printing "file open error.(file=...)" and
  // "csvfile open error.(file=...)" for those that fail to open, or
  // "convert IN -> OUT" when both are open (unless quiet), and then the
  // byte-order mark is written. After a failure neither is held and
  // whatever was at the output path is as it was.
  explicit Inf_T(const RunSettings_T& settings);
  ~Inf_T() override;

  // True when both files are open and the run can proceed.
  bool IsOpen() const { return csv != nullptr; }

  // Reads every record of the input and dispatches it; does nothing when
  // the files are not open.
  void Run();

  // Writes `text` unchanged to the output.
  void Put(const char* text) override;

  // Ends the run: closes the input, then puts the output in place when the
  // input was read to its end and every write succeeded (the messages'
  // too), and discards it otherwise. Called by the destructor when not
  // called before.
  void Close();

  // After Close(): whether a read of the input failed part-way, whether a
  // write of the output (or putting it in place) failed, and how many
  // read-error reports the run printed.
  bool ReadFailed() const { return readFailed; }
  bool WriteFailed() const { return writeFailed; }
  int64_t ReportCount() const { return reportCount; }

 private:
  FILE* messages;
  velmo::Printf_T say;  // the run's own messages
  velmo::sys::OutputFile_T output;
  velmo::CsvInf_T* csv;
  bool readFailed;
  bool writeFailed;
  int64_t reportCount;
};

#endif  // TAVRIN_INF_H_
