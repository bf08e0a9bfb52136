#!/usr/bin/env bash
# Runs two tavrin_csv binaries on the same inputs and reports every way in
# which they behave differently; see bench/README.md.
#
#   bench/compare.sh OLD NEW
#
# For every input and option set, both binaries run in folders of the same
# layout with the same arguments (so that paths in messages match), and the
# harness compares: the exit status, standard output, standard error, the
# bytes of the connection list, and the list of files left in the run's
# folder (nothing but out.csv may be left: no temporary file). It exits 0
# only when every run is identical, 1 when some differ, 2 on a wrong call.
#
# Inputs: every tests/golden/*/in.csv, every examples/*.csv but the
# *.expected.csv, every real board log in DATA and DATA/scaled, generated
# boards (gen_netlist.py --parts) and hostile-names boards, and COUNT random
# logs (random_logs.py). Generated inputs are kept in SCRATCH/cache for the
# next run. Option sets, each run on every input:
#   plain         no option
#   utf8          --utf8
#   all-entries   --max-entries 0
#   strict-1      --strict --max-entries 1
#   stdio         - - with the input on standard input (no file written)
#
# Settings (environment):
#   SCRATCH=build-compare                  where everything goes (beside bench/)
#   DATA=../shared/data/netlists           real board logs (beside the work tree);
#                                          the default is skipped with a note when
#                                          missing, a DATA given must be a folder
#   COUNT=2000                             random logs
#   SEED=1                                 seed of the random logs and the boards
#   SIZES="1000 3000 10000 30000 100000"   generated boards, by part count
#   HOSTILE="10000 20000 40000"            hostile-names boards, by distinct names
#   JOBS=<processors, at most 8>           runs side by side
#   TIMEOUT=300                            seconds a run may take before it is
#                                          stopped (it then shows status 124)
#   ALL_ENTRIES_MAX_BYTES=1500000          all-entries runs only on inputs up to this
#                                          size: the listing of a ground net of N
#                                          parts grows with N squared (the 30k
#                                          board writes 5 GB, the 100k one 65 GB);
#                                          0: no limit
#   SHOW=5                                 differences described in full
#   KEEP=0                                 1: keep the folders of identical runs too
# An empty SIZES or HOSTILE makes none of them; COUNT=0 no random log.
#
# Afterwards SCRATCH/runs/INPUT/SET/ holds each differing run (old/ and new/
# are the folders the binaries ran in, old.stdout, new.status ... what they
# printed, report what differed), and SCRATCH/differences/ a copy of each
# input that gave a difference.
set -euo pipefail
export LC_ALL=C

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

