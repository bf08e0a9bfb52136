// Inf_T: one run. It joins the netlist engine to its files: the input,
// read record by record through a CsvInf_T, and the output, to which Put()
// writes and which only a finished run puts in place. A comparison of two
// revisions (--compare) reads the earlier revision's log first, into a
// model of its own, then the input, and writes the change list from the
// one to the other instead of what the requests ask for.
//
// A run: construct (every file opened), Run(), then the driver decides:
// FlushOutput() tells whether every write of the output went out, and the
// output is either put in place (Commit) or dropped (Discard). Whatever is
// neither committed nor discarded is dropped by the destructor.

#ifndef TAVRIN_INF_H_
#define TAVRIN_INF_H_

#include <cstdint>
#include <cstdio>
#include <memory>

#include "change_writer.h"
#include "format.h"
#include "net_csv_inf.h"
#include "revision_compare.h"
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
  // --compare: the earlier revision's log ("-": standard input), read
  // before the input; null: a conversion.
  const char* oldPath = nullptr;
};

class Inf_T : public NetCsvInf_T {
 public:
  // Builds the empty model (and the earlier revision's), opens the output
  // (see velmo::sys::OutputFile_T), then the earlier revision's log and the
  // input, printing "file open error.(file=...)" and "csvfile open
  // error.(file=...)" for those that fail to open; when all are open the
  // byte-order mark is written. After a failure none is held and whatever
  // was at the output path is as it was.
  explicit Inf_T(const RunSettings_T& settings);
  ~Inf_T() override;

  // True when every file is open and the run can proceed.
  bool IsOpen() const { return open; }

  // Reads every record of the input and dispatches it, then closes the
  // input. A comparison reads the earlier revision's log first (and not the
  // input when that read failed), then writes the change list.
  // REQUIRES: IsOpen().
  void Run();

  // Write `text`, or the `length` bytes at `data`, unchanged to the output.
  void Put(const char* text) override;
  void PutBytes(const char* data, size_t length) override;

  // After Run(): whether a read of a log failed part-way, the path of that
  // log (null when none failed), and how many read-error reports the run
  // printed.
  bool ReadFailed() const { return failedPath != nullptr; }
  const char* FailedPath() const { return failedPath; }
  int64_t ReportCount() const { return reportCount; }

  // The earlier revision's model in a comparison; null in a conversion.
  const NetCsvInf_T* Earlier() const { return earlier.get(); }

  // After Run() in a comparison that read both logs: the rows of each kind
  // in the change list.
  const ChangeCounts_T& Changes() const { return changes; }

  // After Run(): ends the requests (a workbook is written now: a sheet
  // that passed a worksheet's limits is told here), and a comparison's
  // change list, and flushes the output; false when a write of it failed.
  // The output is not yet in place. REQUIRES: Run() was called.
  bool FlushOutput();

  // Puts the output in place; false when that failed (the old output is
  // then as it was). REQUIRES: Run() and FlushOutput() were called.
  bool Commit();

  // Drops the output: a temporary file is removed, the old output kept.
  void Discard();

 private:
  // Reads the log of `path` whole into `model`; returns whether its names
  // were read as UTF-8.
  bool ReadLog(NetCsvInf_T* model, velmo::CsvInf_T** reader, const char* path);

  velmo::Printf_T say;  // the run's own messages
  velmo::sys::OutputFile_T output;
  velmo::CsvInf_T* csv;  // owned; null once the input is read
  const char* inPath;
  // A comparison's: the earlier revision's model, its log's reader (owned;
  // null once read), its path, the change list's writer and its counts.
  std::unique_ptr<NetCsvInf_T> earlier;
  velmo::CsvInf_T* earlierCsv;
  const char* oldPath;
  std::unique_ptr<ChangeWriter_T> changeWriter;
  ChangeCounts_T changes;
  bool open;
  const char* failedPath;  // the log whose read failed, or null
  bool writeFailed;
  int64_t reportCount;
};

#endif  // TAVRIN_INF_H_
