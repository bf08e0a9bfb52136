#include "inf.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// A reader of the log at `path`; "-" reads standard input.
velmo::CsvInf_T* OpenLog(const char* path, velmo::ReadOptions read) {
  if (strcmp(path, "-") == 0)
    read.stream = stdin;
  return new velmo::CsvInf_T(path, read);
}

}  // namespace

Inf_T::Inf_T(const RunSettings_T& settings)
    : say(256),
      output(settings.files),
      csv(nullptr),
      inPath(settings.inPath),
      earlierCsv(nullptr),
      oldPath(settings.oldPath),
      open(false),
      failedPath(nullptr),
      writeFailed(false),
      reportCount(0) {
  // The output is opened before the inputs are looked at, as it always
  // was; a new file appears at its path only when the run finishes.
  say.SetStream(settings.messages);
  bool outOpen = output.Open(settings.outPath, InfoOf(settings.format).text);
  SetListMax(settings.listMax);
  WriterContext_T context;
  context.files = settings.files;
  context.outPath = settings.outPath;
  if (oldPath != nullptr) {
    // Both logs are read as a conversion reads them; the change list is
    // what the run writes.
    WriteNoRequests();
    earlier.reset(new NetCsvInf_T());
    earlier->WriteNoRequests();
    changeWriter = MakeChangeWriter(settings.format, context);
  } else {
    SetFormat(settings.format, context);
  }
  velmo::ReadOptions read;
  read.messages = settings.messages;
  read.utf8 = settings.utf8;
  read.files = settings.files;
  if (oldPath != nullptr)
    earlierCsv = OpenLog(oldPath, read);
  csv = OpenLog(inPath, read);
  const bool earlierOpen = earlierCsv == nullptr || !earlierCsv->IsOpenError();
  if (!outOpen)
    say.Printf("file open error.(file=%s)", settings.outPath);
  if (!earlierOpen)
    say.Printf("csvfile open error.(file=%s)", oldPath);
  if (csv->IsOpenError())
    say.Printf("csvfile open error.(file=%s)", inPath);
  if (!outOpen || !earlierOpen || csv->IsOpenError()) {
    output.Discard();
    delete earlierCsv;
    earlierCsv = nullptr;
    delete csv;
    csv = nullptr;
    return;
  }
  open = true;
  if (settings.bom)
    Put("\xEF\xBB\xBF");
}

Inf_T::~Inf_T() {
  delete earlierCsv;
  delete csv;
  output.Discard();
}

bool Inf_T::ReadLog(NetCsvInf_T* model, velmo::CsvInf_T** reader, const char* path) {
  model->ReadRecords(*reader);
  const bool utf8 = (*reader)->ReadsUtf8();
  if ((*reader)->IsReadError() != 0)
    failedPath = path;
  reportCount += (*reader)->ReportCount();
  // The log has been read all it will be.
  delete *reader;
  *reader = nullptr;
  return utf8;
}

void Inf_T::Run() {
  assert(IsOpen());
  ChangeReadings_T readings;
  if (earlier != nullptr)
    readings.earlierUtf8 = ReadLog(earlier.get(), &earlierCsv, oldPath);
  if (failedPath != nullptr) {
    // Nothing can be compared with a log that was not read whole.
    delete csv;
    csv = nullptr;
    return;
  }
  readings.laterUtf8 = ReadLog(this, &csv, inPath);
  if (earlier == nullptr || failedPath != nullptr)
    return;
  RevisionCompare_T compare(earlier->CommittedModel(), CommittedModel());
  changes = compare.Write(changeWriter.get(), readings, this);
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
  // A comparison's change list, written once both logs are read whole.
  if (!writeFailed && changeWriter != nullptr && failedPath == nullptr &&
      !changeWriter->Finish(this, &error)) {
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
