#include "net_csv_inf.h"

#include <cstring>

#include "velmo/none.h"

using velmo::NONE;

NetCsvInf_T::NetCsvInf_T() {}

NetCsvInf_T::~NetCsvInf_T() {}

void NetCsvInf_T::Put(const char*) {}

void NetCsvInf_T::Dispatch(velmo::CsvInf_T* csv) {
  const char* word = csv->GetItem(0);
  if (word == NONE)
    return;
  if (strcmp(word, "#node") == 0) {
    CloseNet();
    DoNode(csv);
  } else if (strcmp(word, "#con") == 0) {
    DoCon(csv);
  } else if (strcmp(word, "#list") == 0) {
    CloseNet();
    DoList(csv);
  } else if (strcmp(word, "#nolist") == 0) {
    DoNoList(csv);
  } else if (strcmp(word, "#all_list") == 0) {
    CloseNet();
    DoAllList(csv);
  }
}

void NetCsvInf_T::CloseNet() {}
void NetCsvInf_T::DoNode(velmo::CsvInf_T*) {}
void NetCsvInf_T::DoCon(velmo::CsvInf_T*) {}
void NetCsvInf_T::DoNoList(velmo::CsvInf_T*) {}
void NetCsvInf_T::DoList(velmo::CsvInf_T*) {}
void NetCsvInf_T::DoAllList(velmo::CsvInf_T*) {}
