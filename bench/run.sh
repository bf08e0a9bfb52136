#!/usr/bin/env bash
# Measures tavrin_csv end to end and by phase; see bench/README.md.
#
#   bench/run.sh                 the whole benchmark
#   QUICK=1 bench/run.sh         a few minutes: small boards, short limits
#
# Settings (environment):
#   SIZES="1000 3000 10000 30000 100000"  generated boards, by part count
#   HOSTILE="10000 20000 40000"           hostile inputs, by distinct names
#   EXPLOSIVE="list-growing list-nets list-excluded wide-table crowded-names
#              one-net-batches colliding-nets"   explosive shapes (see
#                                         gen_netlist.py), each at doubling sizes
#   EXPLOSIVE_SCALE=1                     multiplies each shape's first size
#   EXPLOSIVE_STEPS=3                     sizes per shape: n, 2n, 4n
#   CONV=$BUILD_DIR/tavrin_csv            the converter measured
#   REAL=1 SCALED=1                       the real board logs and scaled/
#   DATA=../shared/data/netlists          where the real logs are (the default is
#                                         skipped when missing, a DATA given must
#                                         be a folder)
#   EXTRA_FILES="a.csv b.csv"             more logs to measure (each must exist)
#   REPEATS=5                             runs of every command, best kept
#   LONG=20                               no more repeats after a run this long (s)
#   TIMEOUT=600 PHASE_TIMEOUT=$TIMEOUT    limits per run (s)
#   MEM_GB=16                             address-space limit per run
#   PHASES=1 MIN_TIME=0.5                 phase benchmark on, its --benchmark_min_time
#   SEED=1                                generator seed
#   BUILD_DIR=build-bench                 Release build with TAVRIN_BENCH=ON
#   SCRATCH=$BUILD_DIR/bench-data         generated boards, outputs, results
# An empty SIZES, HOSTILE or EXPLOSIVE measures none. QUICK=1 sets
# SIZES="1000 3000", HOSTILE="2000 4000", EXPLOSIVE_SCALE=0.25, REPEATS=3,
# TIMEOUT=60, MIN_TIME=0.05 and takes only the smaller scaled board, unless
# set. With CONV set, PHASES defaults to 0: the phase benchmark measures the
# engine of this work tree, not that binary.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
data_given=${DATA+set}

if [ "${QUICK:-0}" = 1 ]; then
  : "${SIZES=1000 3000}" "${HOSTILE=2000 4000}" "${REPEATS:=3}" "${TIMEOUT:=60}"
  : "${MIN_TIME:=0.05}" "${SCALED_MAX_BYTES:=1000000}" "${EXPLOSIVE_SCALE:=0.25}"
fi
if [ -n "${CONV:-}" ]; then
  : "${PHASES:=0}"
fi
: "${SIZES=1000 3000 10000 30000 100000}"
: "${HOSTILE=10000 20000 40000}"
: "${EXPLOSIVE=list-growing list-nets list-excluded wide-table crowded-names one-net-batches colliding-nets}"
: "${EXPLOSIVE_SCALE:=1}" "${EXPLOSIVE_STEPS:=3}"
: "${REAL:=1}" "${SCALED:=1}" "${SCALED_MAX_BYTES:=0}"
: "${DATA:=$root/../shared/data/netlists}"
: "${EXTRA_FILES:=}"
: "${REPEATS:=5}" "${LONG:=20}" "${TIMEOUT:=600}" "${MEM_GB:=16}"
: "${PHASE_TIMEOUT:=$TIMEOUT}"
: "${PHASES:=1}" "${MIN_TIME:=0.5}" "${SEED:=1}"
: "${BUILD_DIR:=$root/build-bench}"
: "${SCRATCH:=$BUILD_DIR/bench-data}"

say() { echo "$@" >&2; }

# What was given must be there: the measures are of it, not of less.
if [ -n "${data_given:-}" ] && [ ! -d "$DATA" ]; then
  say "run.sh: no such folder of board logs: DATA=$DATA"
  exit 2
fi
for f in $EXTRA_FILES; do
  [ -f "$f" ] || { say "run.sh: no such log (EXTRA_FILES): $f"; exit 2; }
