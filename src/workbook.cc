#include "workbook.h"

#include <cassert>
#include <cstdio>

#include "velmo/system.h"

namespace {

// The document's creation time, fixed so that the same run gives the same
// bytes: 1980-01-01 00:00:00 UTC, the zip archive's own earliest time.
const time_t kCreated = 315532800;

// The workbook's bytes go to the output in pieces of this size.
const size_t kPieceBytes = size_t{64} * 1024;

}  // namespace

Workbook_T::Workbook_T(velmo::sys::FileSystem_T* fileSystem, const std::string& path)
    : files(fileSystem), outPath(path) {}

Workbook_T::~Workbook_T() {
  // A workbook never closed writes nothing; closing it frees it.
  if (workbook != nullptr) {
    velmo::sys::HeldSignals_T held;
    library.workbook_close(workbook);
  }
}

// The workbook is made at its first sheet: the library makes its temporary
// files in the scratch file's folder.
bool Workbook_T::Open() {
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

WorkbookSheet_T* Workbook_T::AddSheet(const std::string& name, bool table) {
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

void Workbook_T::AddLine(WorkbookSheet_T* sheet, const char* line, size_t length, bool utf8) {
  if (broken || sheet == nullptr)
    return;
  if (!sheet->AddLine(line, length, utf8, &cells)) {
    broken = true;
    refusedSheet = sheet->Name();
  }
}

void Workbook_T::AddRow(WorkbookSheet_T* sheet, const char* const* texts, const bool* utf8,
                        size_t count) {
  if (broken || sheet == nullptr)
    return;
  if (!sheet->AddRow(texts, utf8, count, &cells)) {
    broken = true;
    refusedSheet = sheet->Name();
  }
}

bool Workbook_T::Finish(TextSink_T* out, std::string* error) {
  assert(broken || !sheets.empty());
  error->clear();
  if (!refusedSheet.empty())
    *error = "sheet size error.(sheet=" + refusedSheet + ")";
  if (broken)
    return false;
  for (const std::unique_ptr<WorkbookSheet_T>& sheet : sheets)
    sheet->Finish();
  return Close(out);
}

bool Workbook_T::Close(TextSink_T* out) {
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
