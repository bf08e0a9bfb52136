#include "inf.h"

#include <cstdio>

#include "velmo/none.h"

using velmo::NONE;

Inf_T::Inf_T(const char* inPath, const char* outPath)
    : outFile(nullptr), csv(nullptr), readFailed(false), writeFailed(false) {
  // The output is created before the input is looked at, so it exists (and
  // is empty) even when the input proves missing.
  outFile = fopen(outPath, "wt");
  csv = new velmo::CsvInf_T(inPath);
  if (outFile == nullptr)
    printf("file open error.(file=%s)\n", outPath);
  if (csv->IsOpenError())
    printf("csvfile open error.(file=%s)\n", inPath);
  if (outFile == nullptr || csv->IsOpenError()) {
    if (outFile != nullptr)
      fclose(outFile);
    delete csv;
    outFile = nullptr;
    csv = nullptr;
    return;
  }
  printf("convert %s -> %s\n", inPath, outPath);
}

Inf_T::~Inf_T() {
  Close();
}

void Inf_T::Run() {
  if (outFile == nullptr)
    return;
  while (csv->ReadRecord() != -1) {
    if (csv->ItemCount() == 0 || csv->GetItem(0) == NONE)
      continue;
    Dispatch(csv);
  }
}

void Inf_T::Put(const char* text) {
  if (writeFailed)
    return;
  if (fputs(text, outFile) == EOF)
    writeFailed = true;
}

void Inf_T::Close() {
  if (outFile != nullptr) {
    if (fclose(outFile) != 0)
      writeFailed = true;
    outFile = nullptr;
  }
  if (csv != nullptr) {
    if (csv->IsReadError())
      readFailed = true;
    delete csv;
    csv = nullptr;
  }
}
