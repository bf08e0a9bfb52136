# Sourced by the benchmark scripts: builds the timing tools (alternate,
# run_limited) in BUILD_DIR, a Release build with TAVRIN_BENCH=ON, its log
# in BUILD_DIR/NAME-build.log, and sets `alternate` and `runner` to them.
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
