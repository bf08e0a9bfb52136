#!/usr/bin/env bash
# The layers of the source: includes go one way (driver -> engine -> index
# -> velmo), the engine's model does not include its writers, the index
# layer's machinery (prefetching, the walk's group width, the keyed name
# table, the batch log, the choice between walking a module and its table)
# is named nowhere above it, the output format is chosen in one place, and
# every function of the engine, the index layer and the library fits on a
# screen.
#
#   tests/layers_test.sh SOURCE_DIR
#
# A source folder without the three layers' sources is an error (exit 2):
# an empty folder breaks no rule, and must not pass for one that keeps them.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: tests/layers_test.sh SOURCE_DIR" >&2; exit 2; }
src=$1/src
for folder in "$src" "$src/index" "$src/velmo"; do
  compgen -G "$folder/*.cc" > /dev/null ||
    { echo "tests/layers_test.sh: no sources (*.cc) in $folder" >&2; exit 2; }
done
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# The project headers a file includes.
includes() { sed -nE 's/^#include "([^"]+)".*/\1/p' "$1"; }

driver_headers="command_line.h driver.h inf.h"
writer_headers="cell_text.h change_csv.h change_xlsx.h line_buffer.h list_format.h module_listing.h pin_format.h workbook.h workbook_library.h workbook_sheet.h xlsx_format.h"

for file in "$src"/velmo/*.h "$src"/velmo/*.cc; do
  for header in $(includes "$file"); do
    [[ $header == velmo/* ]] || fail "$file (library) includes $header"
  done
done
for file in "$src"/index/*.h "$src"/index/*.cc; do
  for header in $(includes "$file"); do
    [[ $header == velmo/* || $header == index/* ]] || fail "$file (index layer) includes $header"
  done
done
for file in "$src"/*.h "$src"/*.cc; do
  name=$(basename "$file")
  [[ " $driver_headers main.cc driver.cc command_line.cc inf.cc " == *" $name "* ]] && continue
  for header in $(includes "$file"); do
    [[ " $driver_headers " == *" $header "* ]] && fail "$file (engine) includes the driver's $header"
  done
done
for file in "$src"/net_csv_inf.h "$src"/net_csv_inf.cc; do
  for header in $(includes "$file"); do
    [[ " $writer_headers " == *" $header "* ]] && fail "$file (model) includes the writers' $header"
  done
done

# Machinery of the index layer, named above it.
if grep -n -i -E 'prefetch|kGroupModules|NameTable|KeyedHash|name table' "$src"/*.h "$src"/*.cc; then
  fail "the index layer's machinery is named outside src/index"
fi
if grep -n -E 'Batches\(\)|IsSmall|BatchLog_T|OpenBatch_T|kSmallPorts' "$src"/*.h "$src"/*.cc; then
  fail "the index layer's batch log or its walk-or-table choice is used outside src/index"
fi

# The format is one value that selects the writers, in one place: nothing
# else tests it.
for file in "$src"/*.h "$src"/*.cc; do
  [[ $(basename "$file") == request_writer.cc ]] && continue
  if grep -n -E '(==|!=) *Format::|case Format::|switch \(format\)' "$file"; then
    fail "$file tests the output format; the writer it selects is the one place that may"
  fi
done

# Functions of at most this many lines, from the line that opens them to
# the brace that closes them at the start of a line.
most=60
for file in "$src"/*.cc "$src"/index/*.cc "$src"/velmo/*.cc; do
  awk -v most="$most" -v file="$file" '
    /^[A-Za-z].*[)] *(const)? *[{]$/ || /^[A-Za-z].*[)] *(const)? *:/ { start = NR; name = $0 }
    /^}$/ && start { if (NR - start + 1 > most) { printf "FAIL: %s:%d: a function of %d lines: %s\n", file, start, NR - start + 1, name; bad = 1 } start = 0 }
    END { exit bad }' "$file" || status=1
done

[ "$status" -eq 0 ] && echo "layers: includes go one way; machinery stays below; functions fit on a screen"
exit "$status"
