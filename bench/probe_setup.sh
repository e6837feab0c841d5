# Sourced by the benchmarks that drive bench/jump_probe at the real window:
# builds it, starts an Xvfb of its own, writes the test files (with --huge,
# the 1 GB one too) and points Qt at the display. Sets ROOT, BUILD, WORK and
# FILES; the display and the folder go when the script ends.
#
#   probe_setup NAME [--huge]
probe_setup() {
    local name=$1
    shift
    cd "$(dirname "${BASH_SOURCE[0]}")/.."
    ROOT=$PWD
    BUILD=${BUILD:-$ROOT/build-bench}
    echo "== building in $BUILD" >&2
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJOV_BUILD_BENCH=ON >/dev/null
    ninja -C "$BUILD" jump_probe make_bench_files >/dev/null

    WORK=$(mktemp -d "/tmp/jov-$name.XXXXXX")
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$WORK/display" \
        >/dev/null 2>&1 &
    PROBE_XVFB=$!
    trap 'kill $PROBE_XVFB 2>/dev/null || true; rm -rf "$WORK"' EXIT
    FILES=$WORK/files
    echo "== writing the test files" >&2
    "$BUILD/bench/make_bench_files" "$FILES" "$@"
    cp "$ROOT/data/Allperemen.txt" "$ROOT/data/C.hgl" "$FILES/"
    for _ in $(seq 100); do grep -q '^[0-9]' "$WORK/display" 2>/dev/null && break; sleep 0.1; done
    export QT_QPA_PLATFORM=xcb DISPLAY=":$(head -n 1 "$WORK/display")"
    export XDG_CONFIG_HOME=$WORK/config XDG_STATE_HOME=$WORK/state
}
