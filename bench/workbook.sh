#!/usr/bin/env bash
# The workbook's cost against the connection list's, side by side: for
# each input (the largest scaled board unless FILES is set), the median
# wall time of ROUNDS alternating runs of the binary writing the
# connection list and writing the workbook, pinned to CPU, and the peak
# resident size of each; then the workbook's time as a multiple of the
# list's, and its peak memory above the list's.
#
#   bench/workbook.sh BINARY
#
# Settings (environment): FILES, DATA, ROUNDS=11, CPU=1, BUILD_DIR=build-bench
# (where the timing tools are built), SCRATCH=$BUILD_DIR/bench-data.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/timing_tools.sh
. "$here/timing_tools.sh"
binary_arguments 1 "bench/workbook.sh BINARY" "$@"
bin=${binaries[0]}
: "${FILES:=$DATA/scaled/maxwell-x35-merged-power.csv}"
for f in $FILES; do
  [ -f "$f" ] || { echo "workbook.sh: no such log: $f" >&2; exit 2; }
done
mkdir -p "$SCRATCH/workbook"
build_timing_tools workbook
out=$SCRATCH/workbook

printf '%-34s %10s %10s %9s %9s %10s %12s\n' input list_ms xlsx_ms x_list list_MB xlsx_MB xlsx-list_MB
for f in $FILES; do
  name=$(basename "$f" .csv)
  timing=$("$alternate" --cpu "$CPU" --rounds "$ROUNDS" -- "$bin" -q "$f" "$out/list.csv" \
             -- "$bin" -q --format xlsx "$f" "$out/book.xlsx")
  list_ms=$(echo "$timing" | sed -n 1p | awk '{print $3}')
  xlsx_ms=$(echo "$timing" | sed -n 2p | awk '{print $3}')
  list_kb=$("$runner" --repeats 1 -- "$bin" -q "$f" "$out/peak.csv" | awk '{print $3}')
  xlsx_kb=$("$runner" --repeats 1 -- "$bin" -q --format xlsx "$f" "$out/peak.xlsx" | awk '{print $3}')
  awk -v n="$name" -v l="$list_ms" -v x="$xlsx_ms" -v lk="$list_kb" -v xk="$xlsx_kb" \
    'BEGIN { printf "%-34s %10.1f %10.1f %9.1f %9.1f %10.1f %12.1f\n", n, l, x, x / l, lk / 1024, xk / 1024, (xk - lk) / 1024 }'
done
