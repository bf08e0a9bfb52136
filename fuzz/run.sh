#!/usr/bin/env bash
# Builds the fuzz targets in build-fuzz (asserts on, with ASan and UBSan)
# and runs each of them, side by side, for SECONDS on seeds made from
# fuzz/corpus (below) with fuzz/netlist.dict. Fails when any
# target reports a crash, a leak, undefined behaviour, a timeout or running
# out of memory; the input that did it is kept in build-fuzz/artifacts/.
#
# The conversion target runs without libFuzzer's length control, which
# otherwise keeps its inputs to a few KiB for many minutes: long logs reach
# the listings' large tables at once.
#
#   fuzz/run.sh SECONDS
#
# FUZZ_WORK=DIR keeps the grown corpora in DIR instead of a folder that is
# removed at the end (never point it into the source tree).
set -euo pipefail
if [ $# -ne 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run.sh SECONDS" >&2
  exit 2
fi
seconds=$1
cd "$(dirname "$0")/.."
root=$(pwd)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DTAVRIN_FUZZ=ON -DTAVRIN_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8
cmake --build build-fuzz -j"$jobs" --target csv_reader_fuzzer conversion_fuzzer driver_fuzzer

if [ -n "${FUZZ_WORK:-}" ]; then
  work=$FUZZ_WORK
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
artifacts="$root/build-fuzz/artifacts"
mkdir -p "$artifacts"

# All are linear in their input; the reader, a few instructions a byte, gets
# the longer inputs, so that each engine run stays quick.
declare -A max_len=([csv_reader_fuzzer]=16384 [conversion_fuzzer]=8192 [driver_fuzzer]=8192)
declare -A extra=([csv_reader_fuzzer]="" [conversion_fuzzer]="-len_control=0" [driver_fuzzer]="")
# The conversion and driver targets take their first bytes as choices (the
# options, the format, the entry limit, the state of the output: see the
# head of each). Every seed log is given to them after each of these
# choices, in hex, so that each choice starts from every log; the reader
# takes the logs as they are.
declare -A choices=(
  [csv_reader_fuzzer]=""
  [conversion_fuzzer]="00 01 03 04 09 0a 0c 10 16 17"
  [driver_fuzzer]="0000 0100 0200 0300 2410 4d01 900c 261b 7505 c018 0812 0020 2528 0040 0150 0260 a448 0080 4081 1082 6493 00c0"
)
targets=(csv_reader_fuzzer conversion_fuzzer driver_fuzzer)
pids=()
for target in "${targets[@]}"; do
  corpus="$work/$target/corpus"
  mkdir -p "$corpus"
  if [ -z "${choices[$target]}" ]; then
    cp fuzz/corpus/*.csv "$corpus/"
  else
    for seed in fuzz/corpus/*.csv; do
      for choice in ${choices[$target]}; do
        # shellcheck disable=SC2059
        { printf "$(sed 's/../\\x&/g' <<< "$choice")"; cat "$seed"; } \
          > "$corpus/$choice-$(basename "$seed")"
      done
    done
  fi
  (
    cd "$work/$target"
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
      "$root/build-fuzz/fuzz/$target" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -max_len="${max_len[$target]}" ${extra[$target]} -dict="$root/fuzz/netlist.dict" \
      -print_final_stats=1 -artifact_prefix="$artifacts/$target-" \
      corpus > "$work/$target.log" 2>&1
  ) &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "== $target: clean"
    grep -E "^#[0-9]+[[:space:]]+DONE" "$work/$target.log" | tail -1 || true
    grep -E '^stat::' "$work/$target.log" || true
  else
    echo "== $target: FAILED (kept in $artifacts)"
    tail -60 "$work/$target.log"
    failed=1
  fi
done
exit $failed
