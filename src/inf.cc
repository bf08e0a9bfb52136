#include "inf.h"

#include <cstdio>
#include <cstring>

#include "velmo/none.h"

using velmo::NONE;

Inf_T::Inf_T(const RunSettings_T& settings)
    : messages(settings.messages),
      say(256),
      csv(nullptr),
      readFailed(false),
      writeFailed(false),
      reportCount(0) {
  // The output is opened before the input is looked at, as it always was;
  // a new file appears at its path only when the run finishes.
  say.SetStream(messages);
  bool outOpen = output.Open(settings.outPath);
  SetListMax(settings.listMax);
  SetPinTable(settings.pins);
  velmo::ReadOptions read;
  read.messages = settings.messages;
  read.utf8 = settings.utf8;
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
  if (!settings.quiet)
    say.Printf("convert %s -> %s", settings.inPath, settings.outPath);
  if (settings.bom)
    Put("\xEF\xBB\xBF");
}

Inf_T::~Inf_T() {
  Close();
}

void Inf_T::Run() {
  if (csv != nullptr)
    ReadRecords(csv);
}

void Inf_T::Put(const char* text) {
  if (writeFailed)
    return;
  if (!output.Write(text, strlen(text)))
    writeFailed = true;
}

void Inf_T::Close() {
  if (csv == nullptr)
    return;
  readFailed = csv->IsReadError() != 0;
  reportCount = csv->ReportCount();
  delete csv;
  csv = nullptr;
  // A message that could not be written (a pipe closed early, a full disk)
  // fails the run as a failed write of the output does: a user who saw no
  // report must not get an output that hides one.
  if (!velmo::sys::MessagesWritten(messages))
    writeFailed = true;
  if (readFailed || writeFailed)
    output.Discard();
  else if (!output.Commit())
    writeFailed = true;
}
