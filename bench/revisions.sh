#!/usr/bin/env bash
# A comparison of two revisions against converting the later one alone,
# side by side: the largest scaled board (the earlier revision) against a
# copy with 1% of its pins moved, ten nets renamed and a hundred parts
# removed and as many added (bench/edit_revision.py). For each command, the
# median wall time of ROUNDS alternating runs, pinned to CPU, and the peak
# resident size of REPEATS runs; then the comparison's as a multiple of the
# conversion's, against the targets (at most 2.5 times the time, 2.2 times
# the memory).
#
#   bench/revisions.sh BINARY
#
# Settings (environment): DATA, BOARD (the earlier revision, default
# DATA/scaled/maxwell-x35-merged-power.csv), SEED=1 (the edits), ROUNDS=11,
# CPU=1, REPEATS=3, BUILD_DIR=build-bench (where the timing tools are
# built), SCRATCH=$BUILD_DIR/bench-data (the edited board, the outputs).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/timing_tools.sh
. "$here/timing_tools.sh"
binary_arguments 1 "bench/revisions.sh BINARY" "$@"
bin=${binaries[0]}
: "${BOARD:=$DATA/scaled/maxwell-x35-merged-power.csv}"
: "${SEED:=1}" "${REPEATS:=3}"
[ -f "$BOARD" ] || { echo "revisions.sh: no such log: $BOARD (set DATA= or BOARD=)" >&2; exit 2; }
command -v python3 > /dev/null || { echo "revisions.sh: python3 is needed" >&2; exit 2; }
mkdir -p "$SCRATCH/revisions"
build_timing_tools revisions
out=$SCRATCH/revisions

old=$BOARD
new=$out/$(basename "$BOARD" .csv)-edited-s$SEED.csv
[ -s "$new" ] || python3 "$here/edit_revision.py" --seed "$SEED" "$old" "$new"
pins=$(awk -F, '$1 == "#con" { n = 0; for (i = 2; i <= NF; ++i) if ($i != "") ++n; pins += int(n / 2) }
                END { print pins }' "$new")
convert=("$bin" -q "$new" "$out/converted.csv")
compare=("$bin" -q --compare "$old" "$new" "$out/changes.csv")

result=$("${compare[@]}")
timing=$("$alternate" --cpu "$CPU" --rounds "$ROUNDS" -- "${convert[@]}" -- "${compare[@]}")
convert_ms=$(echo "$timing" | sed -n 1p | awk '{print $3}')
compare_ms=$(echo "$timing" | sed -n 2p | awk '{print $3}')
convert_kb=$("$runner" --repeats "$REPEATS" -- "${convert[@]}" | awk '{print $3}')
compare_kb=$("$runner" --repeats "$REPEATS" -- "${compare[@]}" | awk '{print $3}')

echo "earlier: $old"
echo "later:   $new ($pins pins)"
echo "$result"
awk -v cm="$convert_ms" -v pm="$compare_ms" -v ck="$convert_kb" -v pk="$compare_kb" 'BEGIN {
  printf "%-24s %10s %9s\n", "", "median_ms", "peak_MB"
  printf "%-24s %10.1f %9.1f\n", "convert later", cm, ck / 1024
  printf "%-24s %10.1f %9.1f\n", "compare earlier, later", pm, pk / 1024
  t = pm / cm; m = pk / ck
  printf "%-24s %9.2fx %8.2fx\n", "compare / convert", t, m
  printf "%-24s %9.2fx %8.2fx   %s\n", "target: at most", 2.5, 2.2,
         t <= 2.5 && m <= 2.2 ? "met" : "MISSED"
}'
