/*
 * Gathers the libxlsxwriter functions the workbook code calls into one object's pointers, either
 * looked up by name in a shared library at run time or, without TAVRIN_WORKBOOK_SONAME, bound to
 * the linked functions. Workbook_T checks Loaded() before its first call through them.
 */
#include "workbook_library.h"

#include <cstring>

#include "velmo/system.h"

#if defined(TAVRIN_WORKBOOK_SONAME)

namespace {

// Fills `function` with the address of the library's `name`; false when it
// has none.
template <typename Function>
bool Take(void* library, const char* name, Function* function) {
  void* address = velmo::sys::SharedFunction(library, name);
  static_assert(sizeof address == sizeof *function, "a function's address is a pointer's size");
  // Copied as bytes because C++ supports a cast from void* to a function pointer only
  // conditionally.
  memcpy(function, &address, sizeof address);
  return address != nullptr;
}

}  // namespace

WorkbookLibrary_T::WorkbookLibrary_T() : library(velmo::sys::OpenShared(TAVRIN_WORKBOOK_SONAME)) {
  // The chain stops at the first name not found, leaving later pointers unset here, so none may be
  // called unless `loaded` is true.
  loaded = library != nullptr && Take(library, "workbook_new_opt", &workbook_new_opt) &&
           Take(library, "workbook_set_properties", &workbook_set_properties) &&
           Take(library, "workbook_add_worksheet", &workbook_add_worksheet) &&
           Take(library, "workbook_close", &workbook_close) &&
           Take(library, "worksheet_write_string", &worksheet_write_string) &&
           Take(library, "worksheet_freeze_panes", &worksheet_freeze_panes) &&
           Take(library, "worksheet_autofilter", &worksheet_autofilter) &&
           Take(library, "worksheet_set_column", &worksheet_set_column);
}

WorkbookLibrary_T::~WorkbookLibrary_T() {
  // Null when opening failed. If only a name was missing, the library is still open and is closed
  // here.
  if (library != nullptr)
    velmo::sys::CloseShared(library);
}

#else

// The :: picks the linked function; without it each member would be initialized from itself.
WorkbookLibrary_T::WorkbookLibrary_T()
    : workbook_new_opt(::workbook_new_opt),
      workbook_set_properties(::workbook_set_properties),
      workbook_add_worksheet(::workbook_add_worksheet),
      workbook_close(::workbook_close),
      worksheet_write_string(::worksheet_write_string),
      worksheet_freeze_panes(::worksheet_freeze_panes),
      worksheet_autofilter(::worksheet_autofilter),
      worksheet_set_column(::worksheet_set_column),
      loaded(true) {}

WorkbookLibrary_T::~WorkbookLibrary_T() {}

#endif
