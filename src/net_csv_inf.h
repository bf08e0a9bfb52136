// NetCsvInf_T: the netlist engine. It routes each record of a netlist log to
// its command handler, builds the netlist model from "#node", "#con" and
// "#nolist" records, and writes the "#list" and "#all_list" listings
// through Put(). It knows no files: Inf_T joins it to the input and output.
//
// The model is built around an open net: "#node" names it and each "#con"
// adds modules and ports to a pending batch, which CloseNet() commits by
// giving every port of the batch all the modules of the batch as members.
//
// Every list of the model shares the one search key `key`; lists never own
// their elements, the model does (see index/records.h). The index layer
// (NetlistIndex_T) finds the records and keeps them in order.
//
// The records, their names and lists and the lists' nodes come from the
// model's own pool, and the model releases them in bulk: its pool gives
// back its storage when the model goes, without a walk over the records.
// Where the pool releases nothing in bulk (the sanitized builds, whose pool
// gives each object storage of its own), the model walks its records and
// releases each one.

#ifndef TAVRIN_NET_CSV_INF_H_
#define TAVRIN_NET_CSV_INF_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "format.h"
#include "index/netlist_index.h"
#include "index/records.h"
#include "request_writer.h"
#include "text_sink.h"
#include "velmo/csv_inf.h"
#include "velmo/mem_fp.h"
#include "velmo/pool.h"
#include "velmo/schar.h"

// The command words of a netlist log.
enum class Command { kNode, kCon, kList, kNoList, kAllList, kNone };

// The command the `length` bytes of `word` name, compared byte for byte
// with the five words (case-sensitive, whole words only); kNone for any
// other text.
Command CommandOf(const char* word, size_t length);

class NetCsvInf_T : public TextSink_T {
 public:
  NetCsvInf_T();
  virtual ~NetCsvInf_T();

  NetCsvInf_T(const NetCsvInf_T&) = delete;
  NetCsvInf_T& operator=(const NetCsvInf_T&) = delete;

  // Writes `text` to the output: every request's text goes through it. The
  // engine's own version writes nothing.
  void Put(const char* text) override;
  void PutBytes(const char* data, size_t length) override;

  // The most connected-module entries on one "#all_list" port line, after
  // which the cut-off mark is written; 0: no limit and no mark. 5 unless
  // set. REQUIRES: entries >= 0.
  void SetListMax(int32_t entries) {
    assert(entries >= 0);
    listMax = entries;
  }

  // The format the requests write in, for a run that writes as `context`
  // says; the connection list unless set.
  void SetFormat(Format format, const WriterContext_T& context = {}) {
    writer = MakeRequestWriter(format, context);
  }

  // Ends the requests of the run: what the format writes once every one is
  // written (a workbook). False when it could not be; `error` is then a
  // message to tell before the write failure, or empty.
  bool FinishRequests(std::string* error) { return writer->Finish(this, error); }

  // The requests are read as usual, their reports made, but write nothing:
  // a log compared with another gives the change list alone.
  void WriteNoRequests() { writer = MakeSilentWriter(); }

  // Whether a record of a command word was read, and one of "#list" or
  // "#all_list": a run without them has converted nothing.
  bool ReadNetlistRecord() const { return readNetlistRecord; }
  bool ReadRequest() const { return readRequest; }

  // The record loop of a conversion: reads every record of `csv` to the end
  // of its input and dispatches each one whose first item is present.
  void ReadRecords(velmo::CsvInf_T* csv);

  // Routes the reader's current record by its first item, compared byte for
  // byte with the command words; a record of any other word is ignored.
  // "#node", "#list" and "#all_list" first commit the open net.
  void Dispatch(velmo::CsvInf_T* csv);

  // The whole model at the end of its log, for a comparison of two
  // revisions: the open net is committed (a conversion commits nothing at
  // the end), and the model is read through its index. REQUIRES: no record
  // is dispatched after it.
  NetlistIndex_T* CommittedModel() {
    CloseNet();
    return &index;
  }

 protected:
  // Commits the pending batch: every port made since the last commit gets
  // every module of the batch, in name order, as its members.
  void CloseNet();
  // "#node": the first non-empty item names the open net.
  void DoNode(velmo::CsvInf_T* csv);
  // "#con": module and port pairs on the open net.
  void DoCon(velmo::CsvInf_T* csv);
  // "#nolist": net names to leave out of "#list" tables.
  void DoNoList(velmo::CsvInf_T* csv);
  // "#list": the grouped connection table of the named modules.
  void DoList(velmo::CsvInf_T* csv);
  // "#all_list": every module, its ports, their nets and the other modules
  // of each port's batch with their connecting ports. The cut-off mark is
  // in the encoding `csv` reads.
  void DoAllList(velmo::CsvInf_T* csv);

  // The index of the model's records.
  NetlistIndex_T& Netlist() { return index; }

 private:
  mod_T* NewModule(const char* name, size_t length);
  node_T* NewPort(const char* port, size_t length);
  void OpenBatch();
  void ReleaseRecords();

  velmo::Pool_T pool;         // every record, name and list of the model
                              // and every node of its lists; first, so
                              // that it goes last
  velmo::MemHeader_T* key;
  velmo::MEM_FP* modules;     // mod_T, ascending by name, owned
  velmo::sChar* netName;      // the open net's name
  size_t netLength;           // and its length
  bool netPlain;              // and whether it is known to hold no comma
                              // and no quote
  batch_T* pending;           // the pending batch, NONE until a port is made
  velmo::MEM_FP* noList;      // dmy_T, ascending by name, owned
  int32_t listMax;            // entries on one "#all_list" port line
  std::unique_ptr<RequestWriter_T> writer;  // of the run's format
  bool readNetlistRecord;     // see ReadNetlistRecord()
  bool readRequest;
  uint32_t tableCount;        // "#list" tables begun; each one's number
  NetlistIndex_T index;       // also keeps the batch_T made (pending too),
                              // owned, by number
};

#endif  // TAVRIN_NET_CSV_INF_H_
