#!/usr/bin/env bash
# Pictures of the window to be looked at: under openbox at 600x600, 880x629
# and 1280x1024 (outer size), with the desktop's light palette and with a
# dark one, a short mission open and the Problems list showing a problem.
#
#   bash scripts/screenshots.sh path/to/jovedit [FOLDER]   (FOLDER: /tmp/looks-shots)
#
# The dark palette is a desktop's: a KDE session's colour scheme in
# kdeglobals, which Qt reads for its palette when the session says it is KDE
# (QT_QPA_PLATFORMTHEME unset), as a KDE user with a dark scheme has it.
set -euo pipefail
exe=$(realpath "${1:?usage: screenshots.sh path/to/jovedit [FOLDER]}")
out=${2:-/tmp/looks-shots}
mkdir -p "$out"
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${SHOT_LOOK:-}" ]; then
  status=0
  for look in light dark; do
    for size in 600x600 880x629 1280x1024; do
      echo "-- $look at $size"
      SHOT_LOOK=$look SHOT_SIZE=$size bash "$0" "$exe" "$out" || status=1
    done
  done
  exit "$status"
fi

source "$here/../tests/e2e/lib.sh"
e2e_setup "$exe"
cp "$here/../data/Allperemen.txt" "$APP_DIR/" 2>/dev/null || true
e2e_start_openbox
width=${SHOT_SIZE%x*} height=${SHOT_SIZE#*x}

if [ "$SHOT_LOOK" = dark ]; then
  export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5
  mkdir -p "$WORK/home/.config"
  scheme() {  # group, background, foreground
    printf '[Colors:%s]\nBackgroundNormal=%s\nBackgroundAlternate=%s\nForegroundNormal=%s\n' \
      "$1" "$2" "$2" "$3"
    printf 'ForegroundInactive=150,150,150\nForegroundLink=120,170,255\nForegroundVisited=190,140,255\n\n'
  }
  {
    scheme Window 49,54,59 239,240,241
    scheme View 35,38,41 239,240,241
    scheme Button 49,54,59 239,240,241
    scheme Selection 61,174,233 252,252,252
    scheme Tooltip 49,54,59 239,240,241
  } >"$WORK/home/.config/kdeglobals"
fi

# Every pane shown: the Blocks list and the Problems list beside the editor,
# and a few files in the browser's list.
printf '[Form]\r\nTop=0\r\nLeft=0\r\nWidth=%s\r\nHeight=%s\r\n[Editor]\r\nShowProblems=1\r\nShowBlocks=1\r\n' \
  "$width" "$height" >"$APP_DIR/jovedit.INI"
for name in campaign.map intro.map notes.txt; do : >"$WORK/home/$name"; : >"$WORK/$name"; done
# A mission with a comment, strings, numbers, keywords and one problem (a
# bracket left open), so that every kind of text and the Problems list show.
printf '// The first mission: a ship, a base and a message\nid_start\n{\n  x = 1;\n  s = "Hello, pilot!";\n  if (x > 0) {\n    y = x * 2.5;\n}\n' \
  >"$WORK/mission.map"
e2e_start_app mission.map
e2e_wait_outer_size "$MAIN" "$width" "$height"
# The checks run a moment after the load, and the window settles.
sleep 2
xdotool mousemove 0 0 2>/dev/null || true
import -window root -crop "${width}x${height}+0+0" "$out/linux-$SHOT_LOOK-$SHOT_SIZE.png"
e2e_log "kept $out/linux-$SHOT_LOOK-$SHOT_SIZE.png"
e2e_key "$MAIN" ctrl+F12
e2e_wait_exit
e2e_pass
