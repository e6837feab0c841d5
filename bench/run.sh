#!/usr/bin/env bash
# Builds the benchmarks, writes the test files into a temporary folder, runs
# every measurement and prints a table of figures, baselines and ratios.
#
#   bash bench/run.sh            (RUNS=15 REPS=5 BUILD=build-bench by default;
#                                 TYPING_KEYS=50 TYPING_PAUSE_MS=2000 for the
#                                 typing probe)
#
# Whole-process timings run offscreen (QT_QPA_PLATFORM=offscreen), from the
# start of the process to the editor's first paint (the jovedit_firstpaint build).
# Every figure is a median of repeated runs, and every ratio is taken against a
# baseline measured in the same run, as the machine may be shared and noisy.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${BUILD:-$ROOT/build-bench}
RUNS=${RUNS:-15}
REPS=${REPS:-5}
TYPING_KEYS=${TYPING_KEYS:-50}
TYPING_PAUSE_MS=${TYPING_PAUSE_MS:-2000}
LOCK=/tmp/jov-build.lock

need() {  # command, Debian package
    command -v "$1" >/dev/null 2>&1 && return
    if [ "$(id -u)" = 0 ]; then
        apt-get install -y -qq "$2" >/dev/null
    else
        echo "bench/run.sh needs $1 (Debian package $2)" >&2
        exit 1
    fi
}
need hyperfine hyperfine
need python3 python3
[ -x /usr/bin/time ] || need /usr/bin/time time
[ -e /usr/include/benchmark/benchmark.h ] ||
    need /usr/include/benchmark/benchmark.h libbenchmark-dev

echo "== building in $BUILD" >&2
flock "$LOCK" cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DJOV_BUILD_BENCH=ON >/dev/null
flock "$LOCK" ninja -C "$BUILD" jovedit_firstpaint jov_bench bare_window make_bench_files open_probe \
    typing_probe versions_probe >/dev/null

WORK=$(mktemp -d /tmp/jov-bench.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
FILES=$WORK/files
OUT=$WORK/results
mkdir -p "$OUT" "$WORK/home" "$WORK/xdg"
chmod 700 "$WORK/xdg"

echo "== writing the test files" >&2
"$BUILD/bench/make_bench_files" "$FILES"

# The editor reads its library, scheme and settings beside the executable:
# one copy with the starter library, one with the 10,000-entry library. The
# settings point the browser at an empty folder, the same in every run.
settings() {
    printf '[Form]\r\nTop=20\r\nLeft=20\r\nWidth=880\r\nHeight=629\r\n'
    printf '[Path]\r\nJOV=%s\r\nCore=corejov.exe\r\n' "$WORK/home"
}
for app in starter big; do
    mkdir -p "$WORK/$app"
    # The build that ends at its first paint, under the program's own name:
    # the settings file is found from that name.
    cp "$BUILD/app/jovedit_firstpaint" "$WORK/$app/jovedit"
    cp "$ROOT/data/C.hgl" "$WORK/$app/"
    settings >"$WORK/$app/jovedit.INI"
done
cp "$ROOT/data/Allperemen.txt" "$WORK/starter/"
cp "$FILES/library/Allperemen.txt" "$WORK/big/"
cp "$ROOT/data/C.hgl" "$FILES/library/"
settings >"$FILES/library/jovedit.INI"

export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$WORK/xdg
EDITOR_STARTER=$WORK/starter/jovedit
EDITOR_BIG=$WORK/big/jovedit
BARE=$BUILD/bench/bare_window

# In rounds, so that a change in the machine's load falls on both commands.
time_pair() {  # name, command, baseline command
    for round in 1 2 3; do
        hyperfine -N --warmup 2 --runs "$((RUNS / 3))" --style none \
            --export-json "$OUT/$1-$round.json" "$2" "$3" >/dev/null 2>&1
    done
}
echo "== whole-process timings ($RUNS runs each, in 3 rounds)" >&2
time_pair open20 "$EDITOR_STARTER $FILES/mission20.map" "$BARE $FILES/mission20.map"
time_pair startup "$EDITOR_STARTER" "$BARE"
time_pair biglib "$EDITOR_BIG" "$EDITOR_STARTER"

# The same start-up on a real X display: one Xvfb kept running across the
# runs, as a desktop's server is, and the program both as a portable copy and
# installed under a prefix (its data files in share/jovedit).
echo "== start-up on an X display (Xvfb)" >&2
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$WORK/display" >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null || true; rm -rf "$WORK"' EXIT
for _ in $(seq 100); do grep -q '^[0-9]' "$WORK/display" 2>/dev/null && break; sleep 0.1; done
mkdir -p "$WORK/installed/bin" "$WORK/installed/share/jovedit" "$WORK/xdg-config"
cp "$BUILD/app/jovedit_firstpaint" "$WORK/installed/bin/jovedit"
cp "$ROOT/data/Allperemen.txt" "$ROOT/data/C.hgl" "$WORK/installed/share/jovedit/"
(
    export QT_QPA_PLATFORM=xcb DISPLAY=":$(head -n 1 "$WORK/display")"
    export XDG_CONFIG_HOME=$WORK/xdg-config
    time_pair startup_x "$EDITOR_STARTER" "$BARE"
    time_pair startup_x_installed "$WORK/installed/bin/jovedit" "$BARE"
)
kill $XVFB 2>/dev/null || true

echo "== peak memory opening the 20 MB file" >&2
for i in 1 2 3 4 5 6 7; do
    /usr/bin/time -f %M -a -o "$OUT/peak-editor.txt" "$EDITOR_STARTER" "$FILES/mission20.map" \
        2>/dev/null
    /usr/bin/time -f %M -a -o "$OUT/peak-bare.txt" "$BARE" "$FILES/mission20.map" 2>/dev/null
done

echo "== the 200 MB file in the real window" >&2
for i in 1 2 3; do
    "$BUILD/bench/open_probe" "$FILES/library" "$FILES/mission200.map" 2>/dev/null \
        >>"$OUT/probe200.txt"
done

# File > Earlier versions... with twenty kept versions of a 20 MB mission: the
# probe writes its own files and prints its figures as they are.
echo "== Earlier versions with twenty versions of a 20 MB file" >&2
"$BUILD/bench/versions_probe" 5 2>/dev/null | tee "$OUT/versions.txt" >&2

# A person typing into the 200 MB file: a key, a pause, again; the window's
# thread is watched for the whole run.
echo "== typing into the 200 MB file ($TYPING_KEYS keys, ${TYPING_PAUSE_MS} ms apart)" >&2
for mode in off unwritable on; do
    "$BUILD/bench/typing_probe" "$FILES/library" "$FILES/mission200.map" "$TYPING_KEYS" \
        "$TYPING_PAUSE_MS" "$mode" 2>/dev/null >"$OUT/typing-$mode.txt"
done

echo "== in-process benchmarks ($REPS repetitions each)" >&2
"$BUILD/bench/jov_bench" "$FILES" --benchmark_repetitions="$REPS" \
    --benchmark_report_aggregates_only=true --benchmark_min_time=0.3 \
    --benchmark_format=json --benchmark_out="$OUT/bench.json" \
    --benchmark_out_format=json >/dev/null 2>"$OUT/bench.err" || {
    cat "$OUT/bench.err" >&2
    exit 1
}

CPU=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')
python3 "$ROOT/bench/report.py" "$OUT" "$CPU, $(nproc) cores"
