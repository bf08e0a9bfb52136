#include "workbook_sheet.h"

#include <cassert>
#include <cstring>

namespace {

// The rows whose texts set the columns' widths, and the widths' bounds.
const uint32_t kMeasuredRows = 1000;
const size_t kNarrowest = 8;
const size_t kWidest = 60;

// U+301C, WAVE DASH.
const char kWaveDash[] = "\xE3\x80\x9C";

}  // namespace

WorkbookSheet_T::WorkbookSheet_T(const WorkbookLibrary_T* functions, lxw_worksheet* worksheet,
                                 const std::string& sheetName, bool isTable,
                                 const SheetLimits_T& sheetLimits)
    : library(functions), sheet(worksheet), name(sheetName), table(isTable), limits(sheetLimits) {
  assert(library->Loaded());
  if (table)
    library->worksheet_freeze_panes(sheet, 1, 0);
}

// The writers quote a field that holds a comma or a quote, as a whole, and
// double its quotes; no field holds a line feed. A quoted field's text is
// made in `unquoted`, whose room is kept for the whole line first, so that
// the fields pointing into it stay put.
void WorkbookSheet_T::SplitFields(const char* line, size_t length, bool utf8) {
  fields.clear();
  unquoted.clear();
  unquoted.reserve(length);
  size_t at = 0;
  for (;;) {
    if (at < length && line[at] == '"') {
      const size_t start = unquoted.size();
      for (++at; at < length; ++at) {
        if (line[at] == '"' && (at + 1 == length || line[at + 1] != '"'))
          break;
        if (line[at] == '"')
          ++at;
        unquoted += line[at];
      }
      ++at;  // past the closing quote
      fields.push_back(Field_T{unquoted.data() + start, unquoted.size() - start, utf8});
    } else {
      const size_t start = at;
      while (at < length && line[at] != ',')
        ++at;
      fields.push_back(Field_T{line + start, at - start, utf8});
    }
    if (at >= length)
      return;
    ++at;  // the comma
  }
}

bool WorkbookSheet_T::AddCell(uint32_t column, const char* text, size_t length, bool utf8,
                              CellText_T* cells) {
  const bool measured = rows < kMeasuredRows;
  const CellText_T::Cell_T cell = cells->Of(text, length, utf8, measured);
  if (cell.units > limits.units)
    return false;
  if (measured) {
    if (widest.size() <= column)
      widest.resize(column + 1, 0);
    if (cell.shown > widest[column])
      widest[column] = cell.shown;
  }
  return library->worksheet_write_string(sheet, rows, static_cast<lxw_col_t>(column),
                                cell.text->c_str(), nullptr) == LXW_NO_ERROR;
}

bool WorkbookSheet_T::AddLine(const char* line, size_t length, bool utf8, CellText_T* cells) {
  if (refused)
    return false;
  SplitFields(line, length, utf8);
  // A port line of a listing ends with the mark when it holds as many
  // entries as a line may: ",#port,PIN,NET," and the entries, then it.
  const bool marked = mostEntries > 0 && fields.size() == 5 + static_cast<size_t>(mostEntries) &&
                      fields[1].length == 5 && memcmp(fields[1].text, "#port", 5) == 0;
  if (marked && fields.back().length > 0)
    fields.back() = Field_T{kWaveDash, sizeof kWaveDash - 1, true};
  return AddFields(cells);
}

bool WorkbookSheet_T::AddRow(const char* const* texts, const bool* utf8, size_t count,
                             CellText_T* cells) {
  if (refused)
    return false;
  fields.clear();
  for (size_t i = 0; i < count; ++i)
    fields.push_back(Field_T{texts[i], strlen(texts[i]), utf8[i]});
  return AddFields(cells);
}

bool WorkbookSheet_T::AddFields(CellText_T* cells) {
  if (rows >= limits.rows || fields.size() > limits.columns) {
    refused = true;
    return false;
  }
  for (size_t column = 0; column < fields.size(); ++column) {
    const Field_T& field = fields[column];
    if (field.length == 0)
      continue;
    if (!AddCell(static_cast<uint32_t>(column), field.text, field.length, field.utf8, cells)) {
      refused = true;
      return false;
    }
  }
  if (rows == 0)
    headerColumns = static_cast<uint16_t>(fields.size());
  ++rows;
  return true;
}

void WorkbookSheet_T::Finish() {
  for (size_t column = 0; column < widest.size(); ++column) {
    size_t width = widest[column] < kNarrowest ? kNarrowest : widest[column];
    if (width > kWidest)
      width = kWidest;
    library->worksheet_set_column(sheet, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column),
                         static_cast<double>(width), nullptr);
  }
  if (table && rows > 0 && headerColumns > 0)
    library->worksheet_autofilter(sheet, 0, 0, rows - 1, static_cast<lxw_col_t>(headerColumns - 1));
}
