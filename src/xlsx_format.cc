/*
 * Feeds each request event to two text writers at once: the list writer's text is cut into lines
 * that go straight to the request's sheet, while the pin writer's text is buffered until Finish,
 * which replays it into a last sheet. The sinks passed in stay unused until Finish.
 */
#include "xlsx_format.h"

#include "connection_table.h"

// Text may arrive cut anywhere: "a,b\nc" then "d\n" gives the rows "a,b" and "cd", with "c"
// waiting in `partial` between the calls.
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
  // Text that ended with LF leaves nothing here, so no empty row is added.
  if (!partial.empty())
    owner->AddLine(sheet, partial.data(), partial.size());
  partial.clear();
}

XlsxFormat_T::XlsxFormat_T(const WriterContext_T& context)
    : book(context.files, context.outPath), requestLines(this) {}

void XlsxFormat_T::AddLine(WorkbookSheet_T* sheet, const char* line, size_t length) {
  book.AddLine(sheet, line, length, utf8);
}

void XlsxFormat_T::BeginRequest(const Request_T& request, TextSink_T*) {
  // Must precede the changes of `utf8` and `sheet`, or a leftover line would take the new
  // request's reading and land on its sheet.
  requestLines.End();
  utf8 = request.utf8;
  const bool table = request.kind == Request_T::kList;
  requestLines.sheet = book.AddSheet((table ? "list " : "all_list ") + std::to_string(request.line),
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
  // Set before the lines are written, because the sheet checks each one against this limit as it
  // arrives.
  if (requestLines.sheet != nullptr)
    requestLines.sheet->SetMostEntries(mostEntries);
  list.Listing(index, mostEntries, readUtf8, &requestLines);
  pins.Listing(index, mostEntries, readUtf8, &pinText);
}

// The pins' sheet last, then the workbook's bytes to `out`.
bool XlsxFormat_T::Finish(TextSink_T* out, std::string* error) {
  requestLines.End();
  WorkbookSheet_T* pinSheet = book.AddSheet("pins", true);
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
  return book.Finish(out, error);
}
