#include "inf.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>

Inf_T::Inf_T(const RunSettings_T& settings)
    : say(256),
      output(settings.files),
      csv(nullptr),
      open(false),
      readFailed(false),
      writeFailed(false),
      reportCount(0) {
  // The output is opened before the input is looked at, as it always was;
  // a new file appears at its path only when the run finishes.
  say.SetStream(settings.messages);
  bool outOpen = output.Open(settings.outPath, InfoOf(settings.format).text);
  SetListMax(settings.listMax);
  WriterContext_T context;
  context.files = settings.files;
  context.outPath = settings.outPath;
  SetFormat(settings.format, context);
  velmo::ReadOptions read;
  read.messages = settings.messages;
  read.utf8 = settings.utf8;
  read.files = settings.files;
  if (strcmp(settings.inPath, "-") == 0)
    read.stream = stdin;
  csv = new velmo::CsvInf_T(settings.inPath, read);
  if (!outOpen)
    say.Printf("file open error.(file=%s)", settings.outPath);
  if (csv->IsOpenError())
    say.Printf("csvfile open error.(file=%s)", settings.inPath);
  if (!outOpen || csv->IsOpenError()) {
    output.Discard();
    delete csv;
    csv = nullptr;
    return;
  }
  open = true;
  if (settings.bom)
    Put("\xEF\xBB\xBF");
}

Inf_T::~Inf_T() {
  delete csv;
  output.Discard();
}

void Inf_T::Run() {
  assert(IsOpen());
  ReadRecords(csv);
  readFailed = csv->IsReadError() != 0;
  reportCount = csv->ReportCount();
  // The run has read all it will.
  delete csv;
  csv = nullptr;
}

void Inf_T::Put(const char* text) {
  PutBytes(text, strlen(text));
}

void Inf_T::PutBytes(const char* data, size_t length) {
  if (writeFailed)
    return;
  if (!output.Write(data, length))
    writeFailed = true;
}

bool Inf_T::FlushOutput() {
  assert(open && csv == nullptr);
  std::string error;
  if (!writeFailed && !FinishRequests(&error)) {
    if (!error.empty())
      say.Print(error.c_str());
    writeFailed = true;
  }
  if (!writeFailed && !output.Flush())
    writeFailed = true;
  return !writeFailed;
}

bool Inf_T::Commit() {
  assert(open && csv == nullptr && !writeFailed);
  return output.Commit();
}

void Inf_T::Discard() {
  output.Discard();
}
