/*
 * Renders change rows as CSV in one buffer: Begin sends the header at once, Add lets rows gather,
 * and Finish sends what is left.
 */
#include "change_csv.h"

#include <cstddef>

namespace {

// Lines are gathered into pieces of about this size before they go out.
const size_t kPieceBytes = size_t{64} * 1024;

}  // namespace

void ChangeCsv_T::Begin(const ChangeReadings_T&, TextSink_T* out) {
  lines.Clear();
  for (int column = 0; column < kChangeColumnCount; ++column) {
    if (column > 0)
      lines.Add(",", 1);
    lines.Add(kChangeColumns[column]);
  }
  lines.Add("\n", 1);
  out->Put(lines.Get());
  lines.Clear();
}

void ChangeCsv_T::Add(const Change_T& change, TextSink_T* out) {
  for (int column = 0; column < kChangeColumnCount; ++column) {
    if (column > 0)
      lines.Add(",", 1);
    lines.AddField(change.Field(column));
  }
  lines.Add("\n", 1);
  // Tested only after the row's LF, so a piece ends at a row boundary and may exceed the threshold
  // by part of a row.
  if (lines.Length() >= kPieceBytes) {
    out->Put(lines.Get());
    lines.Clear();
  }
}

bool ChangeCsv_T::Finish(TextSink_T* out, std::string* error) {
  if (!lines.Empty())
    out->Put(lines.Get());
  lines.Clear();
  error->clear();
  return true;
}