say() { echo "$@" >&2; }
absolute() { case $1 in /*) printf '%s\n' "$1" ;; *) printf '%s/%s\n' "$PWD" "$1" ;; esac; }

if [ $# -ne 2 ]; then
  say "usage: bench/compare.sh OLD NEW   (settings: see the head of $0)"
  exit 2
fi
OLD=$(absolute "$1")
NEW=$(absolute "$2")
for bin in "$OLD" "$NEW"; do
  if [ ! -f "$bin" ] || [ ! -x "$bin" ]; then
    say "compare.sh: not an executable file: $bin"
    exit 2
  fi
done

for file in "$here/gen_netlist.py" "$here/random_logs.py"; do
  [ -f "$file" ] || { say "compare.sh: no such file: $file"; exit 2; }
done
for dir in "$root/tests/golden" "$root/examples"; do
  [ -d "$dir" ] || { say "compare.sh: no such folder: $dir"; exit 2; }
done
# A DATA given is one the caller means to compare on.
if [ -n "${DATA+set}" ] && [ ! -d "$DATA" ]; then
  say "compare.sh: no such folder of board logs: DATA=$DATA"
  exit 2
fi

jobs_default=$(nproc)
[ "$jobs_default" -gt 8 ] && jobs_default=8
: "${SCRATCH:=$root/build-compare}"
: "${DATA:=$root/../shared/data/netlists}"
: "${COUNT:=2000}" "${SEED:=1}"
: "${SIZES=1000 3000 10000 30000 100000}"
: "${HOSTILE=10000 20000 40000}"
: "${JOBS:=$jobs_default}" "${TIMEOUT:=300}"
: "${ALL_ENTRIES_MAX_BYTES:=1500000}"
: "${SHOW:=5}" "${KEEP:=0}"
SCRATCH=$(absolute "$SCRATCH")
SETS="plain utf8 all-entries strict-1 stdio"
started=$(date +%s)

mkdir -p "$SCRATCH/cache"
rm -rf "$SCRATCH/inputs" "$SCRATCH/runs" "$SCRATCH/results" "$SCRATCH/differences"
mkdir -p "$SCRATCH/inputs" "$SCRATCH/runs" "$SCRATCH/results"
notes=$SCRATCH/notes.txt
: > "$notes"
note() { echo "$@" >> "$notes"; }

# ---- the inputs ------------------------------------------------------------

# The inputs, in the order the summary shows them; each is a link in
# SCRATCH/inputs to the file itself.
order=$SCRATCH/inputs.list
: > "$order"
add() {  # add NAME FILE (blanks in NAME become _)
  local name=${1//[[:space:]]/_}
  ln -s "$(absolute "$2")" "$SCRATCH/inputs/$name"
  echo "$name" >> "$order"
}

for dir in "$root"/tests/golden/*/; do
  [ -f "$dir/in.csv" ] && add "golden-$(basename "$dir").csv" "$dir/in.csv"
done
for file in "$root"/examples/*.csv; do
  case $file in *.expected.csv) continue ;; esac
  add "example-$(basename "$file")" "$file"
done
if [ -d "$DATA" ]; then
  for file in "$DATA"/*.csv; do
    [ -f "$file" ] && add "real-$(basename "$file")" "$file"
  done
  for file in "$DATA"/scaled/*.csv; do
    [ -f "$file" ] && add "scaled-$(basename "$file")" "$file"
  done
else
  note "no real board logs: $DATA is missing (set DATA=)"
fi

# Generated inputs are cached under the hash of the script that makes them.
hash_of() { sha256sum "$1" | cut -c1-12; }
boards=$SCRATCH/cache/boards-$(hash_of "$here/gen_netlist.py")
randoms=$SCRATCH/cache/random-$(hash_of "$here/random_logs.py")-s$SEED
mkdir -p "$boards"

random_pid=
if [ "$COUNT" -gt 0 ] && [ "$(cat "$randoms/.count" 2>/dev/null || echo 0)" -lt "$COUNT" ]; then
  say "== $COUNT random logs into $randoms"
  rm -rf "$randoms"
  { python3 "$here/random_logs.py" --count "$COUNT" --seed "$SEED" --out "$randoms" \
      && echo "$COUNT" > "$randoms/.count"; } 2> "$SCRATCH/random_logs.log" &
  random_pid=$!
fi

wanted=()
for n in $SIZES; do wanted+=("--parts $n board-$n-s$SEED.csv"); done
for n in $HOSTILE; do wanted+=("--hostile-names $n hostile-$n-s$SEED.csv"); done
missing=()
for entry in ${wanted[@]+"${wanted[@]}"}; do
  [ -f "$boards/${entry##* }" ] || missing+=("$entry")
done
if [ ${#missing[@]} -gt 0 ]; then
  say "== ${#missing[@]} generated boards into $boards"
  printf '%s\n' "${missing[@]}" | SEED=$SEED GEN=$here/gen_netlist.py OUT=$boards \
    xargs -P "$JOBS" -I{} bash -c 'set -- {}; python3 "$GEN" "$1" "$2" --seed "$SEED" \
      -o "$OUT/$3.tmp" 2>/dev/null && mv "$OUT/$3.tmp" "$OUT/$3"'
fi
for entry in ${wanted[@]+"${wanted[@]}"}; do
  name=${entry##* }
  if [ ! -f "$boards/$name" ]; then
    say "compare.sh: gen_netlist.py failed to make $name"
    exit 2
  fi
  add "${name%-s"$SEED".csv}.csv" "$boards/$name"
done

if [ -n "$random_pid" ] && ! wait "$random_pid"; then
  cat "$SCRATCH/random_logs.log" >&2
  say "compare.sh: random_logs.py failed"
  exit 2
fi
for ((i = 0; i < COUNT; i++)); do
  name=$(printf 'rnd-%05d.csv' "$i")
  add "$name" "$randoms/$name"
done

# ---- the runs --------------------------------------------------------------

# One run of one binary: run_side BIN INPUT SET SIDE, in the folder
# SCRATCH/runs/INPUT/SET/SIDE, leaving SIDE.stdout, .stderr, .status and
# .files (what the folder holds: type, permissions and name) beside it.
run_side() {
  local bin=$1 set=$3 side=$4 dir=$SCRATCH/runs/$2/$3 status
  # The same path for both binaries, as seen from their folders.
  local input=../../../../inputs/$2
  mkdir "$dir/$side"
  (
    cd "$dir/$side" || exit 125
    case $set in
      plain) timeout -k 10 "$TIMEOUT" "$bin" "$input" out.csv ;;
      utf8) timeout -k 10 "$TIMEOUT" "$bin" --utf8 "$input" out.csv ;;
      all-entries) timeout -k 10 "$TIMEOUT" "$bin" --max-entries 0 "$input" out.csv ;;
      strict-1) timeout -k 10 "$TIMEOUT" "$bin" --strict --max-entries 1 "$input" out.csv ;;
      stdio) timeout -k 10 "$TIMEOUT" "$bin" - - < "$input" ;;
    esac
  ) > "$dir/$side.stdout" 2> "$dir/$side.stderr" < /dev/null
  status=$?
  echo "$status" > "$dir/$side.status"
  find "$dir/$side" -mindepth 1 -printf '%M %P\n' | sort > "$dir/$side.files"
}

# Line LINE of FILE from byte FROM of it (counted from 0) on, cut short,
# control and high bytes shown as ^X and M-x.
line_of() {  # line_of FILE LINE FROM
  local text
  text=$(awk -v n="$2" 'NR == n { print; found = 1; exit }
    END { if (!found) print "(no such line)" }' "$1" | tail -c +$(($3 + 1)) | head -c 200 | cat -v)
  if [ "$3" -gt 0 ]; then
    echo "...$text"
  else
    echo "$text"
  fi
}

# Where two files first differ (the first byte that is not the same in
# both, or the first byte past the end of the shorter one), and the line of
# each file that holds it, from a little before that byte.
describe() {  # describe LABEL OLDFILE NEWFILE
  local where byte line column from
  where=$(cmp "$2" "$3" 2>&1 | head -1 || true)
  case $where in
    *"differ: "*) byte=$(sed 's/.*differ: [a-z]* \([0-9]*\).*/\1/' <<< "$where") ;;
    *"after byte "*) byte=$(($(sed 's/.*after byte \([0-9]*\).*/\1/' <<< "$where") + 1)) ;;
    *) byte=1 ;;  # one of them is empty
  esac
  line=$(($(head -c $((byte - 1)) "$2" | wc -l) + 1))
  # Its column, from 1: the bytes of the line before it, the x standing for
  # the byte itself.
  column=$(($({ head -c $((byte - 1)) "$2"; echo x; } | tail -n 1 | wc -c) - 1))
  from=$((column > 61 ? column - 61 : 0))
  echo "  $1: first difference at byte $byte, line $line, column $column" \
    "(old $(wc -c < "$2") bytes, new $(wc -c < "$3"))"
  echo "    old: $(line_of "$2" "$line" "$from")"
  echo "    new: $(line_of "$3" "$line" "$from")"
}

