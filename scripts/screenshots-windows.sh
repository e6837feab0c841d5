#!/usr/bin/env bash
# Pictures of the Windows program under Wine to be looked at: at 96, 144 and
# 192 dots per inch (100, 150 and 200 %), each scale in a fresh Wine prefix,
# with Windows' light and its dark look for programs, on a 1920x1080 screen,
# a short mission open and every pane shown.
#
#   bash scripts/screenshots-windows.sh path/to/bin/jovedit.exe [FOLDER]   (FOLDER: /tmp/looks-shots)
#
# The folder of jovedit.exe must hold its DLLs and plugins (scripts/windows.sh
# puts them there). Wine is shared by whoever builds on the machine: each
# scale holds /work/wine.lock while it runs, where that file can be made.
# The dark pass asks for the system's dark look for programs
# (AppsUseLightTheme = 0) and gives Qt's platform darkmode=2, which follows
# it on Windows; under Wine 8 with Qt 6.4 the window still comes up light.
set -euo pipefail
exe=$(realpath "${1:?usage: screenshots-windows.sh path/to/jovedit.exe [FOLDER]}")
out=${2:-/tmp/looks-shots}
mkdir -p "$out"
here=$(cd "$(dirname "$0")" && pwd)
lock=${WINE_LOCK:-/work/wine.lock}

if [ -z "${SHOT_DPI:-}" ]; then
  status=0
  for dpi in 96 144 192; do
    prefix=$(mktemp -d /tmp/jovedit-shots-wine.XXXXXX)
    (
      exec 9>"$lock"
      flock 9
      export WINEPREFIX=$prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
      wineboot -i >/dev/null 2>&1
      wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
      for look in light dark; do
        theme=1
        [ "$look" = dark ] && theme=0
        wine reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize' \
          /v AppsUseLightTheme /t REG_DWORD /d "$theme" /f >/dev/null 2>&1
        wineserver -w
        echo "-- $look at $dpi dots per inch"
        SHOT_DPI=$dpi SHOT_LOOK=$look bash "$0" "$exe" "$out" || exit 1
      done
    ) || status=1
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
  done
  exit "$status"
fi

E2E_SCREEN=1920x1080
source "$here/../tests/windows/lib.sh"
e2e_setup_windows "$exe"
cp "$here/../data/Allperemen.txt" "$APP_DIR/"
# Qt's platform with the system's dark look followed (the scenarios' launch
# takes QT_QPA_PLATFORM away; this one gives it).
e2e_launch_app()
{
  mkdir -p "$WORK/home/.config" "$WORK/home/.local/share" "$WORK/home/.local/state"
  (cd "$WORK" && exec env -u QT_QPA_PLATFORMTHEME QT_QPA_PLATFORM=windows:darkmode=2 \
    XDG_CONFIG_HOME="$(e2e_windows_path "$WORK/home/.config")" \
    XDG_DATA_HOME="$(e2e_windows_path "$WORK/home/.local/share")" \
    XDG_STATE_HOME="$(e2e_windows_path "$WORK/home/.local/state")" \
    wine "$APP_DIR/jovedit.exe" "$@") >"$WORK/app.log" 2>&1 &
  APP_PID=$!
}

printf '[Form]\r\nTop=0\r\nLeft=0\r\nWidth=880\r\nHeight=629\r\n[Editor]\r\nShowProblems=1\r\nShowBlocks=1\r\n' \
  >"$APP_DIR/jovedit.INI"
printf '// The first mission: a ship, a base and a message\r\nid_start\r\n{\r\n  x = 1;\r\n  s = "Hello, pilot!";\r\n  if (x > 0) {\r\n    y = x * 2.5;\r\n}\r\n' \
  >"$WORK/mission.map"
for name in campaign.map intro.map notes.txt; do : >"$WORK/$name"; done
e2e_start_app mission.map

# Wine places and frames the window a moment after it shows: the picture is
# taken once its geometry has held still for a second.
e2e_wait_held_still "$MAIN"
read -r x y width height <<<"$HELD"
xdotool mousemove 1919 1079
sleep 1
import -window root -crop "${width}x${height}+$x+$y" "$out/windows-$SHOT_LOOK-$SHOT_DPI.png"
e2e_log "kept $out/windows-$SHOT_LOOK-$SHOT_DPI.png (${width}x$height)"
e2e_key "$MAIN" ctrl+F12
e2e_wait_exit
e2e_pass
