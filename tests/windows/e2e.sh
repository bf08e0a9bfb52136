#!/usr/bin/env bash
# End-to-end tests of the Windows build's own promises, run under wine:
# the output replaced only by a finished run (a failed or a stopped run
# leaves the old one and no temporary file), NUL and "-", paths with
# backslashes and drive letters, names whose Shift-JIS second byte is 0x5C,
# names beyond ASCII in a Japanese and in a Western code page (on the
# command line, in messages to a file and to a console), the same file by
# identity, a read-only output refused, a run started without standard
# handles.
#
#   tests/windows/e2e.sh WINDOWS_EXE [WITHOUT_HANDLES_EXE]
#
# WITHOUT_HANDLES_EXE (tests/without_handles.exe of the Windows build with
# its tests, beside the program by default) starts a program with none.
# Either program missing is an error (exit 2) before any case runs.
set -uo pipefail
[ $# -ge 1 ] && [ $# -le 2 ] ||
  { echo "usage: tests/windows/e2e.sh WINDOWS_EXE [WITHOUT_HANDLES_EXE]" >&2; exit 2; }
[ -f "$1" ] || { echo "tests/windows/e2e.sh: no such program: $1" >&2; exit 2; }
exe=$(realpath "$1")
launcher=${2:-$(dirname "$exe")/tests/without_handles.exe}
[ -f "$launcher" ] || { echo "tests/windows/e2e.sh: no such program: $launcher" >&2; exit 2; }
launcher=$(realpath "$launcher")
root=$(cd "$(dirname "$0")/../.." && pwd)
: "${WINE:=wine}"
export WINEPREFIX=${WINEPREFIX:-$(dirname "$exe")/wine-prefix} WINEDEBUG=-all
"$WINE" "$exe" --version > /dev/null 2>&1 || true

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
  echo "FAIL: $case: $*"
  failures=$((failures + 1))
}

banner=$'CSV(netlist log) -> CSV(connect list) converter Ver 1.00\r\n\r\n'
small=$'#node,N1\n#con,U1,1,U2,3\n#all_list\n'
listing=$'#module,U1\r\n,#port,1,N1,U2.3\r\n#module,U2\r\n,#port,3,N1,U1.1\r\n'
old=$'#module,OLD\r\n'

# A fresh folder with in.csv holding the small board and out.csv an
# earlier output; the case's commands run in it.
fresh() {
  case=$1
  dir=$scratch/$2
  rm -rf "$dir" && mkdir -p "$dir" && cd "$dir" || exit 1
  printf '%s' "$small" > in.csv
  printf '%s' "$old" > out.csv
}

# Runs the .exe with the arguments; its status, standard output and error
# are kept in $status, $out and $err.
tav() {
  "$WINE" "$exe" "$@" > "$scratch/out.txt" 2> "$scratch/err.txt" < "${stdin:-/dev/null}"
  status=$?
  out=$(cat "$scratch/out.txt"; echo x)
  out=${out%x}
  err=$(cat "$scratch/err.txt"; echo x)
  err=${err%x}
}

expect_status() { [ "$status" -eq "$1" ] || fail "exit status $status, not $1"; }
expect_file() { [ "$(cat "$1"; echo x)" = "$2"x ] || fail "$1 holds $(od -c "$1" | head -3)"; }
# Nothing in the folder but the names given (no temporary file).
expect_only() {
  local names
  names=$(ls -A | sort | tr '\n' ' ')
  [ "$names" = "$* " ] || fail "the folder holds: $names"
}

# The name of a run's messages in a file: the bytes of the Linux build with
# CR LF, the paths in UTF-8.
fresh "an existing output is replaced" replaced
tav in.csv out.csv
expect_status 0
[ "$out" = "${banner}convert in.csv -> out.csv"$'\r\n' ] || fail "messages: $out"
expect_file out.csv "$listing"
expect_only in.csv out.csv

fresh "a failed run keeps the old output" failed
# Reading /proc/self/mem fails at its first byte.
tav 'Z:\proc\self\mem' out.csv
expect_status 2
[ "$out" = "${banner}convert Z:\\proc\\self\\mem -> out.csv"$'\r\n'"csvfile read error.(file=Z:\\proc\\self\\mem)"$'\r\n' ] ||
  fail "messages: $out"
expect_file out.csv "$old"
expect_only in.csv out.csv

fresh "messages that cannot be written fail the run" messages
"$WINE" "$exe" in.csv out.csv > /dev/full 2> /dev/null
status=$?
expect_status 2
expect_file out.csv "$old"
expect_only in.csv out.csv

# A board that takes a while, so that a run can be stopped while its
# temporary file is written.
slow_board() {
  local net part
  for ((net = 0; net < 2000; net++)); do
    printf '#node,N%d\n#con' "$net"
    for ((part = 0; part < 6; part++)); do
      printf ',P%d,%d' $(((net * 7 + part * 13) % 3000)) "$net"
    done
    printf '\n'
  done
  for ((net = 0; net < 300; net++)); do printf '#all_list\n'; done
}
slow=$(slow_board)

