# Sourced by the benchmark scripts, with `here` their folder: sets `root`
# (the sources) and the settings they share, each unless the environment
# gives it (DATA, the board logs; ROUNDS and CPU, the alternating runs and
# the CPU they are pinned to; BUILD_DIR, where the timing tools are built;
# SCRATCH, generated boards and outputs), and defines binary_arguments and
# build_timing_tools.
root=$(dirname "$here")
: "${DATA:=$root/../shared/data/netlists}"
: "${ROUNDS:=11}" "${CPU:=1}"
: "${BUILD_DIR:=$root/build-bench}"
: "${SCRATCH:=$BUILD_DIR/bench-data}"

# Builds the timing tools (alternate, run_limited) in BUILD_DIR, a Release
# build with TAVRIN_BENCH=ON, its log in BUILD_DIR/NAME-build.log, and sets
# `alternate` and `runner` to them.
#
#   build_timing_tools NAME
build_timing_tools() {
  mkdir -p "$BUILD_DIR"
  local log=$BUILD_DIR/$1-build.log
  { cmake -S "$root" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DTAVRIN_BENCH=ON -DTAVRIN_TESTS=OFF \
      && cmake --build "$BUILD_DIR" -j"$(nproc)" --target alternate run_limited; } > "$log" 2>&1 \
    || { cat "$log" >&2; exit 1; }
  alternate=$BUILD_DIR/bench/alternate
  runner=$BUILD_DIR/bench/run_limited
}

# Checks the script's arguments, COUNT binaries to measure, and sets
# `binaries` to their whole paths; a wrong count gives USAGE, a path that
# is no executable file says so, both before anything runs (exit 2).
#
#   binary_arguments COUNT USAGE "$@"
binary_arguments() {
  local count=$1 usage=$2 bin
  shift 2
  [ $# -eq "$count" ] || { echo "usage: $usage" >&2; exit 2; }
  binaries=()
  for bin in "$@"; do
    [ -f "$bin" ] && [ -x "$bin" ] || { echo "${0##*/}: not an executable file: $bin" >&2; exit 2; }
    binaries+=("$(realpath "$bin")")
  done
}
