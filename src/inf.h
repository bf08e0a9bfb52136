// Inf_T: one conversion run. It joins the netlist engine to its two files:
// the input, read record by record through a CsvInf_T, and the output, to
// which Put() writes and which only a finished run puts in place.
//
// A run: construct (both files opened), Run(), then the driver decides:
// FlushOutput() tells whether every write of the output went out, and the
// output is either put in place (Commit) or dropped (Discard). Whatever is
// neither committed nor discarded is dropped by the destructor.

#ifndef TAVRIN_INF_H_
#define TAVRIN_INF_H_

#include <cstdint>
#include <cstdio>

#include "format.h"
#include "net_csv_inf.h"
#include "velmo/csv_inf.h"
#include "velmo/output_file.h"
#include "velmo/printf.h"
#include "velmo/system.h"

// How one run reads, writes and reports.
struct RunSettings_T {
  const char* inPath;   // "-": standard input
  const char* outPath;  // "-": standard output
  velmo::sys::FileSystem_T* files;  // where both are opened
  FILE* messages;       // where every console message goes
  bool utf8;            // read the input as UTF-8
  int32_t listMax;      // entries on an "#all_list" port line (0: all)
  Format format;        // what the requests write
  bool bom;             // the output begins with a UTF-8 byte-order mark
};

class Inf_T : public NetCsvInf_T {
 public:
  // Builds the empty model, opens the output (see velmo::sys::OutputFile_T),
  // then the input, printing "file open error.(file=...)" and
  // "csvfile open error.(file=...)" for those that fail to open; when both
  // are open the byte-order mark is written. After a failure neither is
  // held and whatever was at the output path is as it was.
  explicit Inf_T(const RunSettings_T& settings);
  ~Inf_T() override;

  // True when both files are open and the run can proceed.
  bool IsOpen() const { return open; }

  // Reads every record of the input and dispatches it, then closes the
  // input. REQUIRES: IsOpen().
  void Run();

  // Write `text`, or the `length` bytes at `data`, unchanged to the output.
  void Put(const char* text) override;
  void PutBytes(const char* data, size_t length) override;

  // After Run(): whether a read of the input failed part-way, and how many
  // read-error reports the run printed.
  bool ReadFailed() const { return readFailed; }
  int64_t ReportCount() const { return reportCount; }

  // After Run(): ends the requests (a workbook is written now: a sheet
  // that passed a worksheet's limits is told here) and flushes the output;
  // false when a write of it failed. The output is not yet in place.
  // REQUIRES: Run() was called.
  bool FlushOutput();

  // Puts the output in place; false when that failed (the old output is
  // then as it was). REQUIRES: Run() and FlushOutput() were called.
  bool Commit();

  // Drops the output: a temporary file is removed, the old output kept.
  void Discard();

 private:
  velmo::Printf_T say;  // the run's own messages
  velmo::sys::OutputFile_T output;
  velmo::CsvInf_T* csv;  // owned; null once the input is read
  bool open;
  bool readFailed;
  bool writeFailed;
  int64_t reportCount;
};

#endif  // TAVRIN_INF_H_
