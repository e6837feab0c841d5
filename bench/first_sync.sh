#!/usr/bin/env bash
# The first change to a 200 MB mission, typed at the real window (Xvfb, no
# window manager) right after the load: the time from the key to the moment
# its journal entry is on the disk, as the record's extent file shows (it is
# written only once the journal's sync is done). The copy of the file the
# record makes runs meanwhile; the promise is two seconds.
# Usage: bench/first_sync.sh path/to/jovedit [runs]
set -euo pipefail
APP=$(realpath "$1")
RUNS=${2:-3}
WORK=$(mktemp -d)
trap 'kill "${APP_PID:-}" "${XVFB_PID:-}" 2>/dev/null || true; rm -rf "$WORK"' EXIT
awk 'BEGIN { for (i = 0; i < 4600000; i++) printf "\tShip(%d, \"Vessel %d\", 12.5, -4);\r\n", i, i }' \
    >"$WORK/mission.map"
cp "$(dirname "$APP")"/Allperemen.txt "$(dirname "$APP")"/C.hgl "$WORK/" 2>/dev/null || true
export DISPLAY=:$((200 + RANDOM % 500))
Xvfb "$DISPLAY" -screen 0 1280x1024x24 >/dev/null 2>&1 &
XVFB_PID=$!
sleep 1
ms() { echo $(($(date +%s%N) / 1000000)); }
for ((run = 1; run <= RUNS; run++)); do
    rm -rf "$WORK/home"
    mkdir -p "$WORK/home"
    HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" QT_QPA_PLATFORM=xcb \
        "$APP" "$WORK/mission.map" >/dev/null 2>&1 &
    APP_PID=$!
    window=""
    until [ -n "$window" ]; do
        window=$(xdotool search --name '^JOV Mission Code Editor$' 2>/dev/null | head -1 || true)
        sleep 0.1
    done
    # The load is done once the process stops using the processor.
    last=-1
    while :; do
        now=$(awk '{ print $14 + $15 }' "/proc/$APP_PID/stat")
        [ "$now" = "$last" ] && break
        last=$now
        sleep 0.5
    done
    timeout 5 xdotool windowfocus --sync "$window" >/dev/null 2>&1 || true
    start=$(ms)
    xdotool key a
    until compgen -G "$WORK/home/.local/state/jovedit/recovery/*/extent" >/dev/null; do
        (($(ms) - start < 20000)) || { echo "run $run: no sync within 20 s" >&2; break; }
        sleep 0.01
    done
    echo "run $run: key to the first change on the disk: $(($(ms) - start)) ms"
    kill -9 "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
done