done
if [ -n "${CONV:-}" ] && { [ ! -f "$CONV" ] || [ ! -x "$CONV" ]; }; then
  say "run.sh: not an executable file: CONV=$CONV"
  exit 2
fi
for file in gen_netlist.py report.py; do
  [ -f "$here/$file" ] || { say "run.sh: no such file: $here/$file"; exit 2; }
done

say "== build ($BUILD_DIR, Release, TAVRIN_BENCH=ON)"
mkdir -p "$BUILD_DIR"
log=$BUILD_DIR/bench-build.log
{ cmake -S "$root" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BENCH=ON -DTAVRIN_TESTS=OFF \
    && cmake --build "$BUILD_DIR" -j"$(nproc)"; } > "$log" 2>&1 || { cat "$log" >&2; exit 1; }
conv=${CONV:-$BUILD_DIR/tavrin_csv}
phases=$BUILD_DIR/bench/phases_bench
runner=$BUILD_DIR/bench/run_limited

mkdir -p "$SCRATCH/boards" "$SCRATCH/phases"
results=$SCRATCH/results.tsv
: > "$results"

limited() {  # limited TIMEOUT REPEATS STDOUT COMMAND... -> "status wall rss runs"
  local t=$1 n=$2 out=$3
  shift 3
  "$runner" --repeats "$n" --timeout "$t" --mem-gb "$MEM_GB" --long "$LONG" \
    --stdout "$out" -- "$@"
}

record() {  # record LABEL GROUP SIZE FILE TOOL "status wall rss runs" EXTRA [OUT_BYTES]
  local bytes records st wall rss runs
  bytes=$(stat -c %s "$4")
  records=$(wc -l < "$4")
  read -r st wall rss runs <<< "$6"
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$4" \
    "$bytes" "$records" "$5" "$st" "$wall" "$rss" "$runs" "$7" "${8:--}" >> "$results"
}

measure() {  # measure LABEL GROUP SIZE FILE
  local label=$1 group=$2 size=$3 file=$4 r st reports
  say "== $label ($(stat -c %s "$file") bytes)"
  r=$(limited "$TIMEOUT" "$REPEATS" /dev/null cat "$file")
  record "$label" "$group" "$size" "$file" cat "$r" -
  r=$(limited "$TIMEOUT" "$REPEATS" /dev/null wc -l "$file")
  record "$label" "$group" "$size" "$file" wc "$r" -
  r=$(limited "$TIMEOUT" "$REPEATS" "$SCRATCH/conv.stdout" "$conv" "$file" "$SCRATCH/out.csv")
  reports=$(grep -c 'CSV File Read Error' "$SCRATCH/conv.stdout" || true)
  record "$label" "$group" "$size" "$file" conv "$r" "$reports"
  rm -f "$SCRATCH/out.csv"
  st=${r%% *}
  say "   whole run: $r"
  [ "$PHASES" = 1 ] || return 0
  local phase filter json
  for phase in read build lists; do
    case $phase in
      read) filter='^read/' ;;
      build) filter='^build/' ;;
      lists) filter='^(list|all_list)/' ;;
    esac
    if [ "$phase" != read ] && [ "$st" != ok ]; then
      # The model could not be built in the whole run; neither can it here.
      record "$label" "$group" "$size" "$file" "phase-$phase" "skipped 0 0 0" -
      continue
    fi
    json=$SCRATCH/phases/$label.$phase.json
    r=$(limited "$PHASE_TIMEOUT" 1 "$json" "$phases" --benchmark_format=json \
      --benchmark_min_time="$MIN_TIME" --benchmark_filter="$filter" "$file")
    say "   phase $phase: $r"
    record "$label" "$group" "$size" "$file" "phase-$phase" "$r" "$json"
  done
}

# An explosive input: the converter alone, and the size of what it wrote.
measure_explosive() {  # measure_explosive LABEL GROUP SIZE FILE
  local label=$1 group=$2 size=$3 file=$4 r reports out=-
  say "== $label ($(stat -c %s "$file") bytes)"
  rm -f "$SCRATCH/out.csv"
  r=$(limited "$TIMEOUT" "$REPEATS" "$SCRATCH/conv.stdout" "$conv" "$file" "$SCRATCH/out.csv")
  reports=$(grep -c 'CSV File Read Error' "$SCRATCH/conv.stdout" || true)
  [ -e "$SCRATCH/out.csv" ] && out=$(stat -c %s "$SCRATCH/out.csv")
  record "$label" "$group" "$size" "$file" conv "$r" "$reports" "$out"
  rm -f "$SCRATCH/out.csv"
  say "   whole run: $r"
}

