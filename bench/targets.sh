#!/usr/bin/env bash
# Measures two converter binaries side by side against the speed and memory
# targets; see bench/README.md.
#
#   bench/targets.sh OLD NEW
#
# For each input (the largest scaled board and a generated board of 100k
# parts, unless FILES is set): the pins (module, port pairs of #con
# records), then for each binary the instructions of a whole run
# (valgrind --tool=callgrind, stable from run to run) and per pin, the peak
# resident size over the input's size, and the median wall time of ROUNDS
# runs taken in turn with `wc -l` on the same file, all pinned to CPU, as a
# multiple of wc's.
#
# Settings (environment):
#   FILES="a.csv b.csv"      the inputs (default: DATA/scaled/maxwell-x35-merged-power.csv
#                            and the generated board-100000); one missing, or a
#                            binary, is an error (exit 2) before anything runs
#   DATA=../shared/data/netlists
#   ROUNDS=11 CPU=1          alternating runs, and the CPU they are pinned to
#   BUILD_DIR=build-bench    where the timing tools are built (Release, TAVRIN_BENCH=ON)
#   SCRATCH=$BUILD_DIR/bench-data   generated boards (shared with run.sh), outputs
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=bench/timing_tools.sh
. "$here/timing_tools.sh"
binary_arguments 2 "bench/targets.sh OLD NEW" "$@"
old=${binaries[0]}
new=${binaries[1]}

command -v valgrind > /dev/null || { echo "targets.sh: valgrind is needed" >&2; exit 2; }
# Every input is measured: one missing is an error, not a shorter table.
if [ -n "${FILES:-}" ]; then
  for f in $FILES; do
    [ -f "$f" ] || { echo "targets.sh: no such log (FILES): $f" >&2; exit 2; }
  done
else
  scaled=$DATA/scaled/maxwell-x35-merged-power.csv
  [ -f "$scaled" ] || { echo "targets.sh: no such log: $scaled (set DATA= or FILES=)" >&2; exit 2; }
fi
mkdir -p "$SCRATCH/boards" "$SCRATCH/targets"
build_timing_tools targets

if [ -z "${FILES:-}" ]; then
  board=$SCRATCH/boards/board-100000-s1.csv
  [ -s "$board" ] || python3 "$here/gen_netlist.py" --parts 100000 --seed 1 -o "$board"
  FILES="$DATA/scaled/maxwell-x35-merged-power.csv $board"
fi

out=$SCRATCH/targets
instructions() {  # BINARY FILE: the instructions of one whole run
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" "$2" "$out/cg.csv" 2>&1 \
    | sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}
peak_kb() {  # BINARY FILE: the peak resident size of one run, in KB
  "$runner" --repeats 1 -- "$1" "$2" "$out/peak.csv" | awk '{print $3}'
}

printf '%-34s %-4s %12s %9s %9s %11s %7s\n' input bin instructions per_pin "peak_MB" "peak/input" "x_wc"
for f in $FILES; do
  name=$(basename "$f" .csv)
  bytes=$(stat -c %s "$f")
  pins=$(awk -F, '$1 == "#con" { n = 0; for (i = 2; i <= NF; ++i) if ($i != "") ++n; pins += int(n / 2) }
                  END { print pins }' "$f")
  timing=$("$alternate" --cpu "$CPU" --rounds "$ROUNDS" -- wc -l "$f" -- "$old" "$f" "$out/old.csv" \
             -- "$new" "$f" "$out/new.csv")
  cmp -s "$out/old.csv" "$out/new.csv" || echo "note: the outputs of $name differ" >&2
  for which in old new; do
    bin=$old; [ $which = new ] && bin=$new
    ins=$(instructions "$bin" "$f")
    kb=$(peak_kb "$bin" "$f")
    row=$([ $which = old ] && echo 2 || echo 3)
    xwc=$(echo "$timing" | sed -n "${row}p" | awk '{print $NF}')
    awk -v n="$name" -v w=$which -v i="$ins" -v p="$pins" -v kb="$kb" -v b="$bytes" -v x="$xwc" \
      'BEGIN { printf "%-34s %-4s %12d %9.0f %9.1f %11.1f %7s\n", n, w, i, i / p, kb / 1024, kb * 1024 / b, x }'
  done
  echo "$timing" | sed -n 1p | awk -v n="$name" '{ printf "%-34s wc -l median %s ms (pins %s)\n", n, $3, "'"$pins"'" }'
done
