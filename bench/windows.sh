#!/usr/bin/env bash
# Start-up of the Windows program under Wine, against the bare component's
# window built the same way: whole-process time from the start to the editor's
# first paint (jovedit_firstpaint.exe and bare_window.exe), on an Xvfb display
# with Qt's windows platform, as a user starts it.
#
#   bash bench/windows.sh        (RUNS=15 by default)
#
# Needs the Windows build that scripts/windows.sh makes (build-windows, or
# JOV_WINDOWS_BUILD); it adds the two benchmark programs to it. Wine's own
# server is kept running across the runs, so that the figures hold the
# programs' start and not the server's.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${JOV_WINDOWS_BUILD:-$root/build-windows}
runs=${RUNS:-15}
bin=$build/bin

[ -f "$bin/jovedit.exe" ] || { echo "bench/windows.sh: run scripts/windows.sh first" >&2; exit 1; }
command -v hyperfine >/dev/null || apt-get install -y -qq hyperfine >/dev/null

cmake -DJOV_BUILD_BENCH=ON "$build" >/dev/null
cmake --build "$build" --target jovedit_firstpaint bare_window >/dev/null

work=$(mktemp -d /tmp/jov-bench-windows.XXXXXX)
xvfb=""
cleanup() {
    wineserver -k 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# A program folder as the zip has it, with an empty game folder for the
# browser and the window's first-run size.
app=$work/app
mkdir -p "$app" "$work/game"
cp "$bin"/*.dll "$bin"/Allperemen.txt "$bin"/C.hgl "$bin"/jovedit_firstpaint.exe \
    "$bin"/bare_window.exe "$app/"
cp -r "$bin/platforms" "$bin/styles" "$app/"

export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
display=""
for n in $(seq 150 250); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    sleep 1
    kill -0 "$xvfb" 2>/dev/null && { display=":$n"; break; }
done
[ -n "$display" ] || { echo "bench/windows.sh: no Xvfb display" >&2; exit 1; }
export DISPLAY=$display
wineboot -i >/dev/null 2>&1
wineserver -k
wineserver -w
wineserver -p
printf '[Form]\r\nTop=20\r\nLeft=20\r\nWidth=880\r\nHeight=629\r\n[Path]\r\nJOV=%s\r\n' \
    "$(winepath -w "$work/game")" >"$app/jovedit_firstpaint.INI"
wine "$app/bare_window.exe" >/dev/null 2>&1  # Wine's desktop comes up once

cd "$app"
hyperfine --style basic --warmup 2 --runs "$runs" --export-json "$work/times.json" \
    -n "jovedit.exe to first paint" "wine ./jovedit_firstpaint.exe" \
    -n "bare window to first paint" "wine ./bare_window.exe"
python3 - "$work/times.json" <<'EOF'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
editor, bare = (r["median"] * 1000 for r in results)
print(f"start-up under Wine, median of {len(results[0]['times'])}: "
      f"jovedit.exe {editor:.0f} ms, bare window {bare:.0f} ms, ratio {editor / bare:.2f}x")
EOF
