// Inf_T: one conversion run. It joins the netlist engine to its two files:
// the input, read record by record through a CsvInf_T, and the output, to
// which Put() writes.

#ifndef TAVRIN_INF_H_
#define TAVRIN_INF_H_

#include <cstdio>

#include "net_csv_inf.h"
#include "velmo/csv_inf.h"

class Inf_T : public NetCsvInf_T {
 public:
  // Builds the empty model, creates (or truncates) the output, then opens
  // the input, printing "file open error.(file=...)" and
  // "csvfile open error.(file=...)" for the files that fail to open, or
  // "convert IN -> OUT" when both are open. After a failure neither file
  // is held.
  Inf_T(const char* inPath, const char* outPath);
  ~Inf_T() override;

  // True when both files are open and the run can proceed.
  bool IsOpen() const { return outFile != nullptr; }

  // Reads every record of the input and dispatches it; does nothing when
  // the files are not open.
  void Run();

  // Writes `text` unchanged to the output.
  void Put(const char* text) override;

  // Closes the output (flushing it) and the input. Called by the destructor
  // when not called before.
  void Close();

  // After Close(): whether a read of the input failed part-way, and whether
  // a write, flush or close of the output failed.
  bool ReadFailed() const { return readFailed; }
  bool WriteFailed() const { return writeFailed; }

 private:
  FILE* outFile;
  velmo::CsvInf_T* csv;
  bool readFailed;
  bool writeFailed;
};

#endif  // TAVRIN_INF_H_
