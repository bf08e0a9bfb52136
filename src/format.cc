/*
 * Both lookups scan one constant table in order and hand out its own entries, which live as long
 * as the program.
 */
#include "format.h"

#include <cstring>

namespace {

const FormatInfo_T kFormats[] = {
    {Format::kList, "list", true, ".list.csv"},
    {Format::kPins, "pins", true, ".pins.csv"},
    {Format::kXlsx, "xlsx", false, ".xlsx"},
};

}  // namespace

const FormatInfo_T& InfoOf(Format format) {
  for (const FormatInfo_T& info : kFormats) {
    if (info.format == format)
      return info;
  }
  // A format without an entry gets the list's.
  return kFormats[0];
}

const FormatInfo_T* FormatNamed(const char* name) {
  for (const FormatInfo_T& info : kFormats) {
    if (strcmp(info.name, name) == 0)
      return &info;
  }
  return nullptr;
}