# Both binaries on one input with one option set; prints one result line:
# "INPUT SET same STATUS", "INPUT SET skip" or "INPUT SET diff WHAT...".
run_case() {  # run_case INPUT SET
  local name=$1 set=$2 dir=$SCRATCH/runs/$1/$2 what=() side files status
  if [ "$set" = all-entries ] && [ "$ALL_ENTRIES_MAX_BYTES" -gt 0 ] &&
     [ "$(stat -L -c %s "$SCRATCH/inputs/$name")" -gt "$ALL_ENTRIES_MAX_BYTES" ]; then
    echo "$name $set skip"
    return
  fi
  mkdir -p "$dir"
  run_side "$OLD" "$name" "$set" old
  run_side "$NEW" "$name" "$set" new
  cmp -s "$dir/old.status" "$dir/new.status" || what+=(status)
  cmp -s "$dir/old.stdout" "$dir/new.stdout" || what+=(stdout)
  cmp -s "$dir/old.stderr" "$dir/new.stderr" || what+=(stderr)
  if [ -f "$dir/old/out.csv" ] && [ -f "$dir/new/out.csv" ]; then
    cmp -s "$dir/old/out.csv" "$dir/new/out.csv" || what+=(output)
  fi
  cmp -s "$dir/old.files" "$dir/new.files" || what+=(files)
  for side in old new; do
    # A run may leave its connection list, nothing else.
    if awk '$2 != "out.csv" { found = 1 } END { exit !found }' "$dir/$side.files"; then
      what+=("left-files-$side")
    fi
    # A run stopped by the time limit shows nothing to compare.
    status=$(cat "$dir/$side.status")
    if [ "$status" = 124 ] || [ "$status" = 137 ]; then
      what+=("timeout-$side")
    fi
  done
  if [ ${#what[@]} -eq 0 ]; then
    [ "$KEEP" = 1 ] || rm -rf "$dir"
    echo "$name $set same $status"
    return
  fi
  {
    echo "$name, $set: ${what[*]}"
    for side in old new; do
      files=$(paste -sd' ' "$dir/$side.files")
      echo "  $side: status $(cat "$dir/$side.status"), files: ${files:-none}"
    done
    for item in "${what[@]}"; do
      case $item in
        stdout | stderr) describe "$item" "$dir/old.$item" "$dir/new.$item" ;;
        output) describe output "$dir/old/out.csv" "$dir/new/out.csv" ;;
      esac
    done
  } > "$dir/report"
  mkdir -p "$SCRATCH/differences"
  cp -L "$SCRATCH/inputs/$name" "$SCRATCH/differences/$name" 2>/dev/null || true
  echo "$name $set diff ${what[*]}"
}