# The signal, the output as spelled and the name of its file: the earlier
# out.csv, or a new file named after a drive letter with no separator,
# whose temporary file lies beside it.
for run in "KILL out.csv out.csv" "INT out.csv out.csv" "TERM out.csv out.csv" \
           "TERM Z:new.csv new.csv"; do
  read -r stop spelling name <<< "$run"
  fresh "a run stopped by SIG$stop writing $spelling leaves the old output and no temporary file" \
        "stopped-$stop-$name"
  printf '%s\n' "$slow" > in.csv
  "$WINE" "$exe" in.csv "$spelling" > /dev/null 2>&1 &
  runner=$!
  for ((i = 0; i < 400; i++)); do
    ls -A | grep -q "^\\.$name\\." && break
    sleep 0.02
  done
  ls -A | grep -q "^\\.$name\\." || fail "no temporary file .$name.* to stop: $(ls -A | tr '\n' ' ')"
  # wine runs the Windows program in its own process.
  kill "-$stop" "$runner"
  wait "$runner" 2> /dev/null
  sleep 0.5
  expect_file out.csv "$old"
  expect_only in.csv out.csv
done

fresh "a run without standard handles converts, its messages going nowhere" handles
"$WINE" "$launcher" "$exe" in.csv out.csv > /dev/null 2>&1
status=$?
expect_status 0
expect_file out.csv "$listing"
expect_only in.csv out.csv

fresh "NUL and - are written directly" devices
tav in.csv NUL
expect_status 0
expect_only in.csv out.csv
tav in.csv -
expect_status 0
[ "$out" = "$listing" ] || fail "standard output: $out"
[ "$err" = "${banner}convert in.csv -> -"$'\r\n' ] || fail "standard error: $err"

fresh "folders by backslash, slash and drive letter" paths
mkdir sub
tav in.csv 'sub\x.csv'
expect_status 0
tav in.csv "sub/y.csv"
expect_status 0
here=$(pwd)
tav in.csv "Z:${here//\//\\}\\sub\\z.csv"
expect_status 0
for name in x y z; do expect_file "sub/$name.csv" "$listing"; done
tav in.csv 'missing\x.csv'
expect_status 2
[ "$out" = "${banner}file open error.(file=missing\\x.csv)"$'\r\n' ] || fail "messages: $out"
expect_only in.csv out.csv sub

fresh "the same file by identity, whatever the spelling" same
for spelling in 'IN.CSV' '.\in.csv'; do
  tav in.csv "$spelling"
  expect_status 2
  [ "$out" = "${banner}same file error.(file=$spelling)"$'\r\n' ] || fail "messages: $out"
done
stdin=in.csv tav - in.csv
expect_status 2
# Wine tells nothing of a standard input inherited from Linux (the run above
# is refused as a netlist log): here cmd opens it.
WINEPATH=$(winepath -w "$(dirname "$exe")" 2> /dev/null) \
  "$WINE" cmd /c "$(basename "$exe") - in.csv < in.csv" > "$scratch/out.txt" 2>&1
status=$?
expect_status 2
expect_file "$scratch/out.txt" "${banner}same file error.(file=in.csv)"$'\r\n'
expect_file in.csv "$small"

fresh "a read-only output is refused" readonly
chmod 444 out.csv
tav in.csv out.csv
expect_status 2
[ "$out" = "${banner}file open error.(file=out.csv)"$'\r\n' ] || fail "messages: $out"
expect_file out.csv "$old"

# 表 is 95 5C in Shift-JIS: a separator if the path were read as bytes of
# the code page.
for lang in ja_JP.UTF-8 en_US.UTF-8; do
  fresh "names beyond ASCII under $lang" "names-$lang"
  mkdir 表
  printf '%s' "$small" > 回路図.csv
  LANG=$lang LC_ALL=$lang tav 回路図.csv '表\Größe.csv'
  expect_status 0
  [ "$out" = "${banner}convert 回路図.csv -> 表\\Größe.csv"$'\r\n' ] || fail "messages: $out"
  expect_file 表/Größe.csv "$listing"
  # On a console the paths read as typed: the console gets characters.
  console=$(LANG=$lang LC_ALL=$lang script -qec "'$WINE' '$exe' 回路図.csv 表/Größe.csv" /dev/null |
            tr -d '\r')
  [[ "$console" == *"convert 回路図.csv -> 表/Größe.csv"* ]] || fail "console: $console"
  expect_only in.csv out.csv 回路図.csv 表
done

[ "$failures" -eq 0 ] && echo "windows end-to-end: all cases passed"
exit $((failures > 0))
