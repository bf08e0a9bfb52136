// The cells of the workbook: a field's text as a cell shows it (decoded,
// escaped, measured), and a sheet's rows within a worksheet's limits.

#include "workbook_sheet.h"

#include <string>
#include <vector>

#include "cell_text.h"
#include "gtest/gtest.h"
#include "scratch_file.h"

namespace {

// A field as the cell's text, by reading: names a reader of the format
// would take for an escape, characters XML cannot hold, Shift-JIS pairs
// (mapped, and one code page 932 does not map).
TEST(CellText_T, DecodedAndEscaped) {
  struct Case {
    const char* field;
    bool utf8;
    const char* text;
    size_t units;
    size_t shown;
  };
  const std::vector<Case> cases = {
      {"01", false, "01", 2, 2},
      {"=HYPERLINK(\"x\")", true, "=HYPERLINK(\"x\")", 15, 15},
      {"_x0041_", true, "_x005F_x0041_", 13, 7},
      {"a_xBEEF_b_x12_", false, "a_x005F_xBEEF_b_x12_", 20, 14},
      // Both, the second sharing the first's last "_": a reader decodes from
      // the left, so "_x0041_x0042_" would show as "_x0041B".
      {"_x0041_x0042_", true, "_x005F_x0041_x005F_x0042_", 25, 13},
      {"x\xEF\xBF\xBEy\xEF\xBF\xBF", true, "x_xFFFE_y_xFFFF_", 16, 4},
      {"\xE5\x9B\x9E\xF0\x9F\x98\x80", true, "\xE5\x9B\x9E\xF0\x9F\x98\x80", 3, 2},
      {"\x89\xf1\x98\x48", false, "\xE5\x9B\x9E\xE8\xB7\xAF", 2, 2},   // 回路
      {"N\x85\x40", false, "N\xEF\xBF\xBD", 2, 2},                  // no character
      {"\x81\x60", false, "\xEF\xBD\x9E", 1, 1},                    // as the code page maps it
  };
  CellText_T cells;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    const CellText_T::Cell_T cell = cells.Of(c.field, strlen(c.field), c.utf8, true);
    EXPECT_EQ(c.text, *cell.text);
    EXPECT_EQ(c.units, cell.units);
    EXPECT_EQ(c.shown, cell.shown);
  }
}

// A workbook of the library's on a scratch file, closed with the test.
class Book {
 public:
  explicit Book(const WorkbookLibrary_T& functions)
      : library(functions),
        path(ScratchName("tavrin_book")),
        book(library.workbook_new_opt(path.c_str(), nullptr)) {}
  ~Book() {
    library.workbook_close(book);
    std::remove(path.c_str());
  }
  lxw_worksheet* Sheet(const char* name) { return library.workbook_add_worksheet(book, name); }

 private:
  const WorkbookLibrary_T& library;
  std::string path;
  lxw_workbook* book;
};

// Rows, columns and a cell's units up to the limits are written; the line
// past one refuses the sheet, which then takes no more.
TEST(WorkbookSheet_T, RefusedPastItsLimits) {
  SheetLimits_T limits;
  limits.rows = 3;
  limits.columns = 4;
  limits.units = 5;
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<bool> added;
  };
  const std::vector<Case> cases = {
      {"rows", {"a", "b", "c", "d", "e"}, {true, true, true, false, false}},
      {"columns", {"a,b,c,d", "a,b,c,d,e", "a"}, {true, false, false}},
      {"empty fields count", {",,,,"}, {false}},
      {"units", {"abcde", "\"a,b,c,\""}, {true, false}},
  };
  CellText_T cells;
  WorkbookLibrary_T library;
  ASSERT_TRUE(library.Loaded());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Book book(library);
    WorkbookSheet_T sheet(&library, book.Sheet(c.name), c.name, true, limits);
    for (size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(c.added[i], sheet.AddLine(c.lines[i].data(), c.lines[i].size(), true, &cells))
          << c.lines[i];
  }
}

}  // namespace
