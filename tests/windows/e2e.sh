#!/usr/bin/env bash
# End-to-end tests of the Windows build's own promises, run under wine:
# the output replaced only by a finished run (a failed or a stopped run
# leaves the old one and no temporary file; Ctrl-C ends it with
# STATUS_CONTROL_C_EXIT), the mode of a replaced file,
# NUL and "-", a closed standard output, standard handles that wine cannot
# identify, paths with backslashes and drive letters, names whose
# Shift-JIS second byte is 0x5C, names beyond ASCII in a Japanese and in a
# Western code page (on the command line, in messages to a file and to a
# console, a Shift-JIS name in a report), long Japanese names, the same
# file by identity (either log of a comparison too), a read-only output
# refused, /?, the one-path form (through cmd /c and started without
# standard handles), and the prompt of a console of its own.
#
#   tests/windows/e2e.sh WINDOWS_EXE [LAUNCH_EXE]
#
# LAUNCH_EXE (tests/launch.exe of the Windows build with its tests, beside
# the program by default) starts a program with no standard handles, or in
# a console of its own. Either program missing is an error (exit 2) before
# any case runs.
set -uo pipefail
[ $# -ge 1 ] && [ $# -le 2 ] ||
  { echo "usage: tests/windows/e2e.sh WINDOWS_EXE [LAUNCH_EXE]" >&2; exit 2; }
[ -f "$1" ] || { echo "tests/windows/e2e.sh: no such program: $1" >&2; exit 2; }
exe=$(realpath "$1")
launcher=${2:-$(dirname "$exe")/tests/launch.exe}
[ -f "$launcher" ] || { echo "tests/windows/e2e.sh: no such program: $launcher" >&2; exit 2; }
launcher=$(realpath "$launcher")
root=$(cd "$(dirname "$0")/../.." && pwd)
: "${WINE:=wine}"
export WINEPREFIX=${WINEPREFIX:-$(dirname "$exe")/wine-prefix} WINEDEBUG=-all
"$WINE" "$exe" --version > /dev/null 2>&1 || true
# A console of its own needs a window, which wine's null display driver
# gives without an X server. The prefix's processes (its desktop among them,
# started without a driver when the prefix was made) are waited for, so that
# the next one started reads the setting; the first console then readies it.
"$WINE" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f > /dev/null 2>&1
"${WINESERVER:-wineserver}" -w
"$WINE" "$launcher" --own-console cmd /c exit > /dev/null 2>&1 || true
# cmd finds the program by its folder.
WINEPATH=$(winepath -w "$(dirname "$exe")" 2> /dev/null)
export WINEPATH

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

# The same through cmd /c, as a command prompt starts it: the words given
# make its command line. Standard error is kept with standard output.
tav_cmd() {
  "$WINE" cmd /c "$(basename "$exe") $*" > "$scratch/out.txt" 2>&1 < /dev/null
  status=$?
  out=$(cat "$scratch/out.txt"; echo x)
  out=${out%x}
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
           "TERM Z:new.csv new.csv" "INT Z:new.csv new.csv"; do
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
  status=$?
  sleep 0.5
  # Ctrl-C (SIGINT under wine) ends it as Windows ends a program by Ctrl-C:
  # STATUS_CONTROL_C_EXIT, 0xC000013A, of which a Linux parent sees 0x3A.
  [ "$stop" = INT ] && expect_status 58
  expect_file out.csv "$old"
  expect_only in.csv out.csv
done

fresh "a run without standard handles converts, its messages going nowhere" handles
"$WINE" "$launcher" --no-handles "$exe" in.csv out.csv > /dev/null 2>&1
status=$?
expect_status 0
expect_file out.csv "$listing"
expect_only in.csv out.csv

fresh "a closed standard output is opened on NUL, and the run converts" closed
"$WINE" "$exe" in.csv out.csv >&- 2> /dev/null
status=$?
expect_status 0
expect_file out.csv "$listing"
expect_only in.csv out.csv

# The mode of the Linux file stands for its access list under wine: one the
# new file gets anyway is kept as it is, and no mode gives others more.
for mode in 644 600 640; do
  fresh "a replaced file with mode $mode keeps its rights" "mode-$mode"
  chmod "$mode" out.csv
  tav in.csv out.csv
  expect_status 0
  expect_file out.csv "$listing"
  given=$(stat -c %a out.csv)
  if [ "$mode" = 644 ]; then
    [ "$given" = 644 ] || fail "mode $given"
  else
    [ $((8#$given & 8#607)) -eq $((8#600)) ] || fail "mode $given"
  fi
  expect_only in.csv out.csv
done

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
# Wine tells nothing of which file a standard handle inherited from Linux
# is: such a file cannot be told from the output (unless one of them is
# empty), nor checked for a netlist log, and is refused as a file that
# cannot be checked. Through cmd, which opens them, they are known.
for run in "- in.csv" "- out.csv"; do
  stdin=in.csv tav $run
  expect_status 2
  [ "$out" = "${banner}file open error.(file=${run#- })"$'\r\n' ] || fail "messages: $out"
done
printf '%s' "$small" > log.csv
"$WINE" "$exe" in.csv - >> log.csv 2> "$scratch/err.txt"
status=$?
expect_status 2
expect_file "$scratch/err.txt" "${banner}file open error.(file=-)"$'\r\n'
expect_file log.csv "$small"
tav_cmd "- in.csv < in.csv"
expect_status 2
[ "$out" = "${banner}same file error.(file=in.csv)"$'\r\n' ] || fail "messages: $out"
tav_cmd "in.csv - >> log.csv"
expect_status 2
[ "$out" = "${banner}netlist log overwrite error.(file=-)"$'\r\n' ] || fail "messages: $out"
expect_file in.csv "$small"
expect_file log.csv "$small"
expect_file out.csv "$old"
rm log.csv

fresh "a comparison writes its change list; an output naming either log is refused" compare
printf '#node,N2\n#con,U1,1,U2,3\n' > new.csv
tav --compare in.csv new.csv out.csv
expect_status 0
[ "$out" = "${banner}compare in.csv -> new.csv -> out.csv"$'\r\n'"changes: 1 renamed, 0 moved, 0 added, 0 removed"$'\r\n' ] ||
  fail "messages: $out"
expect_file out.csv $'change,part,pin,old_net,new_net\r\nrenamed,,,N1,N2\r\n'
for spelling in 'IN.CSV' '.\in.csv' 'NEW.CSV'; do
  tav --compare in.csv new.csv "$spelling"
  expect_status 2
  [ "$out" = "${banner}same file error.(file=$spelling)"$'\r\n' ] || fail "messages: $out"
done
expect_file in.csv "$small"
expect_only in.csv new.csv out.csv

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
  # On a console the paths read as typed: the console gets characters. A
  # name in a report reads as the run read it, Shift-JIS whatever the
  # console's code page: 眩い is E1 BF 82 A2, which is UTF-8 too. (Through
  # cmd: a console that a Linux terminal gives the program alone would
  # ask for Enter. The console's own escapes are dropped.)
  printf '#node,N1\n#con,U1,1\n#list,\xe1\xbf\x82\xa2\n' > sjis.csv
  console=$(LANG=$lang LC_ALL=$lang script -qec \
            "'$WINE' cmd /c tavrin_csv.exe 回路図.csv 表/Größe.csv; '$WINE' cmd /c tavrin_csv.exe sjis.csv NUL" \
            /dev/null < /dev/null | tr -d '\r' | sed 's/\x1b\[[?0-9;]*[a-zA-Z]//g')
  [[ "$console" == *"convert 回路図.csv -> 表/Größe.csv"* ]] || fail "console: $console"
  [[ "$console" == *"SEL_DATA=眩い"* ]] || fail "console: $console"
  expect_only in.csv out.csv sjis.csv 回路図.csv 表
done

# A name the Linux build writes: 250 to 253 bytes, so that the temporary
# file's name must be cut by bytes, not by UTF-16 units.
for count in 82 83; do
  fresh "a name of $count × 回 and .csv" "long-$count"
  long=$(for ((i = 0; i < count; i++)); do printf '回'; done).csv
  tav in.csv "$long"
  expect_status 0
  expect_file "$long" "$listing"
  expect_only in.csv out.csv "$long"
done

fresh "/? asks for help" help
tav /?
expect_status 0
[[ "$out" == $'use:tavrin_csv in.csv out.csv\r\nex :tavrin_csv tavrin.csv conlist.csv\r\n'* ]] ||
  fail "help: $out"
[[ "$out" == *"--help"* ]] || fail "help: $out"
expect_only in.csv out.csv

# One path: the output beside the input, started from a command prompt and
# without standard handles; a netlist log beside it is refused.
fresh "one path through cmd /c" one-path-cmd
mv in.csv board.csv
tav_cmd board.csv
expect_status 0
[ "$out" = "${banner}convert board.csv -> board.list.csv"$'\r\n' ] || fail "messages: $out"
# The name begins after the last backslash: a folder's dot is no extension.
mkdir v1.2
cp board.csv v1.2/board
tav_cmd --format pins 'v1.2\board'
expect_status 0
[ "$out" = "${banner}convert v1.2\board -> v1.2\board.pins.csv"$'\r\n' ] || fail "messages: $out"
expect_file board.list.csv "$listing"
expect_file v1.2/board.pins.csv $'request,part,pin,net\r\n3,U1,1,N1\r\n3,U2,3,N1\r\n'
cp board.csv board.list.csv
tav_cmd board.csv
expect_status 2
[ "$out" = "${banner}netlist log overwrite error.(file=board.list.csv)"$'\r\n' ] ||
  fail "messages: $out"
expect_file board.list.csv "$small"
expect_only board.csv board.list.csv out.csv v1.2

fresh "one path without standard handles" one-path-handles
mv in.csv board.csv
"$WINE" "$launcher" --no-handles "$exe" board.csv > /dev/null 2>&1
status=$?
expect_status 0
expect_file board.list.csv "$listing"
expect_only board.csv board.list.csv out.csv

# A console made for the program alone (a file dropped on it): it ends by
# asking for Enter and waits for it, so that its window can be read; never
# in a console that cmd shares, nor with standard input redirected.
prompt="Press Enter to close this window."
fresh "in a console of its own the run waits for Enter" own-console
mv in.csv board.csv
"$WINE" "$launcher" --own-console "$exe" board.csv > "$scratch/out.txt" 2> /dev/null
status=$?
shown=$(tr -d '\r' < "$scratch/out.txt")
expect_status 0
[ "$shown" = $'waited:\nCSV(netlist log) -> CSV(connect list) converter Ver 1.00\n\nconvert board.csv -> board.list.csv\n'"$prompt" ] ||
  fail "window: $shown"
expect_file board.list.csv "$listing"
"$WINE" "$launcher" --own-console "$exe" > "$scratch/out.txt" 2> /dev/null
status=$?
shown=$(tr -d '\r' < "$scratch/out.txt")
expect_status 1
[[ "$shown" == "waited:"*$'use:tavrin_csv in.csv out.csv\nex :tavrin_csv tavrin.csv conlist.csv\n'"$prompt" ]] ||
  fail "window: $shown"
for start in "cmd /c tavrin_csv.exe board.csv" "--input board.csv $exe board.csv"; do
  rm -f board.list.csv
  # shellcheck disable=SC2086
  "$WINE" "$launcher" --own-console $start > "$scratch/out.txt" 2> /dev/null
  status=$?
  shown=$(tr -d '\r' < "$scratch/out.txt")
  expect_status 0
  [ "$shown" = "ended by itself" ] || fail "${start%% *}: window: $shown"
  expect_file board.list.csv "$listing"
done
expect_only board.csv board.list.csv out.csv

[ "$failures" -eq 0 ] && echo "windows end-to-end: all cases passed"
exit $((failures > 0))