# The first size of each explosive shape at EXPLOSIVE_SCALE=1, chosen so that
# an engine whose cost explodes takes seconds at four times it (the engine of
# commit 3e48ccf: 0.4 to 20 s).
first_size() {
  case $1 in
    list-growing) echo 5000 ;;
    list-nets) echo 50000 ;;
    list-excluded) echo 20000 ;;
    wide-table) echo 250000 ;;
    crowded-names) echo 25000 ;;
    one-net-batches) echo 10000 ;;
    colliding-nets) echo 4096 ;;
    *) say "unknown explosive shape: $1"; exit 1 ;;
  esac
}

{
  echo "machine: $(nproc) cores, $(lscpu | sed -n 's/^Model name: *//p' | head -1)," \
    "$(free -g | awk '/^Mem:/ {print $2}') GB memory; limits: ${MEM_GB} GB address space," \
    "${TIMEOUT} s per run; repeats: ${REPEATS}"
  echo "commit: $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo unknown)"
  echo "converter: $conv"
} > "$SCRATCH/machine.txt"

if [ "$REAL" = 1 ]; then
  if [ -d "$DATA" ]; then
    for f in "$DATA"/*.csv; do
      [ -e "$f" ] || continue
      measure "$(basename "$f" .csv)" real - "$f"
    done
  else
    say "== no real board logs at $DATA (set DATA=...)"
  fi
fi

if [ "$SCALED" = 1 ] && [ -d "$DATA/scaled" ]; then
  for f in "$DATA"/scaled/*.csv; do
    [ -e "$f" ] || continue
    if [ "$SCALED_MAX_BYTES" -gt 0 ] && [ "$(stat -c %s "$f")" -gt "$SCALED_MAX_BYTES" ]; then
      say "== skipped $(basename "$f") (over $SCALED_MAX_BYTES bytes)"
      continue
    fi
    copies=$(basename "$f" | sed -n 's/.*-x\([0-9][0-9]*\)-.*/\1/p')
    measure "$(basename "$f" .csv)" scaled "${copies:-1}" "$f"
  done
fi

for f in $EXTRA_FILES; do
  measure "$(basename "$f" .csv)" real - "$f"
done

for n in $SIZES; do
  f=$SCRATCH/boards/board-$n-s$SEED.csv
  [ -s "$f" ] || python3 "$here/gen_netlist.py" --parts "$n" --seed "$SEED" -o "$f"
  measure "board-$n" board "$n" "$f"
done

for n in $HOSTILE; do
  f=$SCRATCH/boards/hostile-$n-s$SEED.csv
  [ -s "$f" ] || python3 "$here/gen_netlist.py" --hostile-names "$n" --seed "$SEED" -o "$f"
  measure "hostile-$n" hostile "$n" "$f"
done

for shape in $EXPLOSIVE; do
  n=$(awk -v n="$(first_size "$shape")" -v s="$EXPLOSIVE_SCALE" 'BEGIN { n = int(n * s); print n < 8 ? 8 : n }')
  for ((step = 0; step < EXPLOSIVE_STEPS; ++step)); do
    variants=("")
    case $shape in crowded-names | colliding-nets) variants=("" plain) ;; esac
    for variant in "${variants[@]}"; do
      name=$shape${variant:+-$variant}
      f=$SCRATCH/boards/explosive-$name-$n-s$SEED.csv
      [ -s "$f" ] || python3 "$here/gen_netlist.py" --explosive "$shape" --size "$n" \
        ${variant:+--plain} --seed "$SEED" -o "$f"
      measure_explosive "$name-$n" "x-$name" "$n" "$f"
    done
    n=$((n * 2))
  done
done

echo
cat "$SCRATCH/machine.txt"
echo
python3 "$here/report.py" "$results" | tee "$SCRATCH/report.txt"
say "results: $results, report: $SCRATCH/report.txt"