run_input() {  # run_input INPUT: every option set, results into SCRATCH/results/INPUT
  local set
  for set in $SETS; do
    run_case "$1" "$set"
  done > "$SCRATCH/results/$1"
}

export OLD NEW SCRATCH TIMEOUT ALL_ENTRIES_MAX_BYTES KEEP SETS
export -f run_side line_of describe run_case run_input

inputs=$(wc -l < "$order")
say "== $inputs inputs x $(wc -w <<< "$SETS") option sets, $JOBS jobs: $OLD against $NEW"
# The largest inputs first, so that none of them is left running alone at
# the end.
while read -r name; do
  printf '%s %s\n' "$(stat -L -c %s "$SCRATCH/inputs/$name")" "$name"
done < "$order" | sort -k1,1nr | cut -d' ' -f2 |
  xargs -P "$JOBS" -n 1 bash -c 'run_input "$1"' run_input || say "compare.sh: some runs failed"

# ---- the summary -----------------------------------------------------------

# Every input with every set, in input order; a run of the harness that
# failed leaves no line for its sets.
results=$SCRATCH/results.txt
find "$SCRATCH/results" -type f -exec cat {} + > "$SCRATCH/results.raw"
while read -r name; do
  for set in $SETS; do echo "$name $set"; done
done < "$order" |
  awk 'NR == FNR { got[$1 " " $2] = $0; next }
       { key = $1 " " $2; print (key in got) ? got[key] : key " missing" }' \
    "$SCRATCH/results.raw" - > "$results"

same=$(awk '$3 == "same"' "$results" | wc -l)
skipped=$(awk '$3 == "skip"' "$results" | wc -l)
differ=$(awk '$3 == "diff"' "$results" | wc -l)
missing=$(awk '$3 == "missing"' "$results" | wc -l)
signalled=$(awk '$3 == "same" && $4 >= 128' "$results" | wc -l)
runs=$((same + differ))
elapsed=$(($(date +%s) - started))

echo "compare: $OLD (old) against $NEW (new)"
echo "inputs: $inputs; runs: $runs of each binary ($same identical, $differ different); $elapsed s"
if [ "$skipped" -gt 0 ]; then
  echo "not run: all-entries on $skipped inputs larger than $ALL_ENTRIES_MAX_BYTES bytes:" \
    "$(awk '$3 == "skip" {printf "%s ", $1}' "$results")"
fi
[ "$missing" -gt 0 ] && echo "NO RESULT for $missing runs (the harness failed on them)"
if [ "$signalled" -gt 0 ]; then
  echo "$signalled runs ended by a signal in both binaries alike (status 128 and above):" \
    "$(awk '$3 == "same" && $4 >= 128 {printf "%s/%s ", $1, $2}' "$results" | head -c 400)"
fi
[ -s "$notes" ] && cat "$notes"
if [ "$differ" -gt 0 ]; then
  echo "differences by option set:"
  for set in $SETS; do
    n=$(awk -v s="$set" '$2 == s && $3 == "diff"' "$results" | wc -l)
    [ "$n" -gt 0 ] && echo "  $set: $n"
  done
  echo "differences by what differed:"
  awk '$3 == "diff" { for (i = 4; i <= NF; i++) n[$i]++ }
       END { for (k in n) printf "  %s: %d\n", k, n[k] }' "$results" | sort
  echo "the first $SHOW differences:"
  # Option set by option set, each in input order: a difference without
  # options comes before those of the sets that use them.
  for set in $SETS; do
    awk -v s="$set" '$2 == s && $3 == "diff" { print $1 "/" $2 }' "$results"
  done | head -n "$SHOW" > "$SCRATCH/shown.txt" || true
  while read -r run; do
    cat "$SCRATCH/runs/$run/report"
  done < "$SCRATCH/shown.txt"
  echo "differing runs: $SCRATCH/runs/INPUT/SET (report, old/, new/, old.stdout ...)"
  echo "differing inputs: $SCRATCH/differences ($(ls "$SCRATCH/differences" | wc -l) files)"
  echo "RESULT: DIFFERENT"
  exit 1
fi
if [ "$missing" -gt 0 ]; then
  echo "RESULT: INCOMPLETE"
  exit 1
fi
echo "RESULT: IDENTICAL"
