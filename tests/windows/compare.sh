#!/usr/bin/env bash
# The Windows build against the Linux build: every golden fixture, every
# example and every board log (DATA, when it is there) converted by both,
# with each set of options below, must give the same exit status, the same
# output file, standard output and standard error, but for LF written as
# CR LF by the Windows build, and nothing else left in the folder.
#
#   tests/windows/compare.sh LINUX_BINARY WINDOWS_EXE [DATA]
#
# The .exe runs under wine (WINE, default `wine`), in a prefix of its own
# (WINEPREFIX, default a folder beside the .exe). A binary, the fixtures or
# the examples missing, or DATA given and not a folder of logs, is an error
# (exit 2), never a comparison of fewer inputs.
set -euo pipefail
[ $# -ge 2 ] && [ $# -le 3 ] ||
  { echo "usage: tests/windows/compare.sh LINUX_BINARY WINDOWS_EXE [DATA]" >&2; exit 2; }
missing() { echo "tests/windows/compare.sh: $*" >&2; exit 2; }
[ -f "$1" ] && [ -x "$1" ] || missing "no such program: $1"
[ -f "$2" ] || missing "no such program: $2"
linux=$(realpath "$1")
exe=$(realpath "$2")
data=${3:-}
root=$(cd "$(dirname "$0")/../.." && pwd)
for folder in "$root/tests/golden" "$root/examples"; do
  [ -d "$folder" ] || missing "no such folder: $folder"
done
if [ $# -eq 3 ]; then
  [ -d "$data" ] || missing "no such folder of board logs: $data"
  compgen -G "$data/*.csv" > /dev/null || compgen -G "$data/scaled/*.csv" > /dev/null ||
    missing "no board log (*.csv, scaled/*.csv) in $data"
fi
: "${WINE:=wine}"
export WINEPREFIX=${WINEPREFIX:-$(dirname "$exe")/wine-prefix} WINEDEBUG=-all

# The option sets every input is converted with; a new option or reading
# joins the list here. "-" runs with the input on standard input and the
# output on standard output. A comparison takes a bundled board (old.csv,
# beside the run's folder) for the earlier revision of every input.
option_sets=("" "--utf8" "--max-entries 0" "--strict --max-entries 1" "-" "--format pins" "--bom" "-q"
             "--format xlsx" "--utf8 --format xlsx" "--compare ../old.csv"
             "--format xlsx --compare ../old.csv")

inputs=()
for log in "$root"/tests/golden/*/in.csv "$root"/examples/*.csv; do
  case "$log" in *.expected.csv) continue ;; esac
  inputs+=("$log")
done
# The examples saved as UTF-16 too, in both byte orders.
utf16=$(mktemp -d)
for log in "$root"/examples/*.csv; do
  case "$log" in *.expected.csv) continue ;; esac
  name=$(basename "$log" .csv)
  { printf '\xFF\xFE'; iconv -f UTF-8 -t UTF-16LE "$log"; } > "$utf16/$name-utf16le.csv"
  { printf '\xFE\xFF'; iconv -f UTF-8 -t UTF-16BE "$log"; } > "$utf16/$name-utf16be.csv"
  inputs+=("$utf16/$name-utf16le.csv" "$utf16/$name-utf16be.csv")
done
if [ -n "$data" ]; then
  for log in "$data"/*.csv "$data"/scaled/*.csv; do
    [ -f "$log" ] && inputs+=("$log")
  done
fi

# The first run in a new prefix makes it, and says so on standard error.
"$WINE" "$exe" --version > /dev/null 2>&1 || true

scratch=$(mktemp -d)
trap 'rm -rf "$scratch" "$utf16"' EXIT
cp "$root/examples/olimex-teres-i-main.csv" "$scratch/old.csv"
crlf() { perl -pe 's/\n/\r\n/g' "$1"; }

# Runs BINARY with the option set in folder DIR on in.csv; its streams and
# status go to DIR/../NAME.*.
run() {  # NAME DIR SET COMMAND...
  local name=$1 dir=$2 set=$3
  shift 3
  local status=0
  if [ "$set" = "-" ]; then
    (cd "$dir" && "$@" - - < in.csv > "../$name.stdout" 2> "../$name.stderr") || status=$?
  else
    # shellcheck disable=SC2086
    (cd "$dir" && "$@" $set in.csv out.csv > "../$name.stdout" 2> "../$name.stderr") || status=$?
  fi
  echo "$status" > "$scratch/$name.status"
}

same() {  # LINUX_FILE WINDOWS_FILE: the Windows file is the Linux one with CR LF
  cmp -s <(crlf "$1") "$2"
}

runs=0
differences=0
for log in "${inputs[@]}"; do
  for set in "${option_sets[@]}"; do
    # All entries of a ground net grow with the square of its parts.
    if [ "$set" = "--max-entries 0" ] && [ "$(stat -c %s "$log")" -gt 1500000 ]; then
      continue
    fi
    rm -rf "$scratch/l" "$scratch/w" && mkdir "$scratch/l" "$scratch/w"
    cp "$log" "$scratch/l/in.csv" && cp "$log" "$scratch/w/in.csv"
    run linux "$scratch/l" "$set" "$linux"
    run windows "$scratch/w" "$set" "$WINE" "$exe"
    runs=$((runs + 1))
    what=()
    cmp -s "$scratch/linux.status" "$scratch/windows.status" || what+=(status)
    same "$scratch/linux.stdout" "$scratch/windows.stdout" || what+=(stdout)
    same "$scratch/linux.stderr" "$scratch/windows.stderr" || what+=(stderr)
    [ "$(ls -A "$scratch/l")" = "$(ls -A "$scratch/w")" ] || what+=(folder)
    # A workbook's bytes are the same on both, line feeds and all.
    if [[ $set == *xlsx* ]]; then
      [ ! -f "$scratch/l/out.csv" ] || cmp -s "$scratch/l/out.csv" "$scratch/w/out.csv" || what+=(output)
    elif [ -f "$scratch/l/out.csv" ] && ! same "$scratch/l/out.csv" "$scratch/w/out.csv"; then
      what+=(output)
    fi
    if [ ${#what[@]} -gt 0 ]; then
      differences=$((differences + 1))
      echo "DIFFERENT: $log [${set:-no options}]: ${what[*]}"
    fi
  done
done
echo "windows against linux: $runs runs of ${#inputs[@]} inputs, $differences different"
[ "$differences" -eq 0 ]
