#include "xlsx_format.h"

#include <cstdio>

#include "connection_table.h"
#include "velmo/system.h"

namespace {

// The document's creation time, fixed so that the same run gives the same
// bytes: 1980-01-01 00:00:00 UTC, the zip archive's own earliest time.
const time_t kCreated = 315532800;

// The workbook's bytes go to the output in pieces of this size.
const size_t kPieceBytes = size_t{64} * 1024;

}  // namespace

void XlsxFormat_T::Lines_T::PutBytes(const char* data, size_t length) {
  size_t start = 0;
  for (size_t at = 0; at < length; ++at) {
    if (data[at] != '\n')
      continue;
    if (partial.empty()) {
      owner->AddLine(sheet, data + start, at - start);
    } else {
      partial.append(data + start, at - start);
      owner->AddLine(sheet, partial.data(), partial.size());
      partial.clear();
    }
    start = at + 1;
  }
  partial.append(data + start, length - start);
}

void XlsxFormat_T::Lines_T::End() {
  if (!partial.empty())
    owner->AddLine(sheet, partial.data(), partial.size());
  partial.clear();
}

XlsxFormat_T::XlsxFormat_T(const WriterContext_T& context)
    : files(context.files), outPath(context.outPath), requestLines(this) {}

XlsxFormat_T::~XlsxFormat_T() {
  // A workbook never closed writes nothing; closing it frees it.
  if (workbook != nullptr) {
    velmo::sys::HeldSignals_T held;
    library.workbook_close(workbook);
  }
}

// The workbook is made at its first sheet: the library makes its temporary
// files in the scratch file's folder.
bool XlsxFormat_T::Open() {
  if (workbook != nullptr)
    return true;
  if (broken)
    return false;
  scratch = library.Loaded() ? files->NewScratch(outPath.c_str()) : nullptr;
  if (scratch != nullptr) {
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(scratch->Folder().c_str());
    workbook = library.workbook_new_opt(scratch->Path().c_str(), &options);
  }
  if (workbook == nullptr) {
    broken = true;
    return false;
  }
  lxw_doc_properties properties = {};
  properties.created = kCreated;
  library.workbook_set_properties(workbook, &properties);
  return true;
}

WorkbookSheet_T* XlsxFormat_T::AddSheet(const std::string& name, bool table) {
  if (!Open())
    return nullptr;
  lxw_worksheet* worksheet;
  {
    // The library makes a temporary file for the sheet and unlinks it.
    velmo::sys::HeldSignals_T held;
    worksheet = library.workbook_add_worksheet(workbook, name.c_str());
  }
  if (worksheet == nullptr) {
    broken = true;
    return nullptr;
  }
  sheets.emplace_back(new WorkbookSheet_T(&library, worksheet, name, table));
  return sheets.back().get();
}

void XlsxFormat_T::AddLine(WorkbookSheet_T* sheet, const char* line, size_t length) {
  if (broken || sheet == nullptr)
    return;
  if (!sheet->AddLine(line, length, utf8, &cells)) {
    broken = true;
    refusedSheet = sheet->Name();
  }
}

void XlsxFormat_T::BeginRequest(const Request_T& request, TextSink_T*) {
  requestLines.End();
  utf8 = request.utf8;
  const bool table = request.kind == Request_T::kList;
  requestLines.sheet = AddSheet((table ? "list " : "all_list ") + std::to_string(request.line),
                                table);
  pins.BeginRequest(request, &pinText);
}

void XlsxFormat_T::TableHeader(const Table_T& table, TextSink_T*) {
  list.TableHeader(table, &requestLines);
  pins.TableHeader(table, &pinText);
}

void XlsxFormat_T::TableRow(const Table_T& table, TextSink_T*) {
  list.TableRow(table, &requestLines);
  pins.TableRow(table, &pinText);
}

void XlsxFormat_T::Listing(NetlistIndex_T* index, int32_t mostEntries, bool readUtf8,
                           TextSink_T*) {
  if (requestLines.sheet != nullptr)
    requestLines.sheet->SetMostEntries(mostEntries);
  list.Listing(index, mostEntries, readUtf8, &requestLines);
  pins.Listing(index, mostEntries, readUtf8, &pinText);
}

// The pins' sheet last, then every sheet's widths, then the workbook's
// bytes to `out`.
bool XlsxFormat_T::Finish(TextSink_T* out, std::string* error) {
  error->clear();
  requestLines.End();
  WorkbookSheet_T* pinSheet = AddSheet("pins", true);
  if (pinSheet != nullptr) {
    static const char kHeader[] = "request,part,pin,net";
    // The header alone when no request was reached (the pin table then
    // writes nothing).
    if (pinText.lines.Empty())
      AddLine(pinSheet, kHeader, sizeof kHeader - 1);
    requestLines.sheet = pinSheet;
    requestLines.PutBytes(pinText.lines.Data(), pinText.lines.Length());
    requestLines.End();
  }
  if (!refusedSheet.empty())
    *error = "sheet size error.(sheet=" + refusedSheet + ")";
  if (broken)
    return false;
  for (const std::unique_ptr<WorkbookSheet_T>& sheet : sheets)
    sheet->Finish();
  return Close(out);
}

bool XlsxFormat_T::Close(TextSink_T* out) {
  lxw_error closed;
  {
    velmo::sys::HeldSignals_T held;
    closed = library.workbook_close(workbook);
  }
  workbook = nullptr;
  if (closed != LXW_NO_ERROR)
    return false;
  FILE* in = scratch->OpenToRead();
  if (in == nullptr)
    return false;
  std::vector<char> piece(kPieceBytes);
  size_t got;
  while ((got = fread(piece.data(), 1, piece.size(), in)) > 0)
    out->PutBytes(piece.data(), got);
  const bool read = ferror(in) == 0;
  fclose(in);
  scratch.reset();
  return read;
}
