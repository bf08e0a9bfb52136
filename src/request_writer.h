// RequestWriter_T: what the requests of a run write, in one output format.
//
// The engine makes each "#list" table's columns and rows (Table_T) and hands
// "#all_list" the model through its index; a writer turns them into its
// format's text, which it hands to a TextSink_T a line or a piece at a time.
// The run's format selects its writer once (MakeRequestWriter), and the
// writer of a comparison's change list (MakeChangeWriter); nothing below
// tests the format again.

#ifndef TAVRIN_REQUEST_WRITER_H_
#define TAVRIN_REQUEST_WRITER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "change_writer.h"
#include "format.h"
#include "index/netlist_index.h"
#include "text_sink.h"
#include "velmo/file_system.h"

struct Table_T;

// A request of the log, as it is reached.
struct Request_T {
  enum Kind { kList, kAllList };
  Kind kind;
  int32_t line;  // its record's line number, as the messages count lines
  bool utf8;     // the log is read as UTF-8 (else as Shift-JIS)
};

// Where a writer's run writes, for a writer that needs files of its own
// beside the output (the workbook's).
struct WriterContext_T {
  velmo::sys::FileSystem_T* files = velmo::sys::FileSystem_T::Default();
  const char* outPath = "-";  // "-": standard output
};

class RequestWriter_T {
 public:
  virtual ~RequestWriter_T() = default;

  // A request is reached: what it writes next (a table or a listing) is
  // its own. Called first for each request.
  virtual void BeginRequest(const Request_T& request, TextSink_T* out) = 0;

  // "#list": the table's first line(s), once its columns are made.
  virtual void TableHeader(const Table_T& table, TextSink_T* out) = 0;

  // The row of `table` just made (Table_T's row fields).
  virtual void TableRow(const Table_T& table, TextSink_T* out) = 0;

  // "#all_list": every module of the model with its ports. `mostEntries`
  // connected modules at most on a port line of the connection list (0: no
  // limit), whose cut-off mark is in UTF-8 when `utf8` (the input is read
  // so), else in Shift-JIS. REQUIRES: mostEntries >= 0.
  virtual void Listing(NetlistIndex_T* index, int32_t mostEntries, bool utf8,
                       TextSink_T* out) = 0;

  // The end of the run: what is written only once every request is (a
  // workbook's bytes). False when it cannot be written; `error` is then a
  // message to tell before the write failure, or empty.
  virtual bool Finish(TextSink_T*, std::string* error) {
    error->clear();
    return true;
  }
};

// The writer of `format`, for a run that writes as `context` says.
std::unique_ptr<RequestWriter_T> MakeRequestWriter(Format format,
                                                   const WriterContext_T& context = {});

// A writer that writes nothing: the requests of a log compared with another
// are read (their reports made) for the change list alone.
std::unique_ptr<RequestWriter_T> MakeSilentWriter();

// The writer of a comparison's change list in `format`, for a run that
// writes as `context` says.
std::unique_ptr<ChangeWriter_T> MakeChangeWriter(Format format,
                                                 const WriterContext_T& context = {});

#endif  // TAVRIN_REQUEST_WRITER_H_
