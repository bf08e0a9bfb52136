// NetCsvInf_T: the netlist engine. It routes each record of a netlist log to
// its command handler, builds the netlist model from "#node", "#con" and
// "#nolist" records, and writes the "#list" and "#all_list" listings
// through Put(). It knows no files: Inf_T joins it to the input and output.

#ifndef TAVRIN_NET_CSV_INF_H_
#define TAVRIN_NET_CSV_INF_H_

#include <cstdint>

#include "velmo/csv_inf.h"

class NetCsvInf_T {
 public:
  NetCsvInf_T();
  virtual ~NetCsvInf_T();

  NetCsvInf_T(const NetCsvInf_T&) = delete;
  NetCsvInf_T& operator=(const NetCsvInf_T&) = delete;

  // Writes `text` to the output. The engine's own version writes nothing.
  virtual void Put(const char* text);

  // Routes the reader's current record by its first item, compared byte for
  // byte with the command words; a record of any other word is ignored.
  // "#node", "#list" and "#all_list" first commit the open net.
  void Dispatch(velmo::CsvInf_T* csv);

 protected:
  void CloseNet();
  void DoNode(velmo::CsvInf_T* csv);
  void DoCon(velmo::CsvInf_T* csv);
  void DoNoList(velmo::CsvInf_T* csv);
  void DoList(velmo::CsvInf_T* csv);
  void DoAllList(velmo::CsvInf_T* csv);
};

#endif  // TAVRIN_NET_CSV_INF_H_
