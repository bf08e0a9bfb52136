// WorkbookLibrary_T: the functions of libxlsxwriter that the workbook
// calls, through a table of their addresses.
//
// Where the library is a shared one (Linux: Debian's libxlsxwriter.so,
// whose name the build gives as TAVRIN_WORKBOOK_SONAME), it is loaded when
// a workbook is made and unloaded with the table: the library brings
// others (libcrypto among them) whose loading would cost every run some
// four million instructions, a conversion of a small board three times its
// own work, although most runs write no workbook. Where it is linked in
// (the Windows build's static library), the table holds its functions.

#ifndef TAVRIN_WORKBOOK_LIBRARY_H_
#define TAVRIN_WORKBOOK_LIBRARY_H_

#include <xlsxwriter.h>

class WorkbookLibrary_T {
 public:
  // Loads the library (or takes the one linked in). Loaded() tells whether
  // it could be.
  WorkbookLibrary_T();
  ~WorkbookLibrary_T();

  WorkbookLibrary_T(const WorkbookLibrary_T&) = delete;
  WorkbookLibrary_T& operator=(const WorkbookLibrary_T&) = delete;

  // Whether every function below is there. REQUIRES: true before any is
  // called.
  bool Loaded() const { return loaded; }

  lxw_workbook* (*workbook_new_opt)(const char*, lxw_workbook_options*) = nullptr;
  lxw_error (*workbook_set_properties)(lxw_workbook*, lxw_doc_properties*) = nullptr;
  lxw_worksheet* (*workbook_add_worksheet)(lxw_workbook*, const char*) = nullptr;
  lxw_error (*workbook_close)(lxw_workbook*) = nullptr;
  lxw_error (*worksheet_write_string)(lxw_worksheet*, lxw_row_t, lxw_col_t, const char*,
                                      lxw_format*) = nullptr;
  void (*worksheet_freeze_panes)(lxw_worksheet*, lxw_row_t, lxw_col_t) = nullptr;
  lxw_error (*worksheet_autofilter)(lxw_worksheet*, lxw_row_t, lxw_col_t, lxw_row_t,
                                    lxw_col_t) = nullptr;
  lxw_error (*worksheet_set_column)(lxw_worksheet*, lxw_col_t, lxw_col_t, double,
                                    lxw_format*) = nullptr;

 private:
  void* library = nullptr;  // the system's handle of a loaded one, owned
  bool loaded = false;
};

#endif  // TAVRIN_WORKBOOK_LIBRARY_H_
