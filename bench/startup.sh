#!/usr/bin/env bash
# Start-up to the first paint on an X display (Xvfb), the editor beside the
# bare window in the same run: three rounds of RUNS runs each, wall and CPU
# (user + system) per round, so that the spread between rounds shows.
#
#   bash bench/startup.sh            (RUNS=15, BUILD=build-bench by default)
#
# With PROFILE=1 it also records where the editor's start-up goes: a perf
# profile (perf report -i WORK/perf.data) and strace's count of system calls,
# both kept in /tmp/jov-startup-profile.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${BUILD:-$ROOT/build-bench}
RUNS=${RUNS:-15}

echo "== building in $BUILD" >&2
# A build folder that is already there keeps its own type (a RelWithDebInfo
# one gives perf the functions' names).
if [ -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S "$ROOT" -B "$BUILD" -DJOV_BUILD_BENCH=ON >/dev/null
else
    cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DJOV_BUILD_BENCH=ON >/dev/null
fi
ninja -C "$BUILD" -j3 jovedit_firstpaint bare_window >/dev/null

WORK=$(mktemp -d /tmp/jov-startup.XXXXXX)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$WORK/display" >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null || true; rm -rf "$WORK"' EXIT
for _ in $(seq 100); do grep -q '^[0-9]' "$WORK/display" 2>/dev/null && break; sleep 0.1; done

# A portable copy with the starter library and scheme, and settings that
# point the browser at an empty folder, the same in every run.
mkdir -p "$WORK/app" "$WORK/home" "$WORK/xdg" "$WORK/config"
chmod 700 "$WORK/xdg"
cp "$BUILD/app/jovedit_firstpaint" "$WORK/app/jovedit"
cp "$ROOT/data/C.hgl" "$ROOT/data/Allperemen.txt" "$ROOT/data/guide.html" "$WORK/app/"
printf '[Form]\r\nTop=20\r\nLeft=20\r\nWidth=880\r\nHeight=629\r\n[Path]\r\nJOV=%s\r\nCore=corejov.exe\r\n' \
    "$WORK/home" >"$WORK/app/jovedit.INI"
export QT_QPA_PLATFORM=xcb DISPLAY=":$(head -n 1 "$WORK/display")"
export XDG_RUNTIME_DIR=$WORK/xdg XDG_CONFIG_HOME=$WORK/config
unset QT_QPA_PLATFORMTHEME

EDITOR=$WORK/app/jovedit
BARE=$BUILD/bench/bare_window
for round in 1 2 3; do
    hyperfine -N --warmup 2 --runs "$RUNS" --style none \
        --export-json "$WORK/round-$round.json" "$EDITOR" "$BARE" >/dev/null 2>&1
done

python3 - "$WORK" <<'EOF'
import json, statistics, sys
from pathlib import Path
work = Path(sys.argv[1])
rows = []
for round in (1, 2, 3):
    results = json.loads((work / f"round-{round}.json").read_text())["results"]
    editor, bare = results
    def wall(r): return statistics.median(r["times"]) * 1000
    def cpu(r): return (r["user"] + r["system"]) * 1000  # hyperfine's means
    rows.append((wall(editor), wall(bare), cpu(editor), cpu(bare)))
print("round  editor wall  bare wall  ratio   editor CPU  bare CPU  ratio")
for i, (ew, bw, ec, bc) in enumerate(rows, 1):
    print(f"{i:5}  {ew:8.1f} ms {bw:7.1f} ms  {ew / bw:4.2f}x  {ec:7.1f} ms {bc:6.1f} ms  {ec / bc:4.2f}x")
ratios = [ew / bw for ew, bw, _, _ in rows]
print(f"wall ratio {min(ratios):.2f}-{max(ratios):.2f}x over three rounds")
EOF

if [ "${PROFILE:-0}" = 1 ]; then
    out=/tmp/jov-startup-profile
    mkdir -p "$out"
    perf record -q -F 20000 --call-graph dwarf -o "$out/perf.data" "$EDITOR" 2>/dev/null || true
    strace -f -c -o "$out/strace-editor.txt" "$EDITOR" || true
    strace -f -c -o "$out/strace-bare.txt" "$BARE" || true
    strace -f -e trace=openat -o "$out/opened-editor.txt" "$EDITOR" || true
    echo "profile in $out" >&2
fi
